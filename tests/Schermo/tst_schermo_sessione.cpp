// The step loop over the real HTTP stack with a fake desktop: the body a step posts, how an answer is
// applied, the automatic "fatto" on a click in the widened target, cancellation and the human check.
#include "Finti.h"

#include "Core/Utilizzo.h"
#include "FakeServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTest>

namespace {

// Runs whole steps of a session against a FakeServer and checks the body posted, the calls made on
// the fake desktop and word reader, and the state left behind. The usual path is to queue the
// replies, build a Banco, which starts the session, then call apri and passo and wait until
// occupato is false. Queued replies are used up in order and the default serves the requests after
// them. Here answer1 keeps the task open with a target from 0.5 to 0.6 on both axes, and final2
// ends it.
const QByteArray answer1 = R"({"id":"t1","bolle":["clicca «Salva»","in alto"],"passo":1,"fine":false,
    "segni":[{"tipo":"evidenzia","x":0.5,"y":0.5,"w":0.1,"h":0.1},{"tipo":"parola","x":0.5,"y":0.6,"testo":"Salva"}],
    "bersaglio":{"x":0.5,"y":0.5,"w":0.1,"h":0.1}})";
// Without a "bersaglio" key the step has no target, so applying this reply also clears the one
// answer1 set.
const QByteArray final2 = R"({"id":"t1","bolle":["fatto!"],"passo":2,"fine":true,"segni":[]})";

// A body that isn't a JSON object gives an empty one, so the comparisons fail instead of crashing.
QJsonObject bodyOf(const FakeServer::Request &r) { return QJsonDocument::fromJson(r.body).object(); }

// The day's total goes on rising across the tests, so they compare it with a value taken
// beforehand.
qint64 usati() { return Utilizzo::oggi(QStringLiteral("schermo")); }

// A global pointer position at fractions (nx, ny) of the primary screen.
QPointF at(double nx, double ny) {
    // The screen's origin is added because a primary screen need not start at 0,0. On a 1920x1080
    // screen at the origin, at(0.55, 0.55) is (1056, 594).
    const QRectF f = QGuiApplication::primaryScreen()->geometry();
    return {f.x() + nx * f.width(), f.y() + ny * f.height()};
}

} // namespace

