// Where a typed text goes: the next step, a new guided task or the chat, through the session with the
// routing endpoint over the real HTTP stack (or unreachable) and a fake list of running applications.
#include "Finti.h"

#include "FakeServer.h"
#include "Schermo/Smista.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
// The tests recognise a started session by the "t1" in this step reply.
const QByteArray answer = R"({"id":"t1","bolle":["ok"],"passo":1,"fine":false,"segni":[]})";
}

// Tests that reach the network build their own FakeServer and Banco, so request counts and the
// session start fresh in each data row.
class TstSmista : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, so a value inherited from the caller's environment can't reach
    // them.
    void initTestCase() { qunsetenv("LUMETTO_SCHERMO"); }

    void routes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inSession");
        // Otherwise the bare JSON literal true or false, pasted into the reply body.
        QTest::addColumn<QString>("endpoint"); // "none": no usable answer
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<QString>("expected"); // "step", "new", "chat", "nothing"
        // Whether the routing endpoint must be called. It is false for blank text and for short
        // replies inside a session, which are settled locally.
        QTest::addColumn<bool>("asked");
        const QStringList none;
        QTest::newRow("Fatto! in a session") << "Fatto!" << true << "none" << none << "step" << false;
        // The endpoint would say true, which would start a new task; expecting a step with no
        // request shows that it isn't consulted. The padding also exercises trimming.
        QTest::newRow("ok grazie in a session") << "  ok grazie\n"
                                                << true << "true" << none << "step" << false;
        // The same word as in the first row, but with no session to continue it has to be routed.
        QTest::newRow("fatto outside a session") << "fatto" << false << "none" << none << "chat" << true;
        QTest::newRow("blank") << " \n\t " << true << "true" << none << "nothing" << false;
        QTest::newRow("wallpaper, Italian")
            << "come si cambia lo sfondo" << false << "none" << none << "new" << true;
        QTest::newRow("pasta") << "come si fa la pasta" << false << "none" << none << "chat" << true;
        QTest::newRow("wi-fi") << "dove trovo il wi-fi" << false << "none" << none << "new" << true;
        QTest::newRow("wallpaper, English")
            << "how do I change the wallpaper" << false << "none" << none << "chat" << true;
        // One word of the name is enough: "google" matches "Google Chrome" although "drive"
        // doesn't. The next row repeats the text with no applications, so the list alone makes the
        // difference.
        QTest::newRow("a running app's word")
            << "come apro google drive" << false << "none" << QStringList{"Google Chrome"} << "new" << true;
        QTest::newRow("no such app running")
            << "come apro google drive" << false << "none" << none << "chat" << true;
        QTest::newRow("a two-character name never counts")
            << "come uso xy" << false << "none" << QStringList{"XY"} << "chat" << true;
        QTest::newRow("a three-character name counts")
            << "come uso gimp" << false << "none" << QStringList{"GIMP"} << "new" << true;
        QTest::newRow("a name without how or where")
            << "gimp è bello" << false << "none" << QStringList{"GIMP"} << "chat" << true;
        // With no usable answer this text gives "new", as in the Italian wallpaper row; here an
        // explicit false overrides that.
        QTest::newRow("the endpoint wins over the guess")
            << "come si cambia lo sfondo" << false << "false" << none << "chat" << true;
        QTest::newRow("a long request in a session starts anew")
            << "come si cambia lo sfondo" << true << "true" << none << "new" << true;
        // A keyword may be just the beginning of a longer word.
        QTest::newRow("notebook matches note")
            << "come apro il notebook" << false << "none" << none << "new" << true;
    }
    void routes() {
        QFETCH(QString, text);
        QFETCH(bool, inSession);
        QFETCH(QString, endpoint);
        QFETCH(QStringList, apps);
        QFETCH(QString, expected);
        QFETCH(bool, asked);
        FakeServer fake; // the routing endpoint answers 404 (no usable answer) unless told otherwise
        if (endpoint != u"none")
            fake.setDefault("POST", "/api/smista",
                            FakeServer::Reply{200, "{\"schermo\":" + endpoint.toLatin1() + "}"});
        fake.setDefault("POST", Schermo::stepPath, FakeServer::Reply{200, answer});
        Banco banco(fake.base());
        Schermo &s = *banco.schermo;
        banco.desktop->apps = apps;
        s.apri();
        // Only a completed first step gives the session its id, so wait for it before routing the
        // text under test.
        if (inSession) {
            s.passo(QStringLiteral("inizio"));
            QTRY_COMPARE(s.sessione(), "t1");
        }
        // Drops the "inizio" step from the log; otherwise it would be the first request inspected
        // below and would raise the step count to 2.
        fake.clearLog();
        QSignalSpy sessione(&s, &Schermo::sessioneChanged);
        // A QCoro task starts running at once, up to its first suspension, so the state can be
        // checked straight after the call.
        QCoro::Task<Schermo::Esito> routing = s.smista(text);

        // These texts need no answer from the network, so routing is already over before the event
        // loop runs again.
        if (expected == u"nothing" || expected == u"step") QVERIFY(!s.smisto());
        if (asked) QTRY_COMPARE(fake.count("/api/smista"), 1);
        QTRY_VERIFY(!s.smisto());
        const Schermo::Esito esito = QCoro::waitFor(routing);
        // "step" and "new" both end as Passo; the presence of "id" in the request body tells them
        // apart below.
        const Schermo::Esito atteso = expected == u"chat"      ? Schermo::Esito::Chat
                                      : expected == u"nothing" ? Schermo::Esito::Vuoto
                                                               : Schermo::Esito::Passo;
        QCOMPARE(esito, atteso);
        if (expected != u"chat" && expected != u"nothing") {
            QVERIFY(fake.waitFor(Schermo::stepPath, 1));
            QCOMPARE(
                QJsonDocument::fromJson(fake.requests(Schermo::stepPath).first().body)["testo"].toString(),
                text.trimmed());
            // A new task is started without the old id; a short reply continues it.
            QCOMPARE(QJsonDocument::fromJson(fake.requests(Schermo::stepPath).first().body)
                         .object()
                         .contains("id"),
                     expected == u"step");
        }
        // Gives a surplus request time to arrive, so that the exact counts below would catch it.
        QTest::qWait(50);
        QCOMPARE(fake.count("/api/smista"), asked ? 1 : 0);
        if (expected != u"chat" && expected != u"nothing")
            QCOMPARE(fake.count(Schermo::stepPath), 1);
        else
            QCOMPARE(fake.count(Schermo::stepPath), 0);
    }

    // The guess on its own: Unicode word starts, and only regular names of 3 or more characters.
    void guess_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("capital È") << "DOVE È la barra" << true;
        // "menu" occurs only inside "contromenu", and a keyword has to begin a word.
        QTest::newRow("no word start before menu") << "come si fa il contromenu" << false;
        QTest::newRow("app alone") << "come apro questa app" << true;
        // Unlike "note" in "notebook", "app" must not match as a mere prefix: it counts in "questa
        // app" but not in "apple".
        QTest::newRow("app inside a word") << "come si usa apple" << false;
        QTest::newRow("fotografia") << "mostrami la fotografia" << true;
    }
    void guess() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        // The empty application list leaves the decision to the words of the text alone.
        QCOMPARE(Smista::perSchermo(text, {}), expected);
    }

    // Closed while routing: a chat text still goes to the chat; a screen request clears the task only.
    void closedWhileRouting() {
        FakeServer fake;
        fake.setDefault("POST", "/api/smista",
                        FakeServer::Reply{200, R"({"schermo":true})", "application/json", 300});
        fake.setDefault("POST", Schermo::stepPath, FakeServer::Reply{200, answer});
        Banco banco(fake.base());
        Schermo &s = *banco.schermo;
        s.apri();
        s.passo(QStringLiteral("inizio"));
        QTRY_COMPARE(s.sessione(), "t1");
        // The text would start a new task if the panel stayed open, because the endpoint answers
        // true.
        QCoro::Task<Schermo::Esito> routing = s.smista(QStringLiteral("come si cambia lo sfondo"));
        // Proves that the answer is still pending, so chiudi() really lands in the middle of
        // routing.
        QVERIFY(s.smisto());
        s.chiudi();
        QCOMPARE(QCoro::waitFor(routing), Schermo::Esito::Rifiutato); // the step needs the panel open
        QVERIFY(!s.smisto());
        // The earlier "t1" must be gone even though the new step was refused.
        QVERIFY(!s.sessione());
        QTest::qWait(50);
        // The log isn't cleared in this test, so the one request is "inizio"; a second would mean
        // the refused text was sent anyway.
        QCOMPARE(fake.count(Schermo::stepPath), 1);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc file has to be included after it.
QTEST_MAIN(TstSmista)
#include "tst_smista.moc"
