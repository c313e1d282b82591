// The lesson session's address chain, its availability probe against a real server and the demo lesson.
#include "Core/Address.h"
#include "Core/Defaults.h"
#include "FakeServer.h"
#include "Lezione/Lezione.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

class TstLezione : public QObject {
    Q_OBJECT

    static void clearChain() {
        for (const char *v : {"LUMETTO_LAB", "LUMETTO_SERVER", "LUMETTO_GESSO_DEMO"})
            qunsetenv(v);
        Defaults::shared().remove("lab");
        Defaults::shared().remove("server");
    }

private slots:
    void init() {
        clearChain();
        Defaults::shared().remove("scheda");
    }
    void cleanupTestCase() { clearChain(); }

    void addressChain_data() {
        QTest::addColumn<QStringList>("set"); // "ENV=value" or "default=value"
        QTest::addColumn<QString>("lab");
        const QString all[] = {"LUMETTO_LAB=http://env-lab", "lab=http://default-lab",
                               "LUMETTO_SERVER=http://env-server", "server=http://default-server"};
        QTest::newRow("none") << QStringList{} << Address::builtIn();
        QTest::newRow("all four") << QStringList(std::begin(all), std::end(all)) << "http://env-lab";
        QTest::newRow("lab default beats both servers")
            << QStringList(all + 1, all + 4) << "http://default-lab";
        QTest::newRow("chat server from the environment")
            << QStringList(all + 2, all + 4) << "http://env-server";
        QTest::newRow("chat server default") << QStringList{all[3]} << "http://default-server";
        QTest::newRow("empty LUMETTO_LAB counts as set") << QStringList{"LUMETTO_LAB=", all[1], all[2]} << "";
        QTest::newRow("empty lab default counts as set") << QStringList{"lab=", all[2]} << "";
    }
    void addressChain() {
        QFETCH(QStringList, set);
        QFETCH(QString, lab);
        for (const QString &entry : set) {
            const QString key = entry.section(u'=', 0, 0), value = entry.section(u'=', 1);
            if (key.startsWith("LUMETTO_"))
                qputenv(key.toLatin1(), value.toUtf8());
            else
                Defaults::shared().set(key, value);
        }
        QCOMPARE(Lezione::configuredLab(), lab);
    }

    void probe_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("acceso");
        QTest::newRow("200: lessons on") << 200 << true;
        QTest::newRow("404: lessons off for good") << 404 << false;
    }
    // One request settles it either way; nothing is probed afterwards.
    void probe() {
        QFETCH(int, status);
        QFETCH(bool, acceso);
        FakeServer server;
        server.setDefault("GET", "/lezione", {status});
        Lezione lezione(server.base());
        lezione.pausa = 50ms;
        QCoro::Task<> probe = lezione.controlla();
        QTRY_VERIFY(probe.isReady());
        QCOMPARE(lezione.acceso(), acceso);
        QTest::qWait(300); // six pauses: no further attempt
        QCOMPARE(server.count("/lezione"), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
    }

    // Any other answer means "ask again after the pause", until a definite one.
    void probeRetriesAfterThePause() {
        FakeServer server;
        server.setDefault("GET", "/lezione", {503});
        Lezione lezione(server.base());
        lezione.pausa = 400ms;
        QCoro::Task<> probe = lezione.controlla();
        QTRY_COMPARE(server.count("/lezione"), 1);
        QTest::qWait(150);
        QCOMPARE(server.count("/lezione"), 1); // still pausing
        QTRY_COMPARE(server.count("/lezione"), 2);
        QVERIFY(!lezione.acceso());
        server.setDefault("GET", "/lezione", {200});
        QTRY_VERIFY(lezione.acceso());
        QTRY_VERIFY(probe.isReady());
        QCOMPARE(server.count("/lezione"), 3);
    }

    // No server at all: the probe keeps trying and never reports lessons on.
    void probeWithoutServerKeepsTrying() {
        Lezione lezione(QStringLiteral("http://127.0.0.1:9"));
        lezione.pausa = 20ms;
        QCoro::Task<> probe = lezione.controlla();
        QTest::qWait(200);
        QVERIFY(!probe.isReady());
        QVERIFY(!lezione.acceso());
    }

    void demoLesson_data() {
        QTest::addColumn<QByteArray>("file"); // empty: no file at the named path
        QTest::addColumn<bool>("demo");
        QTest::addColumn<int>("elements");
        QTest::newRow("empty lesson") << QByteArray(R"({"elementi": [], "punta": []})") << true << 0;
        QTest::newRow("two elements")
            << QByteArray(R"({"elementi": [{"tipo": "testo"}, {"tipo": "schizzo"}], "punta": ["s1.g2", 3]})")
            << true << 2;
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
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        qputenv("LUMETTO_GESSO_DEMO", path.toUtf8());
        FakeServer server;
        server.setDefault("GET", "/lezione", {404});
        Lezione lezione(server.base());
        QCoro::Task<> probe = lezione.controlla();
        QTRY_VERIFY(probe.isReady());
        QCOMPARE(lezione.acceso(), demo);
        QCOMPARE(server.count("/lezione"), demo ? 0 : 1);
        QCOMPARE(Defaults::shared().string("scheda"),
                 demo ? std::optional<QString>("lezioni") : std::nullopt);
        QCOMPARE(lezione.attesa(), demo ? QString("fine") : QString("domanda"));
        QCOMPARE(lezione.elementi().size(), elements);
        if (elements == 2) QCOMPARE(lezione.punta(), QStringList{"s1.g2"});
    }
};

QTEST_GUILESS_MAIN(TstLezione)
#include "tst_lezione.moc"
