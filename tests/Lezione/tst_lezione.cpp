// The lesson session's fields and their notifications, its address chain, its one request routine against
// a real server, the availability probe with recorded pauses and the demo lesson.
#include "Banco.h"
#include "Core/Address.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "FakeServer.h"
#include "Platform/Await.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Waits for a request's outcome inside a task of its own.
QCoro::Task<> esito(QCoro::Task<Lezione::Esito> task, std::optional<Lezione::Esito> *out) {
    *out = co_await task;
}

} // namespace

// Exercises the lesson session in two ways: a bare `Lezione` for its state, signals and request
// routine, and a `Banco` around one for the probe and the demo lesson. Servers are scripted
// `FakeServer` objects, or a loopback address on which no server is expected. The address chain,
// the language and the demo path live in environment variables and `Defaults`, shared by the whole
// process, so `init()` resets them ahead of every row. `Lezione::shared()` is process-wide too and
// cannot be reset, so `labIsReadOnce` has to be the first to touch it.
class TstLezione : public QObject {
    Q_OBJECT

    static void clearChain() {
        // These are unset, not emptied: an empty `LUMETTO_LAB` still counts as set, so writing ""
        // here would decide the chain. The same goes for the two defaults removed below.
        for (const char *v : {"LUMETTO_LAB", "LUMETTO_SERVER", "LUMETTO_GESSO_DEMO"})
            qunsetenv(v);
        Defaults::shared().remove("lab");
        Defaults::shared().remove("server");
    }

private slots:
    // Set once for the whole run; `clearChain()` leaves this variable alone.
    void initTestCase() { qputenv("LUMETTO_ICONE", "http://127.0.0.1:9"); }
    // Qt Test calls this before each data row, not just before each test function. `scheda` has to
    // be absent because `demoLesson` checks that a run without a demo leaves it unset, and the
    // expected texts are English unless a row says otherwise.
    void init() {
        clearChain();
        Defaults::shared().remove("scheda");
        Defaults::shared().set("lingua", "en");
        Lingua::shared().refresh();
    }
    // `init()` only cleans ahead of a row, so whatever the last row left behind is removed here.
    void cleanupTestCase() { clearChain(); }

    // Each row lists the settings to apply and the address that must win. The order they establish
    // is `LUMETTO_LAB`, `lab`, `LUMETTO_SERVER`, `server`, then the built-in address.
    void addressChain_data() {
        QTest::addColumn<QStringList>("set"); // "ENV=value" or "default=value"
        QTest::addColumn<QString>("lab");
        const QString all[] = {"LUMETTO_LAB=http://env-lab", "lab=http://default-lab",
                               "LUMETTO_SERVER=http://env-server", "server=http://default-server"};
        QTest::newRow("none") << QStringList{} << Address::builtIn();
        QTest::newRow("all four") << QStringList(std::begin(all), std::end(all)) << "http://env-lab";
        // The pointer pair is a half-open range: `all + 1` to `all + 4` takes entries 1, 2 and 3,
        // so everything but `LUMETTO_LAB`.
        QTest::newRow("lab default beats both servers")
            << QStringList(all + 1, all + 4) << "http://default-lab";
        QTest::newRow("chat server from the environment")
            << QStringList(all + 2, all + 4) << "http://env-server";
        QTest::newRow("chat server default") << QStringList{all[3]} << "http://default-server";
        // The chain asks whether a setting is present, not whether it has text: the empty value
        // wins although two later links hold addresses.
        QTest::newRow("empty LUMETTO_LAB counts as set") << QStringList{"LUMETTO_LAB=", all[1], all[2]} << "";
        QTest::newRow("empty lab default counts as set") << QStringList{"lab=", all[2]} << "";
    }
    void addressChain() {
        QFETCH(QStringList, set);
        QFETCH(QString, lab);
        for (const QString &entry : set) {
            // The key is the part before the first "=", the value everything after it.
            // "LUMETTO_LAB=" therefore gives the key and an empty value, which is still written.
            const QString key = entry.section(u'=', 0, 0), value = entry.section(u'=', 1);
            if (key.startsWith("LUMETTO_"))
                qputenv(key.toLatin1(), value.toUtf8());
            else
                Defaults::shared().set(key, value);
        }
        QCOMPARE(Lezione::configuredLab(), lab);
    }