// Each test declares its server before the session, so the session is destroyed first and never
// outlives the server it talks to.
class TstSchermoSessione : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qunsetenv("LUMETTO_SCHERMO"); }

    void aStepPostsThePictureAndTheWordsAndAppliesTheAnswer() {
        FakeServer fake;
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, answer1});
        Banco banco(fake.base());
        Schermo &s = *banco.schermo;
        // The two numbers differ so that a mix-up shows: 42 is the window that must get the focus,
        // 4242 the process whose words must be read.
        banco.desktop->attiva(AppWindow{42, 4242, "Editor"});
        banco.desktop->attivo = QCoreApplication::applicationPid(); // the panel has the focus
        banco.parole->parole = QList<Parola>{Parola{"Salva", 0.5, 0.5, 0.1, 0.1}};
        const qint64 before = usati();
        s.apri();
        s.passo(QStringLiteral("come salvo"));
        // The question appears at once, before any reply.
        QCOMPARE(s.voci().size(), 1);
        QVERIFY(s.voci().first().mia);
        QTRY_VERIFY(!s.occupato());

        QCOMPARE(banco.desktop->attivate, QList<quint32>{42}); // the focus went back before the picture
        QCOMPARE(banco.parole->lette, QList<qint64>{4242});
        const FakeServer::Request sent = fake.requests(Schermo::stepPath).first();
        QCOMPARE(sent.header("content-type"), "application/json");
        const QJsonObject body = bodyOf(sent);
        QStringList keys = body.keys();
        keys.sort();
        // No "id" yet, since no task is open, and no "turnstile", since no check was asked for.
        QCOMPARE(keys, QStringList({"app", "aspetto", "immagine", "parole", "testo"}));
        QCOMPARE(body["testo"].toString(), "come salvo");
        QCOMPARE(body["app"].toString(), "Editor");
        const QRect screen = Schermo::primario();
        QCOMPARE(body["aspetto"].toDouble(), double(screen.width()) / screen.height());
        const QString image = body["immagine"].toString();
        QVERIFY(!image.startsWith("data:"));
        // With this option a stray character gives an empty array, so the signature check below
        // fails instead of passing over damaged text.
        const QByteArray jpeg =
            QByteArray::fromBase64(image.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // The three bytes that open a JPEG file.
        QVERIFY(jpeg.startsWith("\xFF\xD8\xFF"));
        QImage picture;
        QVERIFY(picture.loadFromData(jpeg, "JPG"));
        // The picture is scaled down to 1600 wide at most: a 1920 screen gives 1600, a 1280 one
        // stays at 1280.
        QCOMPARE(picture.width(), std::min(screen.width(), 1600));
        QCOMPARE(body["parole"].toArray(),
                 QJsonArray({QJsonObject({{"t", "Salva"}, {"x", 0.5}, {"y", 0.5}, {"w", 0.1}, {"h", 0.1}})}));

        QCOMPARE(s.voci().size(), 2);
        // The two `bolle` become one entry joined by a line break, which is why there are two
        // entries and not three.
        QCOMPARE(s.voci().at(1).testo, "clicca «Salva»\nin alto");
        QVERIFY(!s.voci().at(1).mia);
        QCOMPARE(s.sessione(), "t1");
        QCOMPARE(s.bersaglio(), (Riquadro{0.5, 0.5, 0.1, 0.1}));
        QCOMPARE(s.segni().size(), 2);
        QCOMPARE(s.segni().at(1).testo, "Salva");
        QCOMPARE(usati() - before, 1);

        // The next step carries the task's id; a final answer ends the task but may leave a target.
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, final2});
        s.passo(QStringLiteral("e poi?"));
        QVERIFY(s.segni().isEmpty()); // cleared when the step starts
        QTRY_VERIFY(!s.occupato());
        QCOMPARE(bodyOf(fake.requests(Schermo::stepPath).at(1))["id"].toString(), "t1");
        // `fine` drops the task's id, so a later question would open a new task.
        QVERIFY(!s.sessione());
        QVERIFY(!s.bersaglio());
        QCOMPARE(usati() - before, 2);
    }

    // Our own process is active and no other application has been seen, so there is no window to
    // give the focus to and no process to read. The step is posted all the same, with an empty
    // name and an empty word list.
    void withoutAnotherApplicationThereAreNoWords() {
        FakeServer fake;
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, final2});
        Banco banco(fake.base());
        banco.desktop->attivo = QCoreApplication::applicationPid();
        banco.schermo->apri();
        banco.schermo->passo(QStringLiteral("ciao"));
        QTRY_VERIFY(!banco.schermo->occupato());
        const QJsonObject body = bodyOf(fake.requests(Schermo::stepPath).first());
        QCOMPARE(body["app"].toString(), "");
        QCOMPARE(body["parole"].toArray(), QJsonArray());
        QVERIFY(banco.desktop->attivate.isEmpty());
        QVERIFY(banco.parole->lette.isEmpty());
    }

    void passoIsRefusedWhileClosedOrBusy() {
        FakeServer fake;
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, final2, "application/json", 300});
        Banco banco(fake.base());
        // Before apri a step is refused without a trace: no entry, not busy.
        banco.schermo->passo(QStringLiteral("chiuso"));
        QVERIFY(banco.schermo->voci().isEmpty());
        QVERIFY(!banco.schermo->occupato());
        banco.schermo->apri();
        banco.schermo->passo(QStringLiteral("uno"));
        banco.schermo->passo(QStringLiteral("due"));
        QTRY_VERIFY(!banco.schermo->occupato());
        // "uno" and its answer. "due" came while the first step was busy and was dropped, not kept
        // for later.
        QCOMPARE(banco.schermo->voci().size(), 2);
        QCOMPARE(fake.count(Schermo::stepPath), 1);
    }

    // A click in the target widened by 0.02 of the screen sends "fatto" after the pause; a miss leaves
    // the target armed.
    void clicks_data() {
        // The target runs from 0.5 to 0.6 on both axes, so with the margin a hit lies between 0.48
        // and 0.62. The rows sit close to those edges: 0.4805 and 0.6195 hit, 0.475 misses.
        QTest::addColumn<double>("nx");
        QTest::addColumn<double>("ny");
        QTest::addColumn<bool>("hit");
        QTest::newRow("inside") << 0.55 << 0.55 << true;
        QTest::newRow("just inside the margin, left") << 0.4805 << 0.55 << true;
        QTest::newRow("just inside the margin, below") << 0.55 << 0.6195 << true;
        QTest::newRow("beyond the margin, left") << 0.475 << 0.55 << false;
        QTest::newRow("beyond the margin, above") << 0.55 << 0.475 << false;
        QTest::newRow("far away") << 0.1 << 0.1 << false;
    }
    void clicks() {
        QFETCH(double, nx);
        QFETCH(double, ny);
        QFETCH(bool, hit);
        FakeServer fake;
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, answer1});
        // The default answers any further request, so a "fatto" sent once too often shows in the
        // count.
        fake.setDefault("POST", Schermo::stepPath, FakeServer::Reply{200, final2});
        Banco banco(fake.base());
        Schermo &s = *banco.schermo;
        s.apri();
        s.passo(QStringLiteral("come salvo"));
        QTRY_VERIFY(!s.occupato());
        s.cliccato(at(nx, ny));
        if (!hit) {
            QTest::qWait(200); // four times the pause: a "fatto" would have gone by now
            QCOMPARE(fake.count(Schermo::stepPath), 1);
            QVERIFY(s.bersaglio());
            QCOMPARE(s.segni().size(), 2);
            return;
        }
        // The target and the marks go at the click itself, before the pause is over; that is what
        // makes the second click harmless.
        QVERIFY(!s.bersaglio());
        QVERIFY(s.segni().isEmpty());
        s.cliccato(at(nx, ny)); // disarmed: a second click sends nothing more
        QVERIFY(fake.waitFor(Schermo::stepPath, 2, 10000));
        QCOMPARE(bodyOf(fake.requests(Schermo::stepPath).at(1))["testo"].toString(), "fatto");
        QCOMPARE(bodyOf(fake.requests(Schermo::stepPath).at(1))["id"].toString(), "t1");
        QTRY_VERIFY(!s.occupato());
        // Entry 2 follows the question and the first answer: the automatic "fatto" is shown as if
        // the user had typed it.
        QCOMPARE(s.voci().at(2).testo, "fatto");
        QVERIFY(s.voci().at(2).mia);
        QCOMPARE(fake.count(Schermo::stepPath), 2);
    }

    void closingDuringTheWaitForFattoSendsNothing() {
        FakeServer fake;
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, answer1});
        Banco banco(fake.base());
        // Longer than Banco's 50 ms, so that chiudi surely falls inside the pause. The wait below
        // is twice as long, enough for a "fatto" that was not cancelled to go out.
        banco.schermo->pausaFatto = std::chrono::milliseconds(300);
        banco.schermo->apri();
        banco.schermo->passo(QStringLiteral("come salvo"));
        QTRY_VERIFY(!banco.schermo->occupato());
        banco.schermo->cliccato(at(0.55, 0.55));
        banco.schermo->chiudi();
        QTest::qWait(600);
        QCOMPARE(fake.count(Schermo::stepPath), 1);
        // The question and its answer; "fatto" was not even shown.
        QCOMPARE(banco.schermo->voci().size(), 2);
    }

    // Closing the panel while the request is out: the late answer is counted, then dropped.
    void aLateAnswerIsCountedAndDropped() {
        FakeServer fake;
        // The reply is held back so that the panel can be closed while the request is still out.
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, answer1, "application/json", 800});
        Banco banco(fake.base());
        Schermo &s = *banco.schermo;
        const qint64 before = usati();
        s.apri();
        s.passo(QStringLiteral("come salvo"));
        // Closing before the request has arrived would test a step that was never posted.
        QVERIFY(fake.waitFor(Schermo::stepPath, 1));
        s.chiudi();
        // chiudi frees the session at once and doesn't wait for the pending reply.
        QVERIFY(!s.occupato());
        QTRY_COMPARE_WITH_TIMEOUT(usati() - before, 1, 10000);
        // The count rises before the answer is dropped; this pause lets the rest of the step run,
        // so that a wrongly applied answer would show below.
        QTest::qWait(50);
        QCOMPARE(s.voci().size(), 1);
        QVERIFY(!s.sessione());
        QVERIFY(!s.bersaglio());
        QVERIFY(s.segni().isEmpty());
        QVERIFY(!s.occupato());
        // Reopened, the panel runs a new step at once.
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, final2});
        s.apri();
        s.passo(QStringLiteral("di nuovo"));
        QTRY_VERIFY(!s.occupato());
        // Entries survive closing: the old question, then the new one with its answer.
        QCOMPARE(s.voci().size(), 3);
    }

    // 429 "robot": one human check, then the same body once more with its token.
    void humanCheck_data() {
        // An invalid QVariant stands for a cancelled check. `secondStatus` then has no effect,
        // since no second request is made.
        QTest::addColumn<QVariant>("token");
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("bubble");
        QTest::newRow("passed") << QVariant("tok") << 200 << 2 << "clicca «Salva»\nin alto";
        // A second "robot" doesn't open another check: its error text is shown and the step ends.
        QTest::newRow("passed, then 429 again") << QVariant("tok") << 429 << 2 << "I can't: ancora";
        QTest::newRow("cancelled") << QVariant() << 0 << 1 << "I can't: ancora";
    }
    void humanCheck() {
        QFETCH(QVariant, token);
        QFETCH(int, secondStatus);
        QFETCH(int, requests);
        QFETCH(QString, bubble);
        FakeServer fake;
        const FakeServer::Reply robot{429, R"({"code":"robot","error":"ancora"})"};
        fake.queue("POST", Schermo::stepPath, robot);
        fake.queue("POST", Schermo::stepPath, secondStatus == 200 ? FakeServer::Reply{200, answer1} : robot);
        // Would make a third request succeed and show "fatto!", so a retry too many changes the
        // bubble as well as the count.
        fake.setDefault("POST", Schermo::stepPath, FakeServer::Reply{200, final2});
        Banco banco(fake.base());
        // The check reads banco.token when it runs, so setting it after construction is in time.
        // Left unset, it answers as cancelled.
        if (token.isValid()) banco.token = token.toString();
        banco.schermo->apri();
        banco.schermo->passo(QStringLiteral("come salvo"));
        QTRY_VERIFY(!banco.schermo->occupato());
        QTest::qWait(50);
        QCOMPARE(banco.controlli, 1);
        QCOMPARE(fake.count(Schermo::stepPath), requests);
        QCOMPARE(banco.schermo->voci().last().testo, bubble);
        if (requests == 2) {
            QJsonObject first = bodyOf(fake.requests(Schermo::stepPath).at(0));
            const QJsonObject second = bodyOf(fake.requests(Schermo::stepPath).at(1));
            // The first body plus the token must equal the second, which proves that the picture
            // and the words were sent again unchanged.
            first.insert("turnstile", "tok");
            QCOMPARE(second, first);
        }
    }

    // The application in front when the helper starts is the user's: a first step taken right after a
    // click on our own window hands it the focus and sends its name and words.
    void theApplicationInFrontAtTheStartCounts() {
        FakeServer fake;
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, final2});
        // Banco puts this application in front before it starts the session, and no activation is
        // ever announced: the session must have asked for it at the start.
        Banco banco(fake.base(), true, AppWindow{9, 99, "Mousepad"});
        QCOMPARE(banco.schermo->ultimaApp(), (AppWindow{9, 99, "Mousepad"}));
        banco.desktop->attivo = QCoreApplication::applicationPid();
        banco.schermo->apri();
        banco.schermo->passo(QStringLiteral("come salvo"));
        QTRY_VERIFY(!banco.schermo->occupato());
        QCOMPARE(bodyOf(fake.requests(Schermo::stepPath).first())["app"].toString(), "Mousepad");
        QCOMPARE(banco.desktop->attivate, QList<quint32>{9});
        QCOMPARE(banco.parole->lette, QList<qint64>{99});
    }

    // Without an accessibility bus the first step says once that only the picture is seen, and goes on.
    void withoutAnAccessibilityBusTheFirstStepSaysSo() {
        FakeServer fake;
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, answer1});
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, final2});
        Banco banco(fake.base(), true, AppWindow{9, 99, "Mousepad"});
        // Nothing, not an empty list: an empty list would mean that the bus is there but no words
        // were found. Read when the step runs, so it may be set after Banco has started the
        // session.
        banco.parole->parole = std::nullopt;
        Schermo &s = *banco.schermo;
        s.apri();
        s.passo(QStringLiteral("come salvo"));
        QTRY_VERIFY(!s.occupato());
        s.passo(QStringLiteral("e poi?"));
        QTRY_VERIFY(!s.occupato());
        QStringList testi;
        for (const VoceSchermo &v : s.voci())
            testi.append(v.testo);
        // The notice stands between the first question and its answer, and the second step doesn't
        // repeat it.
        QCOMPARE(testi, QStringList({"come salvo",
                                     "I can see the screen, but not the names of its controls (no "
                                     "accessibility bus)",
                                     "clicca «Salva»\nin alto", "e poi?", "fatto!"}));
        QVERIFY(!s.voci().at(1).mia);
        QCOMPARE(fake.count(Schermo::stepPath), 2);
        QCOMPARE(bodyOf(fake.requests(Schermo::stepPath).first())["parole"].toArray(), QJsonArray());
    }

    // In a Wayland session the step says the helper needs X11 and posts nothing; the panel stays usable.
    void inAWaylandSessionTheStepSaysSo() {
        FakeServer fake;
        fake.setDefault("POST", Schermo::stepPath, FakeServer::Reply{200, answer1});
        // Parti looks at the environment when it is made, so the variable is set just around that
        // line and can't affect other tests. Banco won't do here, because it forces `wayland` to
        // false.
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        auto desktop = std::make_shared<FintoDesktop>();
        Schermo::Parti parti; // as the application makes them, from the environment
        qunsetenv("WAYLAND_DISPLAY");
        parti.chatServer = fake.base();
        // A desktop is supplied, so the refusal must come from the Wayland session and not from a
        // lack of one.
        parti.desktop = desktop;
        parti.words = std::make_shared<FinteParole>();
        Schermo s(std::move(parti));
        s.avvia();
        s.apri();
        for (const char *testo : {"come salvo", "e adesso?"}) {
            // The step is accepted and then answered with the notice. Asking twice shows that the
            // first refusal doesn't leave the session busy.
            QVERIFY(s.passo(QString::fromUtf8(testo)));
            QTRY_VERIFY(!s.occupato());
            QCOMPARE(s.voci().last().testo, "I can't see the screen: the screen helper needs an X11 session");
        }
        // Two questions with a notice after each: this one is repeated at every step, unlike the
        // one about the accessibility bus.
        QCOMPARE(s.voci().size(), 4);
        QCOMPARE(fake.count(Schermo::stepPath), 0);
        QVERIFY(desktop->aree.isEmpty()); // no picture taken
    }

    // nuova drops the task's id, target and marks, so an old target can't send "fatto" for a
    // forgotten task. The entries already shown stay.
    void nuovaForgetsTheTask() {
        FakeServer fake;
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, answer1});
        Banco banco(fake.base());
        banco.schermo->apri();
        banco.schermo->passo(QStringLiteral("come salvo"));
        QTRY_VERIFY(!banco.schermo->occupato());
        banco.schermo->nuova();
        QVERIFY(!banco.schermo->sessione());
        QVERIFY(!banco.schermo->bersaglio());
        QVERIFY(banco.schermo->segni().isEmpty());
        QCOMPARE(banco.schermo->voci().size(), 2);
    }
};

QTEST_MAIN(TstSchermoSessione)
#include "tst_schermo_sessione.moc"
