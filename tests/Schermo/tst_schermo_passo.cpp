// The screen helper's wire format: the strict step records, the routing endpoint's yes or no, and the
// failure bubbles a step shows for each kind of reply.
#include "Finti.h"

#include "Core/Defaults.h"
#include "Core/L.h"
#include "Core/LettoreJson.h"
#include "Core/Utilizzo.h"
#include "FakeServer.h"
#include "Schermo/Passo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Checks the reading of server replies at two depths. The decoding tests stay in memory: `with`
// changes one key of `full`, Passo::read gives a record or nothing, and `show` flattens that into
// one string to compare. The routing and bubble tests queue a reply on a FakeServer, point a Banco
// at it and wait for the session to finish. Rows share no server or session, but the language
// setting and LUMETTO_SCHERMO belong to the whole process, so they are cleared before use.
const QByteArray full =
    R"({"id":"t1","bolle":["a","b"],"segni":[{"tipo":"evidenzia","x":0.1,"y":0.2,"w":0.3,"h":0.4}],
    "bersaglio":{"x":0.1,"y":0.2,"w":0.3,"h":0.4},"fine":false,"passo":1})";

// The body with one key replaced (or removed, for an undefined value).
QByteArray with(const QString &key, const QJsonValue &value) {
    // `full` is parsed afresh on each call, so a row can't disturb the next one, and the untouched
    // keys stay valid: a failure comes from the changed key.
    QJsonObject o = QJsonDocument::fromJson(full).object();
    // Null is not undefined: QJsonValue::Null goes to insert and leaves `"bersaglio":null` in the
    // body, while Undefined takes the key out, so the two cases can be tested apart.
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The text must be valid JSON, since the optional is dereferenced unchecked. A bare value such as
// `"x"` will do, not just an object or an array.
QJsonValue json(const char *text) { return *LettoreJson::valore(QByteArray(text)); }

// Everything a Passo holds, written out, so a field read wrongly shows up in the comparison.
QString show(const std::optional<Passo> &p) {
    // No record can print like this: a record has at least five parts joined by spaces, and this
    // marker has no space.
    if (!p) return QStringLiteral("<fails>");
    // An empty `bolle` joins to nothing, which shows as two spaces in a row: "t1  - 1".
    QStringList parts{p->id, p->bolle.join('|'), p->fine ? "fine" : "-", QString::number(p->passo)};
    // An absent w, h or testo prints as "_", so it can't be mistaken for a 0 that was really read.
    for (const Segno &s : p->segni)
        parts << QStringLiteral("%1(%2,%3,%4,%5,%6)")
                     .arg(s.tipo)
                     .arg(s.x)
                     .arg(s.y)
                     .arg(s.w ? QString::number(*s.w) : "_")
                     .arg(s.h ? QString::number(*s.h) : "_")
                     .arg(s.testo.value_or("_"));
    // Square brackets keep the target apart from the marks, whose numbers are in round ones.
    parts << (p->bersaglio ? QStringLiteral("[%1,%2,%3,%4]")
                                 .arg(p->bersaglio->x)
                                 .arg(p->bersaglio->y)
                                 .arg(p->bersaglio->w)
                                 .arg(p->bersaglio->h)
                           : QStringLiteral("no target"));
    return parts.join(' ');
}

} // namespace

// The tests that post wait with QTRY_VERIFY, which keeps the event loop turning; a blocking wait
// would stop the reply from arriving.
class TstSchermoPasso : public QObject {
    Q_OBJECT
private slots:
    // Schermo::server() prefers this variable to the address Banco passes, so a value left in the
    // environment would send the steps past the FakeServer.
    void initTestCase() { qunsetenv("LUMETTO_SCHERMO"); }
    // Runs before each data row as well, so a language stored by failureBubbles doesn't carry over
    // to the tests after it.
    void init() { Defaults::shared().remove(QStringLiteral("lingua")); }