    // The shared session reads the chain once: a later "lab" changes nothing until the next launch.
    void labIsReadOnce() {
        // Must be stored before the first call to `shared()` in this process; an earlier call
        // elsewhere in this class would fix another address and break the test.
        Defaults::shared().set("lab", "http://first");
        QCOMPARE(Lezione::shared().lab(), QString("http://first"));
        Defaults::shared().set("lab", "http://second");
        QCOMPARE(Lezione::shared().lab(), QString("http://first"));
        // The static function walks the chain again on each call, which is why it sees the second
        // value while the shared session does not.
        QCOMPARE(Lezione::configuredLab(), QString("http://second"));
    }

    void freshSession() {
        Lezione l("http://127.0.0.1:9");
        QCOMPARE(l.battute().size(), 0);
        QVERIFY(l.vignette().empty());
        // A new session already waits for a question, so `nuova()` on it changes no state, as
        // `notifications` checks.
        QCOMPARE(l.attesa(), Lezione::Attesa::Domanda);
        QCOMPARE(l.avanzamento(), QString());
        QCOMPARE(l.tratti()->larghezza(), 700.0);
        QVERIFY(!l.occupato() && !l.id() && !l.modo() && !l.tratti()->attivo());
        QVERIFY(!l.acceso() && !l.tratti()->nuovi() && !l.salvabile());
    }

    // What the notebook asks of the session: whether a lesson is under way, by what it waits for, and a
    // notice as a "sistema" line that the conversation shows.
    // The waiting state a reply names: the known words, and anything else as `Altro`.
    void attesaDi_data() {
        QTest::addColumn<QString>("parola");
        QTest::addColumn<Lezione::Attesa>("attesa");
        using A = Lezione::Attesa;
        QTest::newRow("domanda") << "domanda" << A::Domanda;
        QTest::newRow("conferma") << "conferma" << A::Conferma;
        QTest::newRow("attende") << "attende" << A::Attende;
        QTest::newRow("avanti") << "avanti" << A::Avanti;
        QTest::newRow("risposta") << "risposta" << A::Risposta;
        QTest::newRow("disegno") << "disegno" << A::Disegno;
        QTest::newRow("fine") << "fine" << A::Fine;
        QTest::newRow("another word") << "pensa" << A::Altro;
        // The match is case-sensitive: a capital letter makes a known word unknown.
        QTest::newRow("capitalised") << "Avanti" << A::Altro;
        // An empty word is still a word and gives `Altro`; a reply with no `attesa` key at all
        // gives `Fine`, as the next test shows.
        QTest::newRow("empty") << "" << A::Altro;
    }
    void attesaDi() {
        QFETCH(QString, parola);
        // `QTEST` compares with the row's "attesa" column directly, so that column needs no
        // `QFETCH`.
        QTEST(Lezione::attesaDi(parola), "attesa");
    }
    // A reply without a waiting state, or with one of another type, ends the lesson.
    void attesaOfAReply() {
        Lezione l("http://127.0.0.1:9");
        l.stato({{"attesa", "pensa"}});
        QCOMPARE(l.attesa(), Lezione::Attesa::Altro);
        l.stato({{"attesa", 3}});
        QCOMPARE(l.attesa(), Lezione::Attesa::Fine);
        // Moves the session off `Fine`, so that the last check sees the empty reply bring it back
        // and not a value left from the step before.
        l.stato({{"attesa", "avanti"}});
        QCOMPARE(l.attesa(), Lezione::Attesa::Avanti);
        l.stato({});
        QCOMPARE(l.attesa(), Lezione::Attesa::Fine);
    }

