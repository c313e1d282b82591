// The self-update against real servers: versions, the feed, signatures, the outcomes and alerts of a
// check (against the stand-in's feed), the refusals of an installation (each leaving the install folder
// as it was), the check off the GUI thread, one update at a time, the periodic loop on a test clock, the
// swap of the folders and its recovery after a kill, and the relaunch script.
#include "Aggiorna/Aggiorna.h"
#include "Aggiorna/Installazione.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "FakeServer.h"
#include "Pacchi.h"
#include "Platform/Await.h"
#include "StandinFixture.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int attesa = 20000;

QCoro::Task<> segna(QCoro::Task<> task, bool *fatto) {
    co_await std::move(task);
    *fatto = true;
}

QByteArray feed(const QString &versione, const QString &url, const QByteArray &firma = {},
                const QJsonValue &note = QJsonValue::Undefined) {
    QJsonObject linux_{{"versione", versione}, {"url", url}};
    if (!firma.isEmpty()) linux_.insert("firma", QString::fromLatin1(firma.toBase64()));
    if (!note.isUndefined()) linux_.insert("note", note);
    return QJsonDocument(QJsonObject{{"linux", linux_}}).toJson();
}

class Orologio : public QObject {
    Q_OBJECT
signals:
    void scatta();
};

QCoro::Task<> aspetta(QList<std::chrono::milliseconds> *pause, Orologio *orologio,
                      std::chrono::milliseconds d) {
    pause->append(d);
    co_await AnySignal().on(orologio, &Orologio::scatta);
}

// The version in a folder's manifest; empty without one.
QString versioneIn(const QString &cartella) {
    QFile f(cartella + "/manifest.json");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const auto m = Installazione::leggiManifesto(f.readAll());
    return m ? m->versione : QString();
}

QStringList accanto(const QString &sopra) {
    return QDir(sopra).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An install folder of that version; "rotta" is one whose program is missing.
void installa(const QString &cartella, const QString &versione) {
    auto voci = Pacchi::cartella(Installazione::id(), versione);
    if (versione == "rotta") voci.removeAt(2);
    Pacchi::scrivi(cartella, voci);
}

// The real program's recovery, as the relaunch script runs it.
int ripristinaColProgramma(const QString &cur) {
    int rc = 0;
    const QString out = Pacchi::esegui(qEnvironmentVariable("LUMETTO_PROGRAMMA"),
                                       {QString::fromLatin1(Installazione::opzioneScambio), cur}, &rc);
    if (!out.isEmpty()) qWarning("%s", qPrintable(out));
    return rc;
}

} // namespace

class TstAggiorna : public QObject {
    Q_OBJECT

    Pacchi::Chiavi chiavi;
    QTemporaryDir feedDir;
    QString pemPath = feedDir.filePath("chiave.pem");
    Standin standin{{"--update", feedDir.path(), "--update-key", pemPath}};

    Aggiorna::Ambiente ambiente(const QString &server, const QString &cartella = {}) const {
        return {server, cartella, QStringLiteral("1.0"), chiavi.pubblica};
    }
    void scriviFeed(const QByteArray &body) const {
        QFile f(feedDir.filePath("versione.json"));
        if (body.isEmpty()) {
            f.remove();
            return;
        }
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body);
    }

