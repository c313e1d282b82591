// Saving a file a message offers: the server's documents are downloaded, other names written from the
// text; clashes get " 2", " 3" before the extension from the chosen name; a missing Downloads folder is
// made; only documents and text open, anything else is saved and its folder shown.
#include "Chat/Chat.h"
#include "ChatView/ApriFile.h"
#include "FakeServer.h"
#include "TestSupport.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

// Drives the shared ApriFile against real files in a temporary directory. Each test builds an item
// with offered(), waits for apri() to finish, then compares the returned path, the bytes on disk
// and the URLs handed to the opener. Since the ApriFile instance outlives a single test, init()
// has to point it at this run's folder and recording opener before anything is saved.
class TstApriFile : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString downloads;
    // URLs in the order the opener received them; cleared before every test function and data row,
    // so sizes count from zero.
    QList<QUrl> opened;

    // The name is set after parsing; `at` also picks the download address, so 77 is fetched from
    // /api/file/77.
    static Item offered(qint64 at, const QString &name, const QString &text = QStringLiteral("body text")) {
        Item item = *Item::read(TestSupport::item(at, "ai", text, "file"));
        item.ev.name = name;
        return item;
    }
    // A file that cannot be opened reads as empty, so comparing it with expected text fails the
    // test.
    static QByteArray read(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init() {
        // Only the path is composed here; the directory does not exist until a save makes it.
        downloads = root.filePath(QString::number(QDateTime::currentMSecsSinceEpoch()) + "/Downloads");
        opened.clear();
        ApriFile::shared().setFolder(downloads);
        // Recording the URL keeps the tests from launching desktop applications.
        ApriFile::shared().setOpener([this](const QUrl &url) { opened.append(url); });
    }

    void serverDocumentIsDownloaded() {
        FakeServer server;
        server.setDefault("GET", "/api/file/77", {200, "%PDF-1.4 bytes", "application/pdf"});
        Chat chat(server.base());
        const auto path = QCoro::waitFor(ApriFile::shared().apri(chat, offered(77, "report.PDF")));
        // QVERIFY returns on failure, so the dereferences below run only with a value.
        QVERIFY(path);
        QCOMPARE(*path, QDir(downloads).filePath("report.PDF")); // the folder was made
        QCOMPARE(read(*path), "%PDF-1.4 bytes");
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(*path)});
        QCOMPARE(server.count("/api/file/77"), 1);

        // A failed download saves and opens nothing.
        QVERIFY(!QCoro::waitFor(ApriFile::shared().apri(chat, offered(78, "missing.pdf"))));
        // Still the one URL from the first download, as the list is not cleared within a test.
        QCOMPARE(opened.size(), 1);
    }

    void textIsWrittenAndClashesCount() {
        // No server is started, so the content must come from the item's text.
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        const auto first = QCoro::waitFor(ApriFile::shared().apri(chat, offered(1, "notes.md", "# hi")));
        const auto second = QCoro::waitFor(ApriFile::shared().apri(chat, offered(1, "notes.md", "# again")));
        QCOMPARE(QFileInfo(*first).fileName(), "notes.md");
        QCOMPARE(QFileInfo(*second).fileName(), "notes 2.md");
        QCOMPARE(read(*first), "# hi"); // never written over
        QCOMPARE(read(*second), "# again");
        QCOMPARE(opened.size(), 2);
    }

    void hiddenAndEmptyNamesBecomeLumetto() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        const auto hidden = QCoro::waitFor(ApriFile::shared().apri(chat, offered(1, "../x/.hidden")));
        const auto empty = QCoro::waitFor(ApriFile::shared().apri(chat, offered(1, "")));
        // The directories and the dot name are both dropped; the second save then clashes and,
        // having no extension, gets its number at the end.
        QCOMPARE(*hidden, QDir(downloads).filePath("Lumetto"));
        QCOMPARE(*empty, QDir(downloads).filePath("Lumetto 2"));
        QVERIFY(!QFile::exists(root.filePath("x")));
    }

    // Launchers and scripts are saved, and their folder is shown instead of running them.
    void onlyDocumentsOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("desktop") << "app.desktop" << false;
        QTest::newRow("shell") << "run.sh" << false;
        QTest::newRow("html") << "page.html" << false;
        QTest::newRow("no extension") << "README" << false;
        // Upper case checks that the extension is matched regardless of case.
        QTest::newRow("markdown") << "a.MD" << true;
        QTest::newRow("source") << "main.cpp" << true;
        QTest::newRow("csv") << "t.csv" << true;
    }
    void onlyDocumentsOpen() {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        const auto path = QCoro::waitFor(ApriFile::shared().apri(chat, offered(1, name, "echo hi")));
        QVERIFY(path && QFile::exists(*path));
        // One call in either case: run.sh passes the folder, main.cpp the file itself.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), QUrl::fromLocalFile(opens ? *path : QFileInfo(*path).absolutePath()));
    }
};

// Provides the event loop QCoro::waitFor needs without requiring a display.
QTEST_GUILESS_MAIN(TstApriFile)
#include "tst_apri_file.moc"