    // A lesson is under way while the tutor waits for the pupil's next step, answer or drawing.
    // The question and its confirmation come before the lesson and "fine" after it, so all three
    // give false.
    void inCorso_data() {
        QTest::addColumn<QString>("attesa");
        QTest::addColumn<bool>("inCorso");
        QTest::newRow("a question") << "domanda" << false;
        QTest::newRow("the yes or no to a question") << "conferma" << false;
        QTest::newRow("the end") << "fine" << false;
        QTest::newRow("the next step") << "avanti" << true;
        QTest::newRow("an answer") << "risposta" << true;
        QTest::newRow("a drawing") << "disegno" << true;
    }
    void inCorso() {
        QFETCH(QString, attesa);
        Lezione l("http://127.0.0.1:9");
        // The starting state is `Domanda`, which does not count as under way.
        QVERIFY(!l.inCorso());
        l.stato({{"attesa", attesa}});
        QTEST(l.inCorso(), "inCorso");
    }
    void notice() {
        Lezione l("http://127.0.0.1:9");
        QSignalSpy bolle(&l, &Lezione::bolleChanged);
        l.avvisa("la fonte è pronta");
        // One notice is one signal and one line.
        QCOMPARE(bolle.count(), 1);
        QCOMPARE(l.battute().size(), 1);
        QCOMPARE(l.battute().last().chi, QString("sistema"));
        QCOMPARE(l.battute().last().testo, QString("la fonte è pronta"));
    }

    // Equal writes of comparable fields notify nobody; the conversation always does, row by row.
    void notifications() {
        Lezione l("http://127.0.0.1:9");
        checkModel(l.bolle());
        checkModel(l.tavola());
        QSignalSpy attesa(&l, &Lezione::attesaChanged), punta(&l, &Lezione::puntaChanged),
            vistiFino(&l, &Lezione::vistiFinoChanged), bolle(&l, &Lezione::bolleChanged),
            elementi(&l, &Lezione::elementiChanged), inserite(l.bolle(), &QAbstractItemModel::rowsInserted),
            larghezza(l.tratti(), &Tratti::larghezzaChanged);
        // The conversation and the elements are announced even so, once each.
        l.nuova(); // "domanda", no panels: every comparable field is already what it sets
        QCOMPARE(attesa.count(), 0);
        QCOMPARE(punta.count(), 0);
        QCOMPARE(vistiFino.count(), 0);
        QCOMPARE(bolle.count(), 1);
        QCOMPARE(elementi.count(), 1);
        l.tratti()->setLarghezza(700);
        QCOMPARE(larghezza.count(), 0);
        // The board starts at 700, so the write above was an equal one and only this one notifies.
        l.tratti()->setLarghezza(640);
        QCOMPARE(larghezza.count(), 1);
        // Two equal lines are two lines, each inserted as a row.
        l.invia("perché piove?");
        // One change: from waiting for a question to waiting for its confirmation.
        QCOMPARE(attesa.count(), 1);
        l.azione(1); // "no, never mind"
        l.invia("perché piove?");
        const QList<Battuta> &b = l.battute();
        // Row 0 is ahead of the first question, which is row 1; the repeated question lands in row
        // 4, after the lines that the first one and its refusal added.
        QCOMPARE(b[1].testo, b[4].testo);
        // Equal text must not mean equal identity: the id is what tells the two rows apart.
        QVERIFY(b[1].id != b[4].id);
        QCOMPARE(inserite.count(), 5);
    }

