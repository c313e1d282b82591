// The icon set: finding icon names in markup, and loading icons from the cache folder, the stand-in and
// a scripted server (requests counted) into the process's icon cache.
#include "FakeServer.h"
#include "Schizzo/Icone.h"
#include "StandinFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString heart = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                                     "<path d=\"M12 21 3 12a5 5 0 0 1 9-7 5 5 0 0 1 9 7z\"/></svg>\n");

QString iconPath(const QString &name) {
    return QLatin1String(Icone::percorso) + name + QStringLiteral(".svg");
}
QString iconFile(const QString &name) { return Icone::dir() + u'/' + name + QStringLiteral(".svg"); }

QByteArray read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(Icone::dir());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool load(const QSet<QString> &names) {
    const QFuture<void> future = Icone::carica(names);
    return QTest::qWaitFor([&] { return future.isFinished(); }, 30000);
}

bool available(const QString &name) {
    const auto entry = Icone::cache(name);
    return entry && *entry;
}

} // namespace

class TstIcone : public QObject {
    Q_OBJECT

private slots:
    void nomi_data() {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("double quotes, lower-cased") << "<icona nome=\"Cuore\"/>" << QStringList{"cuore"};
        QTest::newRow("single quotes") << "<icona nome='cuore' size='40'/>" << QStringList{"cuore"};
        QTest::newRow("twice gives one")
            << "<icona nome=\"sole\"/><icona nome=\"sole\"/>" << QStringList{"sole"};
        QTest::newRow("after other attributes")
            << "<icona x=\"1\" class=\"rosso\" nome=\"book-open\"/>" << QStringList{"book-open"};
        QTest::newRow("several") << "<g><icona nome=\"a\"/></g><icona nome=\"b\"/>" << QStringList{"a", "b"};
        QTest::newRow("not an icona element") << "<icone nome=\"x\"/><iconax nome=\"y\"/>" << QStringList{};
        QTest::newRow("attribute name is case-sensitive") << "<icona NOME=\"x\"/>" << QStringList{};
        QTest::newRow("not a prefix of another attribute") << "<icona cognome=\"x\"/>" << QStringList{};
        QTest::newRow("word characters of any script") << "<icona nome=\"Città\"/>" << QStringList{"città"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void nomi() {
        QFETCH(QString, markup);
        QFETCH(QStringList, names);
        QCOMPARE(Icone::nomi(markup), QSet<QString>(names.begin(), names.end()));
    }

    void addressUnderTheOrigin() {
        qputenv("LUMETTO_ICONE", "http://127.0.0.1:1");
        QCOMPARE(Icone::indirizzo("heart"),
                 QUrl("http://127.0.0.1:1/npm/lucide-static@0.460.0/icons/heart.svg"));
        qunsetenv("LUMETTO_ICONE");
        QCOMPARE(Icone::indirizzo("heart").toString(),
                 QStringLiteral("https://cdn.jsdelivr.net/npm/lucide-static@0.460.0/icons/heart.svg"));
    }

    // Three icons from the stand-in, written to the cache folder byte for byte and parsed.
    void loadsFromTheStandin() {
        Standin standin;
        QVERIFY(standin.start());
        qputenv("LUMETTO_ICONE", standin.base().toUtf8());
        QVERIFY(load({"heart", "star", "sun"}));
        for (const QString name : {"heart", "star", "sun"}) {
            QVERIFY2(available(name), qPrintable(name));
            const QByteArray vendored = read(qEnvironmentVariable("LUMETTO_SOURCE_DIR") +
                                             QStringLiteral("/standin/icons/") + name + ".svg");
            QVERIFY(!vendored.isEmpty());
            QCOMPARE(read(iconFile(name)), vendored);
        }
        // The outer svg element is dropped; the drawing elements are the children.
        QCOMPARE((*Icone::cache("sun"))->figli.front()->nome, QStringLiteral("circle"));
        // A name the stand-in does not have is unavailable.
        QVERIFY(load({"no-such-icon"}));
        QVERIFY(Icone::cache("no-such-icon") && !*Icone::cache("no-such-icon"));
        QVERIFY(!QFile::exists(iconFile("no-such-icon")));
    }

    // All of a call's downloads are in flight at once: the server holds every answer, yet all three
    // requests arrive.
    void loadsConcurrently() {
        std::optional<QFuture<void>> future;
        {
            FakeServer fake;
            for (const QString name : {"lento-a", "lento-b", "lento-c"})
                fake.queue("GET", iconPath(name), {200, heart.toUtf8(), "image/svg+xml", 60000});
            qputenv("LUMETTO_ICONE", fake.base().toUtf8());
            future = Icone::carica({"lento-a", "lento-b", "lento-c"});
            for (const QString name : {"lento-a", "lento-b", "lento-c"})
                QVERIFY2(fake.waitFor(iconPath(name), 1, 20000), qPrintable(name));
            QVERIFY(!future->isFinished());
        } // the server goes away with the answers unsent
        QVERIFY(QTest::qWaitFor([&] { return future->isFinished(); }, 30000));
        QVERIFY(Icone::cache("lento-a") && Icone::cache("lento-b") && Icone::cache("lento-c"));
    }

    void unavailableIsNotRetried() {
        FakeServer fake;
        fake.queue("GET", iconPath("assente"), {404, "{}"});
        qputenv("LUMETTO_ICONE", fake.base().toUtf8());
        QVERIFY(load({"assente"}));
        QCOMPARE(fake.count(iconPath("assente")), 1);
        QVERIFY(Icone::cache("assente") && !*Icone::cache("assente"));
        fake.setDefault("GET", iconPath("assente"), {200, heart.toUtf8(), "image/svg+xml"});
        QVERIFY(load({"assente"}));
        QCOMPARE(fake.count(iconPath("assente")), 1);
        QVERIFY(!available("assente"));
    }

    // A file in the folder is trusted, icon or not, and nothing is fetched for it; a file that is not
    // UTF-8 cannot be read as text and is fetched again.
    void filesAreTrusted() {
        FakeServer fake;
        qputenv("LUMETTO_ICONE", fake.base().toUtf8());
        write(iconFile("dal-file"), heart.toUtf8());
        write(iconFile("non-icona"), "hello");
        write(iconFile("rotto"), "<svg>\xff\xfe</svg>");
        fake.queue("GET", iconPath("rotto"), {200, heart.toUtf8(), "image/svg+xml"});
        QVERIFY(load({"dal-file", "non-icona", "rotto"}));
        QCOMPARE(fake.count(iconPath("dal-file")), 0);
        QCOMPARE(fake.count(iconPath("non-icona")), 0);
        QVERIFY(available("dal-file"));
        QVERIFY(Icone::cache("non-icona") && !*Icone::cache("non-icona"));
        QCOMPARE(read(iconFile("non-icona")), QByteArray("hello"));
        QCOMPARE(fake.count(iconPath("rotto")), 1);
        QVERIFY(available("rotto"));
        QCOMPARE(read(iconFile("rotto")), heart.toUtf8());
    }

    void invalidNamesAreSkipped() {
        FakeServer fake;
        fake.setDefault("GET", iconPath("x"), {200, heart.toUtf8(), "image/svg+xml"});
        qputenv("LUMETTO_ICONE", fake.base().toUtf8());
        const QStringList names{"Cuore", "a_b", "città", "", "../x", "a b", "ok\n"};
        QVERIFY(load(QSet<QString>(names.begin(), names.end())));
        QCOMPARE(fake.requests().size(), 0);
        for (const QString &name : names)
            QVERIFY2(!Icone::cache(name), qPrintable(name));
    }

    // A 200 answer that holds no icon (a proxy's page) or is too large makes the icon unavailable for
    // this process but leaves no file, so a later launch asks again.
    void nonIconBodiesAreNotWritten() {
        FakeServer fake;
        fake.queue("GET", iconPath("pagina"),
                   {200, "<html><body>Sign in to the network</body></html>", "text/html"});
        fake.queue(
            "GET", iconPath("enorme"),
            {200, "<svg><path d=\"" + QByteArray(Icone::maxByte + 10, '1') + "\"/></svg>", "image/svg+xml"});
        fake.queue("GET", iconPath("buona"), {200, heart.toUtf8(), "image/svg+xml"});
        qputenv("LUMETTO_ICONE", fake.base().toUtf8());
        QVERIFY(load({"pagina", "enorme", "buona"}));
        for (const QString name : {"pagina", "enorme"}) {
            QVERIFY2(Icone::cache(name) && !*Icone::cache(name), qPrintable(name));
            QVERIFY2(!QFile::exists(iconFile(name)), qPrintable(name));
        }
        QVERIFY(available("buona"));
        QCOMPARE(read(iconFile("buona")), heart.toUtf8());
        // Written whole, through a temporary file that is gone.
        QCOMPARE(QDir(Icone::dir()).entryList({"*buona*"}, QDir::Files | QDir::Hidden),
                 QStringList{"buona.svg"});
    }

    void emptySetFinishesAtOnce() { QVERIFY(Icone::carica({}).isFinished()); }

    void cleanupTestCase() { qunsetenv("LUMETTO_ICONE"); }
};

QTEST_MAIN(TstIcone)
#include "tst_icone.moc"