private slots:
    void initTestCase() {
        QFile pem(pemPath);
        QVERIFY(pem.open(QIODevice::WriteOnly));
        pem.write(chiavi.pem());
        pem.close();
        QVERIFY(standin.start());
    }
    void init() { Defaults::shared().remove("aggiorna-salta"); }

    void piu_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("older");
        QTest::newRow("1.10 over 1.9") << "1.10"
                                       << "1.9" << true << false;
        QTest::newRow("2.0 equals 2") << "2.0"
                                      << "2" << false << false;
        QTest::newRow("1.2.1 over 1.2") << "1.2.1"
                                        << "1.2" << true << false;
        QTest::newRow("abc is 0") << "abc"
                                  << "0" << false << false;
        QTest::newRow("1..2 is 1.2") << "1..2"
                                     << "1.2" << false << false;
        QTest::newRow("1..3 over 1.2") << "1..3"
                                       << "1.2" << true << false;
        QTest::newRow("1.2b is 1.0") << "1.2b"
                                     << "1.0" << false << false;
        QTest::newRow("itself") << "3.4.5"
                                << "3.4.5" << false << false;
        QTest::newRow("anything over empty") << "0.0.1"
                                             << "" << true << false;
        QTest::newRow("too big counts 0") << "99999999999999999999"
                                          << "1" << false << true;
        QTest::newRow("signs") << "+2"
                               << "-1" << true << false;
    }
    void piu() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QFETCH(bool, older);
        QCOMPARE(Aggiorna::più(a, b), newer);
        QCOMPARE(Aggiorna::più(b, a), older);
    }

    void leggiFeed_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("versione");
        QTest::addColumn<int>("firma");
        QTest::newRow("whole") << feed("2.0", "/a.zip", QByteArray(64, 'x')) << true << "2.0" << 64;
        QTest::newRow("no signature") << feed("2.0", "/a.zip") << true << "2.0" << 0;
        QTest::newRow("signature not Base64")
            << QByteArray(R"({"linux": {"versione": "2", "url": "/a", "firma": "**"}})") << true << "2" << 0;
        QTest::newRow("mac only") << QByteArray(R"({"mac": {"versione": "2", "url": "/a"}})") << false << ""
                                  << 0;
        QTest::newRow("version a number")
            << QByteArray(R"({"linux": {"versione": 2, "url": "/a"}})") << false << "" << 0;
        QTest::newRow("no url") << QByteArray(R"({"linux": {"versione": "2"}})") << false << "" << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << false << "" << 0;
        QTest::newRow("endless version") << feed(QString(65, '1'), "/a") << false << "" << 0;
    }
    void leggiFeed() {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        const auto o = Aggiorna::leggiFeed(body);
        QCOMPARE(o.has_value(), valid);
        if (!o) return;
        QTEST(o->versione, "versione");
        QTEST(int(o->firma.size()), "firma");
    }

    void firma() {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.zip");
        const QByteArray dati = Pacchi::zip(Pacchi::cartella(Installazione::id(), "2.0"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dati);
        f.close();
        const QByteArray buona = chiavi.firma(dati);
        QVERIFY(Installazione::firmaValida(file, buona, chiavi.pubblica));
        QVERIFY(!Installazione::firmaValida(file, Pacchi::Chiavi().firma(dati), chiavi.pubblica));
        QVERIFY(!Installazione::firmaValida(file, buona.left(63), chiavi.pubblica));
        QVERIFY(!Installazione::firmaValida(file, buona, QByteArray()));
        QByteArray toccata = dati;
        toccata[toccata.size() / 2] = char(toccata[toccata.size() / 2] ^ 1);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toccata);
        f.close();
        QVERIFY(!Installazione::firmaValida(file, buona, chiavi.pubblica));
    }

    // The stand-in signs the archive its feed names with its run-time key.
    void firmaDelloStandin() {
        const QByteArray dati = Pacchi::zip(Pacchi::cartella(Installazione::id(), "2.0"));
        QFile f(feedDir.filePath("b.zip"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dati);
        f.close();
        scriviFeed(feed("2.0", "/app/b.zip"));
        const auto offerta = Aggiorna::leggiFeed(httpGet(standin.url("/app/versione.json")).body);
        QVERIFY(offerta);
        QCOMPARE(offerta->firma, chiavi.firma(dati));
        QCOMPARE(httpGet(standin.url("/app/b.zip")).body, dati);
        QCOMPARE(httpGet(standin.url("/app/..%2Fchiave.pem")).status, 404);
    }

    void controlla_data() {
        QTest::addColumn<bool>("chiesto");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("salta");
        QTest::addColumn<QString>("alert");
        const QByteArray nuova = feed("2.0", "/app/v.zip"), uguale = feed("1.0", "/app/v.zip");
        const QByteArray vecchia = feed("0.9", "/app/v.zip"), rotta = R"({"linux": {"versione": "2.0"}})";
        const QString offer = L::updAvailable().arg("2.0"), latest = L::updLatest().arg("1.0");
        for (const bool chiesto : {true, false}) {
            const char *k = chiesto ? "asked" : "periodic";
            QTest::addRow("%s, newer", k) << chiesto << nuova << "" << offer;
            QTest::addRow("%s, newer skipped", k) << chiesto << nuova << "2.0" << (chiesto ? offer : "");
            QTest::addRow("%s, another skipped", k) << chiesto << nuova << "1.9" << offer;
            QTest::addRow("%s, same", k) << chiesto << uguale << "" << (chiesto ? latest : "");
            QTest::addRow("%s, older", k) << chiesto << vecchia << "" << (chiesto ? latest : "");
            QTest::addRow("%s, no feed", k)
                << chiesto << QByteArray() << "" << (chiesto ? L::updCantCheck() : "");
            QTest::addRow("%s, not a feed", k)
                << chiesto << rotta << "" << (chiesto ? L::updCantCheck() : "");
        }
    }
    void controlla() {
        QFETCH(bool, chiesto);
        QFETCH(QByteArray, body);
        QFETCH(QString, salta);
        QFETCH(QString, alert);
        scriviFeed(body);
        if (!salta.isEmpty()) Defaults::shared().set("aggiorna-salta", salta);
        Aggiorna a(ambiente(standin.base()));
        QSignalSpy alerts(a.avviso(), &Avviso::changed);
        bool fatto = false;
        segna(a.controlla(chiesto), &fatto);
        if (alert.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
            QCOMPARE(alerts.count(), 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        QCOMPARE(a.avviso()->messaggio(), alert);
        const bool offerta = a.avviso()->bottoni().size() == 3;
        QCOMPARE(offerta, alert == L::updAvailable().arg("2.0"));
        if (offerta)
            QCOMPARE(a.avviso()->bottoni(), QStringList({L::updUpdate(), L::updLater(), L::updSkip()}));
        a.avviso()->rispondi(offerta ? 1 : 0); // Later stores nothing
        QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
        QVERIFY(!a.avviso()->aperto());
        QCOMPARE(Defaults::shared().string("aggiorna-salta").value_or(""), salta);
    }

    void note_data() {
        QTest::addColumn<QJsonValue>("note");
        QTest::addColumn<QString>("dettaglio");
        const QString q = L::updQuestion();
        const QString riga = L::it() ? "Correzioni." : "Fixes.";
        QTest::newRow("note") << QJsonValue(QJsonObject{{"en", "Fixes."}, {"it", "Correzioni."}})
                              << riga + "\n\n" + q;
        QTest::newRow("empty note") << QJsonValue(QJsonObject{{"en", ""}, {"it", ""}}) << q;
        QTest::newRow("other language only") << QJsonValue(QJsonObject{{L::it() ? "en" : "it", "x"}}) << q;
        QTest::newRow("no note") << QJsonValue(QJsonValue::Undefined) << q;
        QTest::newRow("note not an object") << QJsonValue("Fixes.") << q;
    }
    void note() {
        QFETCH(QJsonValue, note);
        scriviFeed(feed("2.0", "/app/v.zip", {}, note));
        Aggiorna a(ambiente(standin.base()));
        bool fatto = false;
        segna(a.controlla(true), &fatto);
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        QTEST(a.avviso()->dettaglio(), "dettaglio");
        a.avviso()->rispondi(1);
        QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
    }

    // "Skip this version" silences the periodic check for that version only; an asked one still offers.
    void salta() {
        scriviFeed(feed("2.0", "/app/v.zip"));
        Aggiorna a(ambiente(standin.base()));
        bool fatto = false;
        segna(a.controlla(false), &fatto);
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        a.avviso()->rispondi(2);
        QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
        QCOMPARE(Defaults::shared().string("aggiorna-salta"), QString("2.0"));
        QSignalSpy alerts(a.avviso(), &Avviso::changed);
        fatto = false;
        segna(a.controlla(false), &fatto);
        QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
        QCOMPARE(alerts.count(), 0);
        fatto = false;
        segna(a.controlla(true), &fatto);
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        a.avviso()->rispondi(-1); // the window closed: nothing chosen
        QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
    }

    // Update takes a relative "url" from the chat server as it stands, an absolute one as it is; a run
    // from a build tree ends in the move alert before any download.
    void url_data() {
        QTest::addColumn<bool>("installata");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("scaricato");
        QTest::addColumn<QString>("alert");
        QTest::newRow("relative") << true << "/app/rel.zip"
                                  << "/app/rel.zip" << L::updDownload();
        QTest::newRow("absolute") << true << "{base}/abs/x.zip"
                                  << "/abs/x.zip" << L::updDownload();
        QTest::newRow("build tree") << false << "/app/rel.zip"
                                    << "" << L::updMove();
    }
    void url() {
        QFETCH(bool, installata);
        QFETCH(QString, url);
        QFETCH(QString, scaricato);
        QTemporaryDir dir;
        const QString cur = dir.filePath("lumetto");
        Pacchi::scrivi(cur, Pacchi::cartella(Installazione::id(), "1.0"));
        FakeServer fake;
        fake.setDefault("GET", "/app/versione.json",
                        {200, feed("2.0", url.replace("{base}", fake.base()), QByteArray(64, 'x'))});
        Aggiorna a(ambiente(fake.base(), installata ? cur : QString()));
        bool fatto = false;
        segna(a.controlla(true), &fatto);
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        a.avviso()->rispondi(0);
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto() && a.avviso()->bottoni().size() == 1, attesa);
        QTEST(a.avviso()->messaggio(), "alert");
        a.avviso()->rispondi(0);
        QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
        QStringList paths;
        for (const auto &r : fake.requests())
            if (r.path != "/app/versione.json") paths << r.path;
        QCOMPARE(paths, scaricato.isEmpty() ? QStringList() : QStringList{scaricato});
    }

    void rifiuti_data() {
        QTest::addColumn<QByteArray>("archivio");
        QTest::addColumn<QByteArray>("firma");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("versione");
        QTest::addColumn<QString>("alert");
        const QString id = Installazione::id();
        const QString broken = L::updBroken();
        const auto buona = Pacchi::zip(Pacchi::cartella(id, "2.0"));
        const auto firmata = [this](const QList<Pacchi::Voce> &voci) {
            const QByteArray z = Pacchi::zip(voci);
            return std::pair{z, chiavi.firma(z)};
        };
        const auto con = [&](Pacchi::Voce v) {
            auto voci = Pacchi::cartella(id, "2.0");
            voci.append(v);
            return firmata(voci);
        };
        const QString v = "/app/v.zip";
        auto add = [&](const char *name, std::pair<QByteArray, QByteArray> a, const QString &url,
                       const QString &ver, const QString &alert) {
            QTest::newRow(name) << a.first << a.second << url << ver << alert;
        };
        add("bad URL", firmata(Pacchi::cartella(id, "2.0")), "http://[::1", "2.0", broken);
        add("not http", firmata(Pacchi::cartella(id, "2.0")), "ftp://127.0.0.1/v.zip", "2.0", broken);
        add("http from another host", firmata(Pacchi::cartella(id, "2.0")), "http://192.0.2.1/v.zip", "2.0",
            broken);
        add("404", {QByteArray(), chiavi.firma(buona)}, v, "2.0", L::updDownload());
        const QByteArray rotto("PK\x03\x04 not a zip");
        add("corrupt zip", {rotto, chiavi.firma(rotto)}, v, "2.0", broken);
        add("no signature", {buona, QByteArray()}, v, "2.0", broken);
        add("another key", {buona, Pacchi::Chiavi().firma(buona)}, v, "2.0", broken);
        QByteArray toccata = buona;
        toccata[toccata.size() - 30] = char(toccata[toccata.size() - 30] ^ 0x20);
        add("a tampered byte", {toccata, chiavi.firma(buona)}, v, "2.0", broken);
        add("another id", firmata(Pacchi::cartella("org.example.Other", "2.0")), v, "2.0", broken);
        add("an older version", firmata(Pacchi::cartella(id, "0.9")), v, "0.9", broken);
        add("not the offered version", firmata(Pacchi::cartella(id, "2.1")), v, "2.0", broken);
        add("../x", con(Pacchi::Voce{"../x", "out"}), v, "2.0", broken);
        add("bin/../../x", con(Pacchi::Voce{"bin/../../x", "out"}), v, "2.0", broken);
        add("absolute path", con(Pacchi::Voce{"/tmp/lumetto-x", "out"}), v, "2.0", broken);
        add("symlink", con(Pacchi::Voce{"share/link", "/etc/passwd", S_IFLNK | 0777}), v, "2.0", broken);
        add("device", con(Pacchi::Voce{"share/dev", "", S_IFCHR | 0644}), v, "2.0", broken);
        auto senza = Pacchi::cartella(id, "2.0");
        senza.removeIf([](const Pacchi::Voce &x) { return x.nome == "bin/lumetto"; });
        add("no bin/lumetto", firmata(senza), v, "2.0", broken);
        // The relaunch could not start the program.
        for (const auto &[nome, modo] : {std::pair{"bin/lumetto not executable", unsigned(S_IFREG | 0644)},
                                         std::pair{"bin/lumetto without a Unix mode", 0u}}) {
            auto voci = Pacchi::cartella(id, "2.0");
            voci[2].modo = modo;
            add(nome, firmata(voci), v, "2.0", broken);
        }
        // Deflated, so that libzip inflates it all: 1 MiB that says it is 16 bytes.
        auto grande = Pacchi::cartella(id, "2.0");
        grande.append({"share/grande", QByteArray(1 << 20, 'x')});
        const QByteArray gonfio = Pacchi::dichiara(Pacchi::zip(grande), "share/grande", 16);
        add("an entry larger than it declares", {gonfio, chiavi.firma(gonfio)}, v, "2.0", broken);
    }
    void rifiuti() {
        QFETCH(QByteArray, archivio);
        QFETCH(QByteArray, firma);
        QFETCH(QString, url);
        QFETCH(QString, versione);
        QTemporaryDir dir;
        const QString sopra = dir.filePath("my 'app' \"dir\" $HOME `id`");
        const QString cur = sopra + "/lumetto";
        Pacchi::scrivi(cur, Pacchi::cartella(Installazione::id(), "1.0"));
        const auto prima = Pacchi::impronta(dir.path());
        FakeServer fake;
        if (!archivio.isEmpty()) fake.setDefault("GET", "/app/v.zip", {200, archivio, "application/zip"});
        Aggiorna a(ambiente(fake.base(), cur));
        QSignalSpy riavvio(&a, &Aggiorna::riavvio);
        bool fatto = false;
        segna(a.installa({versione, url.startsWith("/") ? fake.base() + url : url, {}, firma}), &fatto);
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        QTEST(a.avviso()->messaggio(), "alert");
        a.avviso()->rispondi(0);
        QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
        QCOMPARE(riavvio.count(), 0);
        QCOMPARE(Pacchi::impronta(dir.path()), prima);
    }

    // A redirect of the download is followed only where a download may come from.
    void rinvio_data() {
        QTest::addColumn<QString>("verso");
        QTest::addColumn<QString>("alert");
        QTest::newRow("plain http elsewhere") << "http://192.0.2.1/w.zip" << L::updDownload();
        QTest::newRow("this machine") << "/app/w.zip" << L::updBroken(); // the corrupt archive there
    }
    void rinvio() {
        QFETCH(QString, verso);
        QTemporaryDir dir;
        const QString cur = dir.filePath("lumetto");
        Pacchi::scrivi(cur, Pacchi::cartella(Installazione::id(), "1.0"));
        const auto prima = Pacchi::impronta(dir.path());
        FakeServer fake;
        fake.setDefault("GET", "/app/v.zip", FakeServer::Reply::redirect(302, verso.toUtf8()));
        fake.setDefault("GET", "/app/w.zip", {200, "not a zip", "application/zip"});
        Aggiorna a(ambiente(fake.base(), cur));
        bool fatto = false;
        segna(a.installa({"2.0", fake.base() + "/app/v.zip", {}, chiavi.firma("not a zip")}), &fatto);
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        QTEST(a.avviso()->messaggio(), "alert");
        a.avviso()->rispondi(0);
        QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
        QCOMPARE(Pacchi::impronta(dir.path()), prima);
    }

    void nonScrivibile() {
        if (::geteuid() == 0) QSKIP("root writes into any folder");
        QTemporaryDir dir;
        const QString cur = dir.filePath("lumetto");
        Pacchi::scrivi(cur, Pacchi::cartella(Installazione::id(), "1.0"));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const auto prima = Pacchi::impronta(dir.path());
        Aggiorna a(ambiente("http://127.0.0.1:1", cur));
        bool fatto = false;
        segna(a.installa({"2.0", "http://127.0.0.1:1/v.zip", {}, QByteArray(64, 'x')}), &fatto);
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        QCOMPARE(a.avviso()->messaggio(), L::updMove());
        a.avviso()->rispondi(0);
        QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
        QCOMPARE(Pacchi::impronta(dir.path()), prima);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The archive is checked and unpacked on another thread, the GUI thread handling events meanwhile.
    void fuoriDalThreadGui() {
        QTemporaryDir dir;
        const QString cur = dir.filePath("lumetto");
        Pacchi::scrivi(cur, Pacchi::cartella(Installazione::id(), "1.0"));
        FakeServer fake;
        fake.setDefault("GET", "/app/v.zip", {200, "not a zip", "application/zip"});
        Aggiorna a(ambiente(fake.base(), cur));
        QSemaphore iniziato, continua;
        QThread *dove = nullptr;
        a.setSonda([&] {
            dove = QThread::currentThread();
            iniziato.release();
            continua.tryAcquire(1, attesa); // on the GUI thread this would stall it, and fail below
        });
        bool fatto = false;
        segna(a.installa({"2.0", fake.base() + "/app/v.zip", {}, chiavi.firma("not a zip")}), &fatto);
        QTRY_VERIFY_WITH_TIMEOUT(iniziato.available() == 1, attesa);
        bool gestito = false;
        QMetaObject::invokeMethod(
            this, [&] { gestito = true; }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(gestito, attesa);
        QVERIFY(dove != thread());
        QVERIFY(!fatto);
        continua.release();
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        QCOMPARE(a.avviso()->messaggio(), L::updBroken());
        a.avviso()->rispondi(0);
        QTRY_VERIFY_WITH_TIMEOUT(fatto, attesa);
    }

    // An asked check while a periodic one fetches joins it and makes it report; a periodic check while
    // an offer is open shows no second one. The feed is fetched once each time.
    void unaAllaVolta() {
        Defaults::shared().set("aggiorna-salta", "2.0");
        FakeServer fake;
        fake.queue("GET", "/app/versione.json", {200, feed("2.0", "/app/v.zip"), "application/json", 2000});
        fake.setDefault("GET", "/app/versione.json", {200, feed("2.0", "/app/v.zip")});
        Aggiorna a(ambiente(fake.base()));
        bool periodica = false, chiesta = false;
        segna(a.controlla(false), &periodica);
        QVERIFY(fake.waitFor("/app/versione.json", 1));
        segna(a.controlla(true), &chiesta);
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa); // offered although skipped: asked now
        QCOMPARE(a.avviso()->messaggio(), L::updAvailable().arg("2.0"));
        QVERIFY(!periodica && !chiesta);
        a.avviso()->rispondi(1);
        QTRY_VERIFY_WITH_TIMEOUT(periodica && chiesta, attesa);
        QCOMPARE(fake.count("/app/versione.json"), 1);

        periodica = chiesta = false;
        segna(a.controlla(true), &chiesta);
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        QSignalSpy alerts(a.avviso(), &Avviso::changed), davanti(a.avviso(), &Avviso::richiamato);
        segna(a.controlla(false), &periodica);
        QCOMPARE(davanti.count(), 0);
        bool ancora = false;
        segna(a.controlla(true), &ancora); // asked again: the waiting offer comes to the front
        QCOMPARE(davanti.count(), 1);
        QTest::qWait(200);
        QVERIFY(!periodica && !ancora);
        a.avviso()->rispondi(1);
        QTRY_VERIFY_WITH_TIMEOUT(periodica && chiesta && ancora, attesa);
        QCOMPARE(alerts.count(), 1); // the one answer: no further alert
        QCOMPARE(fake.count("/app/versione.json"), 2);
    }

    // The loop on a test clock: the next check waits 6 hours from the end of the previous one (its
    // alert included), and starting twice starts one loop.
    void avvia() {
        FakeServer fake;
        fake.setDefault("GET", "/app/versione.json", {200, feed("2.0", "/app/v.zip")});
        QList<std::chrono::milliseconds> pause;
        Orologio orologio; // outlives the loop's object, whose loop then ends at its next wake
        Aggiorna a(ambiente(fake.base()));
        a.setPausa(
            [&pause, &orologio](std::chrono::milliseconds d) { return aspetta(&pause, &orologio, d); });
        a.avvia();
        a.avvia();
        QVERIFY(a.avviato());
        for (int giro = 1; giro <= 2; ++giro) {
            QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
            QCOMPARE(fake.count("/app/versione.json"), giro);
            QCOMPARE(pause.size(), giro - 1); // no pause while the alert is open
            a.avviso()->rispondi(1);
            QTRY_COMPARE_WITH_TIMEOUT(pause.size(), giro, attesa);
            QCOMPARE(pause.last(), std::chrono::milliseconds(6h));
            QTest::qWait(100);
            QCOMPARE(fake.count("/app/versione.json"), giro);
            emit orologio.scatta();
        }
        QTRY_VERIFY_WITH_TIMEOUT(a.avviso()->aperto(), attesa);
        QCOMPARE(fake.count("/app/versione.json"), 3);
        a.avviso()->rispondi(1);
        QTRY_COMPARE_WITH_TIMEOUT(pause.size(), 3, attesa);
    }

    // The swap, whole or cut short as a kill would cut it (after the exchange, before the old folder is
    // removed; between the two renames of the fall-back), and then a launch: the install folder holds a
    // complete install, and nothing is left beside it.
    void scambio_data() {
        QTest::addColumn<bool>("dueNomi");
        QTest::addColumn<bool>("taglia");
        QTest::newRow("exchange") << false << false;
        QTest::newRow("exchange, cut") << false << true;
        QTest::newRow("two renames") << true << false;
        QTest::newRow("two renames, cut between them") << true << true;
    }
    void scambio() {
        QFETCH(bool, dueNomi);
        QFETCH(bool, taglia);
        QTemporaryDir dir;
        const QString sopra = dir.filePath("a 'q' \"d\" $x `y`");
        const QString cur = sopra + "/lumetto", nuova = sopra + "/.lumetto-nuova-x";
        installa(cur, "1.0");
        installa(nuova, "2.0");
        const auto nuovo = Pacchi::impronta(nuova);
        Installazione::Scambio come;
        come.dueNomi = dueNomi;
        if (taglia) come.traIPassi = [] { return false; };
        const bool fatto = Installazione::scambia(cur, nuova, come);
        if (!taglia) QVERIFY(fatto);
        if (taglia && dueNomi) QVERIFY(!QFileInfo::exists(cur)); // no install folder: the fault to recover
        if (taglia) QCOMPARE(ripristinaColProgramma(cur), 0);
        QVERIFY(Installazione::completa(cur));
        QCOMPARE(Pacchi::impronta(cur), nuovo);
        QCOMPARE(accanto(sopra), QStringList{"lumetto"});
    }

    // What a launch does with what it finds, through the function and through the program: the install
    // folder complete, or put back from the complete one of CUR.nuova (first) and CUR.vecchia, and the
    // rest removed. A folder at the install path that is not an install is left alone.
    void ripristino_data() {
        QTest::addColumn<QString>("cur");
        QTest::addColumn<QString>("nuova");
        QTest::addColumn<QString>("vecchia");
        QTest::addColumn<QString>("esito");
        QTest::newRow("nothing left") << "1.0"
                                      << ""
                                      << ""
                                      << "1.0";
        QTest::newRow("the old folder after the exchange") << "2.0"
                                                           << "1.0"
                                                           << ""
                                                           << "2.0";
        QTest::newRow("a stale .vecchia") << "1.0"
                                          << ""
                                          << "0.5"
                                          << "1.0";
        QTest::newRow("cut between the renames") << ""
                                                 << "2.0"
                                                 << "1.0"
                                                 << "2.0";
        QTest::newRow("the new folder broken") << ""
                                               << "rotta"
                                               << "1.0"
                                               << "1.0";
        QTest::newRow("only the old folder") << ""
                                             << ""
                                             << "1.0"
                                             << "1.0";
        QTest::newRow("not an install in place") << "rotta"
                                                 << "2.0"
                                                 << ""
                                                 << "";
    }
    void ripristino() {
        QFETCH(QString, cur);
        QFETCH(QString, nuova);
        QFETCH(QString, vecchia);
        QFETCH(QString, esito);
        for (const bool programma : {false, true}) {
            QTemporaryDir dir;
            const QString sopra = dir.filePath("a 'q' $x"), c = sopra + "/lumetto";
            QVERIFY(QDir().mkpath(sopra));
            for (const auto &[dove, versione] :
                 {std::pair{c, cur}, std::pair{c + ".nuova", nuova}, std::pair{c + ".vecchia", vecchia}})
                if (!versione.isEmpty()) installa(dove, versione);
            const auto prima = Pacchi::impronta(sopra);
            const bool fatto = programma ? ripristinaColProgramma(c) == 0 : Installazione::ripristina(c);
            QCOMPARE(fatto, !esito.isEmpty());
            if (esito.isEmpty()) {
                QCOMPARE(Pacchi::impronta(sopra), prima);
                continue;
            }
            QVERIFY(Installazione::completa(c));
            QCOMPARE(versioneIn(c), esito);
            QCOMPARE(accanto(sopra), QStringList{"lumetto"});
        }
    }

    // The program started from the folder a cut swap left (no install folder) puts the install folder
    // back and runs the program there, with its arguments.
    void avvioDallaCopiaRimasta() {
        QTemporaryDir dir;
        const QString sopra = dir.filePath("a 'q' $x"), cur = sopra + "/lumetto";
        installa(cur + ".vecchia", "1.0");
        QFile::remove(cur + ".vecchia/bin/lumetto");
        QVERIFY(QFile::copy(qEnvironmentVariable("LUMETTO_PROGRAMMA"), cur + ".vecchia/bin/lumetto"));
        auto nuova = Pacchi::cartella(Installazione::id(), "2.0");
        nuova[2].dati = "#!/bin/sh\nprintf '%s\\n' 2.0 \"$@\"\n";
        Pacchi::scrivi(cur + ".nuova", nuova);
        int rc = 0;
        const QString out = Pacchi::esegui(cur + ".vecchia/bin/lumetto", {"one arg", "--x"}, &rc);
        QCOMPARE(rc, 0);
        QCOMPARE(out, QString("2.0\none arg\n--x\n"));
        QCOMPARE(versioneIn(cur), QString("2.0"));
        QCOMPARE(accanto(sopra), QStringList{"lumetto"});
    }

    // The relaunch script on its own, in a folder whose path has spaces, quotes, $ and backticks: it
    // waits for the pid however long that takes (its sleep here returns at once and counts), has the
    // program swap, and starts the program in place with the arguments. Without the new folder the old
    // one stays and starts; when the swap is killed between its two renames, the program left in the
    // complete folder puts the install folder back.
    void script_data() {
        QTest::addColumn<bool>("vecchiaRimasta");
        QTest::addColumn<bool>("nuovaPresente");
        QTest::addColumn<bool>("taglia");
        QTest::addColumn<int>("giri");
        QTest::addColumn<QString>("parte");
        // The script used to give up after 600 rounds (2 minutes).
        QTest::newRow("swap, after a long wait") << false << true << false << 700 << "2.0";
        QTest::newRow("a stale .vecchia") << true << true << false << 3 << "2.0";
        QTest::newRow("no new folder") << false << false << false << 3 << "1.0";
        QTest::newRow("the swap killed between its renames") << false << true << true << 3 << "2.0";
    }
    void script() {
        QFETCH(bool, vecchiaRimasta);
        QFETCH(bool, nuovaPresente);
        QFETCH(bool, taglia);
        QFETCH(int, giri);
        QFETCH(QString, parte);
        QTemporaryDir dir;
        const QString sopra = dir.filePath("a 'q' \"d\" $x `y`");
        const QString cur = sopra + "/lumetto", nuova = sopra + "/.lumetto-nuova-x",
                      marca = dir.filePath("marca"), conta = dir.filePath("conta");
        // The program: asked to swap or recover, it hands that to the real one (after doing the first
        // two renames itself and dying, when LUMETTO_TAGLIA is set); else it writes what it was given.
        const auto programma = [&](const QString &v) {
            auto voci = Pacchi::cartella(Installazione::id(), v);
            voci[2].dati = "#!/bin/sh\n"
                           "if [ \"$1\" = --installa-aggiornamento ]; then\n"
                           "  if [ -n \"$LUMETTO_TAGLIA\" ] && [ $# = 3 ]; then\n"
                           "    mv -T -- \"$3\" \"$2.nuova\"; mv -T -- \"$2\" \"$2.vecchia\"; kill -9 $$\n"
                           "  fi\n"
                           "  exec \"$LUMETTO_PROGRAMMA\" \"$@\"\n"
                           "fi\n"
                           "printf '%s\\n' " +
                           v.toUtf8() + " \"$@\" > \"$LUMETTO_MARCA\"\n";
            return voci;
        };
        Pacchi::scrivi(cur, programma("1.0"));
        if (nuovaPresente) Pacchi::scrivi(nuova, programma("2.0"));
        if (vecchiaRimasta) Pacchi::scrivi(cur + ".vecchia", programma("0.5"));
        const auto vecchio = Pacchi::impronta(cur);
        Pacchi::scrivi(dir.filePath("bin"),
                       {{"sleep", "#!/bin/sh\necho >> \"$LUMETTO_CONTA\"\n", S_IFREG | 0755}});

        QProcess attende;
        attende.start("sleep", {"600"});
        QVERIFY(attende.waitForStarted());
        QProcess sh;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMETTO_MARCA", marca);
        env.insert("LUMETTO_CONTA", conta);
        env.insert("PATH", dir.filePath("bin") + ":" + env.value("PATH"));
        if (taglia) env.insert("LUMETTO_TAGLIA", "1");
        sh.setProcessEnvironment(env);
        sh.start("/bin/sh",
                 {"-c", Aggiorna::scriptRilancio(), "lumetto-aggiorna", QString::number(attende.processId()),
                  cur + "/bin/lumetto", cur, nuova, "one arg", "$(two) 'x'"});
        QVERIFY(sh.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(conta).size() >= giri || sh.state() == QProcess::NotRunning,
                                 120000);
        QCOMPARE(sh.state(), QProcess::Running); // still waiting for the pid
        QVERIFY(!QFile::exists(marca));
        QCOMPARE(Pacchi::impronta(cur), vecchio);
        QCOMPARE(QFileInfo::exists(nuova), nuovaPresente);
        attende.kill();
        attende.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(sh.state() == QProcess::NotRunning, attesa);
        QFile f(marca);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), parte + "\none arg\n$(two) 'x'\n");
        QCOMPARE(versioneIn(cur), parte);
        QCOMPARE(accanto(sopra), QStringList{"lumetto"});
        if (parte == "1.0") QCOMPARE(Pacchi::impronta(cur), vecchio);
    }
};

QTEST_GUILESS_MAIN(TstAggiorna)
#include "tst_aggiorna.moc"