    // The request routine's success rule and error form.
    void post_data() {
        // Success needs a status below 400, a body that is a JSON object, and no "error" key in
        // it. The rows sit on each side of these limits. An error text from the server is passed
        // on; an "error" of another type gives the general message.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errore"); // empty: success
        QTest::addColumn<QJsonObject>("risposta");
        QTest::newRow("200 with an error text")
            << 200 << QByteArray(R"({"error":"no"})") << "no" << QJsonObject();
        // The status is judged before the body: this unreadable body gives the general error,
        // whereas the unreadable bodies under status 200 below give "risposta illeggibile".
        QTest::newRow("500 HTML") << 500 << QByteArray("<html>boom</html>") << "errore del lab"
                                  << QJsonObject();
        QTest::newRow("404 error number")
            << 404 << QByteArray(R"({"error":5})") << "errore del lab" << QJsonObject();
        // 399 and 400 with the same body mark the boundary: the first passes, the second fails.
        QTest::newRow("399 {}") << 399 << QByteArray("{}") << "" << QJsonObject();
        QTest::newRow("400 {}") << 400 << QByteArray("{}") << "errore del lab" << QJsonObject();
        // Whole answers that are not what a lab server sends: none of them may pass for an empty reply.
        for (const char *body : {"", "[1]", "[]", "\"x\"", "null", "42", "{\"id\":"})
            QTest::addRow("200 %s", body)
                << 200 << QByteArray(body) << "risposta illeggibile" << QJsonObject();
        QTest::newRow("200 object") << 200 << QByteArray(R"({"id":"x"})") << "" << QJsonObject{{"id", "x"}};
        // The presence of the key decides, not its value: null is still an error, and having no
        // text it gets the general message.
        QTest::newRow("200 error null")
            << 200 << QByteArray(R"({"error":null})") << "errore del lab" << QJsonObject();
    }
    void post() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, errore);
        QFETCH(QJsonObject, risposta);
        FakeServer server;
        server.queue("POST", "/api/lezione", {status, body, "application/json"});
        Lezione l(server.base());
        std::optional<Lezione::Esito> e;
        // The task writes its result through a pointer to `e`, so `e` is declared first and
        // outlives it. `QTRY_VERIFY` then keeps the event loop turning until the outcome is there.
        auto task = esito(l.post("/api/lezione", QJsonObject{{"testo", "ciao"}}), &e);
        QTRY_VERIFY(e);
        // `*e` opens the optional, and the outcome's own truth value tells success from failure.
        // Success is mapped to an empty string to match the empty `errore` in the data.
        QCOMPARE(*e ? QString() : e->errore.testo, errore);
        if (errore.isEmpty()) QCOMPARE(*e->valore, risposta);
        // A failure keeps the answer it stands for.
        if (!errore.isEmpty()) QCOMPARE(e->errore.status(), std::optional(status));
        // `value(0)` gives a default request when none arrived, so a missing request fails the
        // comparisons below instead of reading past the end of the list.
        const FakeServer::Request r = server.requests("/api/lezione").value(0);
        QCOMPARE(r.header("content-type"), QByteArray("application/json"));
        QCOMPARE(oggetto(r.body), (QJsonObject{{"testo", "ciao"}}));
    }

    void postAddresses() {
        FakeServer server;
        // Both spellings are queued because the client's handling of the double slash decides
        // which one arrives; the count below accepts either but requires exactly one.
        server.queue("POST", "//api/lezione", {200, "{}"});
        server.queue("POST", "/api/lezione", {200, "{}"});
        {
            Lezione l(server.base() + "/"); // the path is appended as it stands
            std::optional<Lezione::Esito> e;
            auto task = esito(l.post("/api/lezione", {}), &e);
            QTRY_VERIFY(e);
            QVERIFY(*e);
            // Qt's client collapses the double slash on the wire.
            QCOMPARE(server.count("//api/lezione") + server.count("/api/lezione"), 1);
        }
        // None of these is a complete address: one is empty, one has no scheme, one is only a
        // path. They fail with the general text and no status, whereas a server's refusal keeps
        // its status.
        for (const QString &lab : {QString(), QString("lab.example"), QString("/relative")}) {
            Lezione l(lab);
            std::optional<Lezione::Esito> e;
            auto task = esito(l.post("/api/lezione", {}), &e);
            QTRY_VERIFY(e);
            QVERIFY(!*e);
            QCOMPARE(e->errore.testo, QString("errore del lab"));
            QCOMPARE(e->errore.status(), std::nullopt); // no request was made
        }
        // Still the single request from the block above.
        QCOMPARE(server.requests().size(), 1);
    }

    // A server slower than the time-out is a transport failure with the platform's words.
    void postTimeOut() {
        FakeServer server;
        // The answer is held for 3 s against a limit of 200 ms, so the time-out comes first by a
        // wide margin.
        server.queue("POST", "/api/lezione", {200, "{}", "application/json", 3000});
        Lezione l(server.base());
        // The limit belongs to the session and is set before the request starts.
        l.tempoMassimo = 200ms;
        std::optional<Lezione::Esito> e;
        auto task = esito(l.post("/api/lezione", {}), &e);
        QTRY_VERIFY_WITH_TIMEOUT(e, 10000);
        QVERIFY(!*e);
        // No answer arrived, so there is no status to keep; the text comes from the transport and
        // must differ from the general lab error.
        QCOMPARE(e->errore.status(), std::nullopt);
        QVERIFY(e->errore.testo != QString("errore del lab"));
    }

    void probe_data() {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("acceso");
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QStringList>("righe");
        QTest::newRow("200") << QList<int>{200} << true << "en"
                             << QStringList{"v:hi! what do you want to understand today?"};
        // A 404 is a definite no: one request, no pause, no greeting.
        QTest::newRow("404: off for good") << QList<int>{404} << false << "en" << QStringList{};
        // A 503 is not an answer either way, so the probe tries again; the greeting appears once,
        // after the 200.
        QTest::newRow("503, 503, 200") << QList<int>{503, 503, 200} << true << "en"
                                       << QStringList{"v:hi! what do you want to understand today?"};
        QTest::newRow("Italian greeting")
            << QList<int>{200} << true << "it" << QStringList{"v:ciao! cosa vuoi capire oggi?"};
    }
    // One request per attempt, 5 s apart, until a definite answer; the greeting once.
    void probe() {
        QFETCH(QList<int>, statuses);
        QFETCH(bool, acceso);
        QFETCH(QString, lingua);
        QFETCH(QStringList, righe);
        Defaults::shared().set("lingua", lingua);
        FakeServer server;
        for (int s : statuses)
            server.queue("GET", "/lezione", {s});
        // Answers any attempt beyond the scripted ones, so a probe that fails to stop shows up as
        // a count too high at the check below.
        server.setDefault("GET", "/lezione", {500});
        Banco banco(server.base());
        auto task = banco->controlla();
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 20000);
        QCOMPARE(banco->acceso(), acceso);
        QCOMPARE(server.count("/lezione"), statuses.size());
        // Pauses lie between attempts, so there is one fewer than attempts: three statuses give
        // {5000, 5000}, a single one gives an empty list.
        QCOMPARE(banco.pause, QList<qint64>(statuses.size() - 1, 5000));
        QCOMPARE(banco.righe(), righe);
    }

    // Without a server the probe keeps trying, each attempt after the pause.
    void probeWithoutServer() {
        Banco banco("http://127.0.0.1:9");
        QList<qint64> pause;
        // Records the requested length but suspends for 1 ms only, so three rounds take moments
        // while control still returns to the event loop, where the test is waiting.
        banco->setDormi([&pause](std::chrono::milliseconds ms) -> QCoro::Task<> {
            pause.append(ms.count());
            co_await pauseFor(1ms, nullptr);
        });
        auto task = banco->controlla();
        // Further rounds may run before the test looks, hence "at least three" here and the
        // comparison of just the first three below.
        QTRY_VERIFY(pause.size() >= 3);
        QCOMPARE(pause.mid(0, 3), (QList<qint64>{5000, 5000, 5000}));
        QVERIFY(!task.isReady());
        QVERIFY(!banco->acceso());
    }

    void demoLesson_data() {
        QTest::addColumn<QByteArray>("file"); // empty: no file at the named path
        QTest::addColumn<bool>("demo");
        QTest::addColumn<int>("elements");
        QTest::newRow("empty lesson") << QByteArray(R"({"elementi": [], "punta": []})") << true << 0;
        QTest::newRow("two panels")
            << QByteArray(R"({"elementi": [{"tipo": "vignetta", "id": "a"}, {"tipo": "testo", "text": "x"},
                              {"tipo": "vignetta", "id": "b"}, {"tipo": "schizzo"}], "punta": ["s1.g2"]})")
            << true << 4;
        // One bad entry empties the whole list, not just its own place, yet the file still counts
        // as a demo because its top level is an object.
        QTest::newRow("an element that is not an object")
            << QByteArray(R"({"elementi": [{"tipo": "testo"}, 5]})") << true << 0;
        QTest::newRow("an array is ignored") << QByteArray("[1, 2]") << false << 0;
        QTest::newRow("not JSON") << QByteArray("{elementi") << false << 0;
        QTest::newRow("missing file") << QByteArray() << false << 0;
    }
    void demoLesson() {
        QFETCH(QByteArray, file);
        QFETCH(bool, demo);
        QFETCH(int, elements);
        QTemporaryDir dir;
        const QString path = dir.filePath("demo.json");
        if (!file.isEmpty()) {
            // The file is closed at the end of this block, so its content is on disk before
            // `controlla()` reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        qputenv("LUMETTO_GESSO_DEMO", path.toUtf8());
        FakeServer server;
        // Without a usable demo the session falls back to probing; the 404 ends that at the first
        // attempt, so the task finishes in both kinds of row.
        server.setDefault("GET", "/lezione", {404});
        Banco banco(server.base());
        auto task = banco->controlla();
        QTRY_VERIFY(task.isReady());
        QCOMPARE(banco->acceso(), demo);
        // A demo replaces the probe altogether: the server is not asked even once.
        QCOMPARE(server.count("/lezione"), demo ? 0 : 1);
        QCOMPARE(Defaults::shared().string("scheda"),
                 demo ? std::optional<QString>("lezioni") : std::nullopt);
        QCOMPARE(banco->attesa(), demo ? Lezione::Attesa::Fine : Lezione::Attesa::Domanda);
        QCOMPARE(int(banco->elementi().size()), elements);
        QCOMPARE(banco->battute().size(), 0); // no greeting
        QCOMPARE(banco->vistiFino(), 0);
        // Only the "two panels" row has four elements. Two of them are of type "vignetta", and the
        // board model has a row for those two alone.
        if (elements == 4) {
            QCOMPARE(banco->punta(), QStringList{"s1.g2"});
            QCOMPARE(int(banco->vignette().size()), 2);
            QCOMPARE(banco->tavola()->rowCount(), 2);
        }
    }

    // The demo lesson kept in the repository loads and lays out.
    void repositoryDemo() {
        // `LUMETTO_SOURCE_DIR` must be set by whoever runs the test. Without it the path starts at
        // "/data", no demo is found, and the probe keeps retrying until the wait below times out.
        qputenv("LUMETTO_GESSO_DEMO", qgetenv("LUMETTO_SOURCE_DIR") + "/data/demo/lezione.json");
        Banco banco("http://127.0.0.1:9");
        auto task = banco->controlla();
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 20000);
        QVERIFY(banco->acceso());
        QCOMPARE(banco->attesa(), Lezione::Attesa::Fine);
        // A lower bound, so panels can be added to the demo without touching this test.
        QVERIFY(banco->vignette().size() >= 3);
        QCOMPARE(Defaults::shared().string("scheda"), std::optional<QString>("lezioni"));
    }
};

// Generates this program's `main`. The `.moc` include after it is needed because a `Q_OBJECT`
// class is defined in a .cpp file.
QTEST_MAIN(TstLezione)
#include "tst_lezione.moc"