    void passoDecodes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The last "_" in the mark is its absent testo; the four numbers are x, y, w and h.
        const QString whole = "t1 a|b - 1 evidenzia(0.1,0.2,0.3,0.4,_) [0.1,0.2,0.3,0.4]";
        const QString untargeted = "t1 a|b - 1 evidenzia(0.1,0.2,0.3,0.4,_) no target";
        QTest::newRow("whole") << full << whole;
        // A null target and a missing one both mean "no target", and the step still decodes. A
        // target that is there but incomplete fails the whole step.
        QTest::newRow("target null") << with("bersaglio", QJsonValue::Null) << untargeted;
        QTest::newRow("target missing") << with("bersaglio", QJsonValue::Undefined) << untargeted;
        QTest::newRow("target without h") << with("bersaglio", json(R"({"x":0,"y":0,"w":1})")) << "<fails>";
        QTest::newRow("target h a string")
            << with("bersaglio", json(R"({"x":0,"y":0,"w":1,"h":"1"})")) << "<fails>";
        // Unlike the target, the list of marks is required: null fails just as a missing key does.
        QTest::newRow("no segni") << with("segni", QJsonValue::Undefined) << "<fails>";
        QTest::newRow("segni null") << with("segni", QJsonValue::Null) << "<fails>";
        QTest::newRow("no passo") << with("passo", QJsonValue::Undefined) << "<fails>";
        // A fraction must fail, not be cut down to 1.
        QTest::newRow("passo not whole") << with("passo", 1.5) << "<fails>";
        QTest::newRow("no id") << with("id", QJsonValue::Undefined) << "<fails>";
        QTest::newRow("no fine") << with("fine", QJsonValue::Undefined) << "<fails>";
        QTest::newRow("bolle of numbers") << with("bolle", json("[1]")) << "<fails>";
        QTest::newRow("empty bolle") << with("bolle", json("[]"))
                                     << "t1  - 1 evidenzia(0.1,0.2,0.3,0.4,_) [0.1,0.2,0.3,0.4]";
        QTest::newRow("word mark without w, h, testo")
            << with("segni", json(R"([{"tipo":"parola","x":0,"y":1}])"))
            << "t1 a|b - 1 parola(0,1,_,_,_) [0.1,0.2,0.3,0.4]";
        // Covers two rules at once: a whole-number 0 is accepted as a coordinate, and unknown keys
        // inside a mark (x2, y2) are ignored, even a null one.
        QTest::newRow("integer zero and a word")
            << with("segni", json(R"([{"tipo":"parola","x":0,"y":0,"testo":"Salva","x2":1,"y2":null}])"))
            << "t1 a|b - 1 parola(0,0,_,_,Salva) [0.1,0.2,0.3,0.4]";
        // Numbers in quotes are not converted.
        QTest::newRow("mark x a string")
            << with("segni", json(R"([{"tipo":"parola","x":"0","y":0}])")) << "<fails>";
        QTest::newRow("mark without tipo") << with("segni", json(R"([{"x":0,"y":0}])")) << "<fails>";
        QTest::newRow("unknown keys ignored") << with("altro", json(R"({"z":[1]})")) << whole;
        // `fine` doesn't clear the target while decoding: both are kept as sent.
        QTest::newRow("final") << with("fine", true)
                               << "t1 a|b fine 1 evidenzia(0.1,0.2,0.3,0.4,_) [0.1,0.2,0.3,0.4]";
        QTest::newRow("an array") << QByteArray("[]") << "<fails>";
        QTest::newRow("not JSON") << QByteArray("<html>") << "<fails>";
    }
    void passoDecodes() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // A body that yields no JSON value is shown like one that Passo::read turns down, so the
        // table needs one marker for both.
        const std::optional<QJsonValue> v = LettoreJson::valore(body);
        QCOMPARE(show(v ? Passo::read(*v) : std::nullopt), expected);
    }

    // The two records treat absence differently: without a string `error` there is no Errore at
    // all, while a missing `code` still gives a CodiceRisposta with an empty code. A `code` of the
    // wrong type fails.
    void errorAndCodeBodies() {
        QCOMPARE(Errore::read(json(R"({"error":"x"})"))->error, "x");
        QVERIFY(!Errore::read(json(R"({"error":null})")));
        QVERIFY(!Errore::read(json(R"("x")")));
        QCOMPARE(CodiceRisposta::read(json(R"({"code":"robot"})"))->code, "robot");
        QVERIFY(!CodiceRisposta::read(json(R"({})"))->code);
        QVERIFY(!CodiceRisposta::read(json(R"({"code":1})")));
    }

    // The routing endpoint over the real HTTP stack: only a 200 with a boolean "schermo" is an answer.
    void routingAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("true") << 200 << QByteArray(R"({"schermo":true})") << "true";
        QTest::newRow("false is an answer") << 200 << QByteArray(R"({"schermo":false})") << "false";
        QTest::newRow("a string") << 200 << QByteArray(R"({"schermo":"true"})") << "none";
        QTest::newRow("a number") << 200 << QByteArray(R"({"schermo":1})") << "none";
        QTest::newRow("missing") << 200 << QByteArray(R"({"altro":true})") << "none";
        QTest::newRow("empty body") << 200 << QByteArray() << "none";
        QTest::newRow("top level array") << 200 << QByteArray(R"([{"schermo":true}])") << "none";
        QTest::newRow("another status") << 500 << QByteArray(R"({"schermo":true})") << "none";
        // -1 is no HTTP status: routingAnswers turns it into a 200 whose body never comes.
        QTest::newRow("time-out") << -1 << QByteArray(R"({"schermo":true})") << "none";
    }
    void routingAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        FakeServer fake;
        FakeServer::Reply reply{status < 0 ? 200 : status, body};
        if (status < 0) reply.fault = FakeServer::Break::Stall; // headers, then silence past the 8 s
        fake.queue("POST", "/api/smista", reply);
        Banco banco(fake.base());
        // Sent after Banco has started the session, so it is heard as a change of application; its
        // name must come back as "app" in the request.
        banco.desktop->attiva(AppWindow{5, 77, "Editor di testo"});
        // Starts as false, not empty, so the "none" rows pass only if the coroutine really stored
        // an empty answer.
        std::optional<bool> answer{false};
        bool done = false;
        // The coroutine takes parameters instead of captures because the lambda is a temporary,
        // gone while the coroutine is still suspended. The references are to locals of this test,
        // so it has to wait for `done` before it returns.
        [](Schermo &s, std::optional<bool> &out, bool &done) -> QCoro::Task<> {
            out = co_await s.serveSchermo(QStringLiteral("come si cambia lo sfondo"));
            done = true;
        }(*banco.schermo, answer, done);
        // `done` is needed because an empty answer is a valid outcome. The 20 s leave room for the
        // 8 s time-out.
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QCOMPARE(answer ? QString(*answer ? "true" : "false") : QString("none"), expected);
        const FakeServer::Request sent = fake.requests("/api/smista").first();
        QCOMPARE(sent.header("content-type"), "application/json");
        // Comparing whole objects also catches an extra key, whatever the order of the keys.
        QCOMPARE(
            QJsonDocument::fromJson(sent.body).object(),
            QJsonObject(
                {{"testo", "come si cambia lo sfondo"}, {"app", "Editor di testo"}, {"sistema", "linux"}}));
    }

    // What the panel shows when a step's reply is not an answer, in both languages.
    void failureBubbles_data() {
        // `counted` is how much the day's use count must rise: a 200 counts even when its body
        // can't be read, the error statuses here don't.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("italian");
        QTest::addColumn<QString>("bubble");
        QTest::addColumn<int>("counted");
        QTest::newRow("500 with an error")
            << 500 << QByteArray(R"({"error":"x"})") << false << "I can't: x" << 0;
        QTest::newRow("404 page") << 404 << QByteArray("<html>gone</html>") << false
                                  << "I can't: Lumetto isn't answering" << 0;
        QTest::newRow("404 page, Italian")
            << 404 << QByteArray("<html>gone</html>") << true << "non ci riesco: Lumetto non risponde" << 0;
        // The 5 is no string, so Errore::read gives nothing and the general text takes its place.
        QTest::newRow("error not a string")
            << 503 << QByteArray(R"({"error":5})") << false << "I can't: Lumetto isn't answering" << 0;
        QTest::newRow("200 that is no answer")
            << 200 << QByteArray(R"({"id":"x"})") << false << "I can't: the answer can't be read" << 1;
        // The status alone doesn't start the human check: with a code other than "robot" the
        // server's own text is shown.
        QTest::newRow("429 without robot")
            << 429 << QByteArray(R"({"code":"limit","error":"basta"})") << false << "I can't: basta" << 0;
    }
    void failureBubbles() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, italian);
        QFETCH(QString, bubble);
        QFETCH(int, counted);
        Defaults::shared().set(QStringLiteral("lingua"), italian ? "it" : "en");
        FakeServer fake;
        // JSON bodies are labelled text/html too, so the error text has to be found whatever the
        // content type says.
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{status, body, "text/html"});
        Banco banco(fake.base());
        // The count covers the day and other tests add to it, so only the difference means
        // something.
        const qint64 before = Utilizzo::oggi(QStringLiteral("schermo"));
        banco.schermo->apri();
        banco.schermo->passo(QStringLiteral("dove sono le impostazioni"));
        // passo marks the session busy before it returns; without that, the wait below could pass
        // before the step had begun.
        QVERIFY(banco.schermo->occupato());
        QTRY_VERIFY_WITH_TIMEOUT(!banco.schermo->occupato(), 20000);
        QCOMPARE(banco.schermo->voci().size(), 2);
        QCOMPARE(banco.schermo->voci().at(1).testo, bubble);
        QVERIFY(!banco.schermo->voci().at(1).mia);
        QCOMPARE(Utilizzo::oggi(QStringLiteral("schermo")) - before, counted);
        // A failed step is not sent again.
        QCOMPARE(fake.count(Schermo::stepPath), 1);
        QCOMPARE(banco.controlli, 0);
    }

    // Without X11 (a Wayland session) the step says what it needs and asks nothing of the server.
    void withoutX11TheStepSaysSo() {
        FakeServer fake;
        // The false leaves Parti without a desktop.
        Banco banco(fake.base(), false);
        banco.schermo->apri();
        banco.schermo->passo(QStringLiteral("aiutami a trovare il wi-fi"));
        QTRY_VERIFY(!banco.schermo->occupato());
        QCOMPARE(banco.schermo->voci().last().testo,
                 "I can't see the screen: the screen helper needs an X11 session");
        QCOMPARE(fake.count(Schermo::stepPath), 0);
    }

    // The base address: LUMETTO_SCHERMO when set, even empty, else the chat server.
    void serverAddress() {
        // Nothing is posted here, so the addresses need not exist. One session serves all the
        // checks, which shows that the variable is read at each call and not kept from the start.
        Banco banco("http://chat.example");
        QCOMPARE(banco.schermo->server(), "http://chat.example");
        qputenv("LUMETTO_SCHERMO", "http://schermo.example");
        QCOMPARE(banco.schermo->server(), "http://schermo.example");
        qputenv("LUMETTO_SCHERMO", "");
        QCOMPARE(banco.schermo->server(), "");
        qunsetenv("LUMETTO_SCHERMO");
    }
};

QTEST_MAIN(TstSchermoPasso)
#include "tst_schermo_passo.moc"
