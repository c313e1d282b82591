// Sending attachments: each body at /api/send, each echo, each notice, and the compose text kept.
#include "Allegati/Allegati.h"
#include "Chat/Chat.h"
#include "ChatView/ChatScreen.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "FakeServer.h"
#include "Fixtures.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using fixture::Members;

// Sends files through Allegati::manda, and through ChatScreen's drop, to a fake server, then
// checks the JSON posted, the echo in the chat and the notice a refused file gives. The _data
// functions write their files into the shared temporary directory and name them in rows, and the
// matching tests pass those names to send() or refuse(). Both helpers build a fresh server and
// chat on each call, so request counts, rows and items start from nothing. Texts, sizes and
// notices are compared with values worked out by hand in the rows.
class TstAllegati : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    // What one send produced, held as copies that stay valid after the server and the chat are
    // gone. The default value, with an empty body and a count of 0, stands for a send that never
    // reached the server.
    struct Sent {
        QJsonObject body;
        Item echo;
        int svuotato = 0;
    };

    // Sends the file through a fresh session; the body the server got, the echo and the calls of svuota.
    Sent send(const QString &name, const QString &text) {
        // Declared before the chat, so the chat is destroyed first and does not outlive its
        // server.
        FakeServer server;
        server.setDefault("POST", "/api/send", {200, R"({"left": 5})"});
        Chat chat(server.base());
        int svuotato = 0;
        Allegati::manda(chat, QUrl::fromLocalFile(path(name)), text, [&svuotato] { ++svuotato; });
        // The file is read after manda returns, so the post has to be waited for. On a timeout the
        // empty Sent makes the caller's check of svuotato fail, as 0 is not 1.
        if (!server.waitFor("/api/send", 1, 15000)) return {};
        const QJsonObject body = QJsonDocument::fromJson(server.requests("/api/send").first().body).object();
        const QList<Item> items = chat.items();
        return {body, items.isEmpty() ? Item{} : items.last(), svuotato};
    }

    // The notice a refused file gives, with nothing posted and the compose text untouched.
    QString refuse(const QString &name) {
        FakeServer server;
        server.setDefault("POST", "/api/send", {200, "{}"});
        Chat chat(server.base());
        int svuotato = 0;
        Allegati::manda(chat, QUrl::fromLocalFile(path(name)), QStringLiteral("kept"),
                        [&svuotato] { ++svuotato; });
        // Waits for a row of either sort, a notice or a message; the check below tells them apart.
        // The texts in brackets are returned in place of a notice, so the failed comparison prints
        // which way it went.
        if (!QTest::qWaitFor([&] { return !chat.rows().isEmpty(); }, 15000))
            return QStringLiteral("(nothing)");
        // A notice counts in rows() but not in items(), so one row and no items means a notice
        // alone. This must come before asNotice() is dereferenced below.
        if (svuotato != 0 || chat.rows().size() != 1 || !chat.items().isEmpty() ||
            server.count("/api/send") != 0)
            return QStringLiteral("(sent)");
        return chat.rows().first().asNotice()->text;
    }

private slots:
    // Runs before the _data functions, so the language is already set when refusals_data takes its
    // texts from L and when refuse() gets the notice to compare.
    void initTestCase() { Defaults::shared().set("lingua", "en"); }

    void documents_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("text"); // what goes in the "doc"'s text
        QTest::addColumn<bool>("cut");

        // One character over the limit: the first 12000 are sent and "cut" is true. The next row
        // sits exactly on the limit and must not be marked as cut.
        QVERIFY(fixture::write(path("long.txt"), QByteArray(12001, 'x')));
        QTest::newRow("12001 characters") << "long.txt"
                                          << "TXT" << 0 << QString(12000, u'x') << true;
        QVERIFY(fixture::write(path("exact.md"), QByteArray(12000, 'y')));
        QTest::newRow("exactly 12000") << "exact.md"
                                       << "MD" << 0 << QString(12000, u'y') << false;
        // One flag is two code points, 4 UTF-16 units, yet counts as one character. 12000 flags
        // are 48000 units; a limit counted in units would keep only 3000 flags.
        const QString flag = QStringLiteral("🇮🇹");
        QVERIFY(fixture::write(path("flags.txt"), flag.repeated(12001).toUtf8()));
        QTest::newRow("characters as the user sees them") << "flags.txt"
                                                          << "TXT" << 0 << flag.repeated(12000) << true;
        // 96 letters and ".txt" make 100 characters. The test expects the first 80, so the name
        // sent has lost its extension while the kind is still TXT.
        const QString longName = QString(96, u'n') + QStringLiteral(".txt");
        QVERIFY(fixture::write(path(longName), "named"));
        QTest::newRow("100-character name") << longName << "TXT" << 0 << "named" << false;
        QVERIFY(fixture::write(path("Makefile"), "all:\n\techo hi\n"));
        QTest::newRow("no extension") << "Makefile"
                                      << "TXT" << 0 << "all:\n\techo hi" << false;
        // The third page is only a picture: it counts in the 3 pages but adds no text, and no
        // blank line is left at the end.
        QVERIFY(fixture::pdf(path("notes.pdf"), {"Page one", "Page two", ""}));
        QTest::newRow("pdf") << "notes.pdf"
                             << "PDF" << 3 << "Page one\n\nPage two" << false;
        // Slide 2 is stored first, so the expected text needs the slides sorted by number.
        QVERIFY(fixture::zip(path("deck.pptx"), Members{{"ppt/slides/slide2.xml", fixture::slideXml("B")},
                                                        {"ppt/slides/slide1.xml", fixture::slideXml("A")}}));
        QTest::newRow("pptx") << "deck.pptx"
                              << "PPTX" << 2 << "[slide 1]\nA\n\n[slide 2]\nB" << false;
        // Entities are decoded once: "&amp;lt;" becomes "&lt;". Decoding the result again would
        // give "<".
        QVERIFY(fixture::zip(
            path("essay.docx"),
            Members{{"word/document.xml", fixture::docxXml("<w:p><w:t>a &amp;lt; b</w:t></w:p>")}}));
        QTest::newRow("docx") << "essay.docx"
                              << "DOCX" << 0 << "a &lt; b" << false;
    }
    void documents() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(int, pages);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        const Sent sent = send(name, QStringLiteral("  look at this \n"));
        QCOMPARE(sent.svuotato, 1);
        QCOMPARE(sent.body["text"].toString(), "look at this");
        QVERIFY(!sent.body.contains("image"));
        const QJsonObject doc = sent.body["doc"].toObject();
        const QString shownName = name.left(80);
        QCOMPARE(doc["name"].toString(), shownName);
        QCOMPARE(doc["kind"].toString(), kind);
        // The defaults here and for "cut" are values that cannot match, so a missing key fails.
        // With a plain toInt() a missing "pages" would read as 0, which many rows expect.
        QCOMPARE(doc["pages"].toInt(-1), pages);
        QCOMPARE(doc["text"].toString(), text);
        QCOMPARE(doc["cut"].toBool(!cut), cut);
        // Exactly the five keys checked above; an extra one fails.
        QCOMPARE(doc.size(), 5);
        // The echo: the typed text and the document's summary, as the bubble's chip shows it.
        QCOMPARE(sent.echo.ev.text, "look at this");
        QVERIFY(sent.echo.doc);
        QCOMPARE(sent.echo.doc->name, shownName);
        QCOMPARE(sent.echo.doc->kind, kind);
        QCOMPARE(sent.echo.doc->pages, pages);
    }

    void pictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("sent");
        // The longer side is brought down to 1024: 3000 × 1024 / 4000 = 768. The pictures below
        // are already smaller and keep their size.
        QTest::newRow("photo") << "photo.jpg" << QSize(4000, 3000) << QSize(1024, 768);
        QTest::newRow("small") << "small.png" << QSize(640, 480) << QSize(640, 480);
        QTest::newRow("transparent") << "clear.png" << QSize(300, 200) << QSize(300, 200);
    }
    void pictures() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QSize, sent);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(name == u"clear.png" ? QColor(Qt::transparent) : QColor(Qt::darkGreen));
        QVERIFY(image.save(path(name)));
        const Sent s = send(name, QString());
        QCOMPARE(s.svuotato, 1);
        // The default tells a missing key from an empty string.
        QCOMPARE(s.body["text"].toString("(missing)"), ""); // an empty compose field posts ""
        QVERIFY(!s.body.contains("doc"));
        const QString url = s.body["image"].toString();
        QVERIFY(url.startsWith("data:image/jpeg;base64,"));
        // The prefix checked above is 23 characters long; the base64 data starts right after it.
        const QImage back = QImage::fromData(QByteArray::fromBase64(url.mid(23).toLatin1()), "JPEG");
        QCOMPARE(back.size(), sent);
        // JPEG loses some detail, so the colour is checked within limits. Dark green has green 128
        // and red 0; the transparent picture must come out almost white, not black.
        const QColor middle = back.pixelColor(back.width() / 2, back.height() / 2);
        if (name == u"clear.png")
            QVERIFY2(middle.lightness() > 245, qPrintable(middle.name()));
        else
            QVERIFY2(middle.green() > 80 && middle.red() < 40, qPrintable(middle.name()));
        QCOMPARE(s.echo.image, url);
    }

    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notice");
        QVERIFY(fixture::write(path("empty.txt"), "  \n"));
        QTest::newRow("empty text") << "empty.txt" << L::fileNoText();
        QVERIFY(fixture::pdf(path("scan.pdf"), {""}));
        QTest::newRow("scanned pdf") << "scan.pdf" << L::pdfNoText();
        // The zip opens but has no word/document.xml, so the notice is the one for missing text,
        // not the one for a file that cannot be read.
        QVERIFY(fixture::zip(path("nothing.docx"), Members{{"word/styles.xml", "<w:p>x</w:p>"}}));
        QTest::newRow("docx without text") << "nothing.docx" << L::fileNoText();
        // In UTF-8 the byte E8 starts a three-byte character, and here nothing follows it.
        QVERIFY(fixture::write(path("old.txt"), "caff\xe8"));
        QTest::newRow("not UTF-8") << "old.txt" << L::canRead();
        QVERIFY(fixture::write(path("broken.jpg"), QByteArray("\xff\xd8\xff\xe0", 4)));
        QTest::newRow("picture that does not decode") << "broken.jpg" << L::canRead();
        // No file is written for this row.
        QTest::newRow("missing") << "gone.txt" << L::canRead();
    }
    void refusals() {
        QFETCH(QString, name);
        QFETCH(QString, notice);
        QCOMPARE(refuse(name), notice);
    }

    // Reading happens away from the GUI thread: manda returns while the file is still being read (here
    // a pipe whose writer waits for that).
    void readsOffTheGuiThread() {
        const QString fifo = path(QStringLiteral("slow.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        std::atomic<bool> returned{false}, wroteAfterReturn{false};
        std::thread writer([&] {
            // Waits at most 200 × 50 ms = 10 s. Opening a pipe to read blocks until a writer opens
            // it, so a manda that read on this thread would be held until the wait ran out, and
            // the flag below would be false.
            for (int i = 0; i < 200 && !returned; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            wroteAfterReturn = returned.load();
            QFile f(fifo);
            if (f.open(QIODevice::WriteOnly)) f.write("slow text");
        });
        FakeServer server;
        server.setDefault("POST", "/api/send", {200, "{}"});
        Chat chat(server.base());
        Allegati::manda(chat, QUrl::fromLocalFile(fifo), QString(), [] {});
        returned = true;
        // Kept in a variable and checked after the join: QVERIFY returns from the function when it
        // fails, and destroying a thread not yet joined ends the program.
        const bool sent = server.waitFor("/api/send", 1, 15000);
        writer.join();
        QVERIFY(wroteAfterReturn);
        QVERIFY(sent);
        QCOMPARE(QJsonDocument::fromJson(server.requests("/api/send").first().body)["doc"]["text"].toString(),
                 "slow text");
    }

    // The field is emptied only if it still holds the text that went with the file.
    void composeTextTypedMeanwhileStays() {
        FakeServer server;
        server.setDefault("POST", "/api/send", {200, "{}"});
        Chat chat(server.base());
        ChatScreen screen(chat);
        QVERIFY(fixture::write(path("a.txt"), "attached"));
        screen.setText(QStringLiteral("first"));
        QVERIFY(screen.drop({QUrl::fromLocalFile(path("a.txt"))}));
        // Changed right after the drop: the post must still carry "first", and the field must keep
        // the longer text.
        screen.setText(QStringLiteral("first and more"));
        QVERIFY(server.waitFor("/api/send", 1, 15000));
        QCOMPARE(QJsonDocument::fromJson(server.requests("/api/send").first().body)["text"].toString(),
                 "first");
        QCOMPARE(screen.text(), "first and more");

        screen.setText(QStringLiteral("second"));
        QVERIFY(screen.drop({QUrl::fromLocalFile(path("a.txt"))}));
        // The same server has already counted the first post, so the second one makes 2. This time
        // the field was not touched after the drop and is emptied.
        QVERIFY(server.waitFor("/api/send", 2, 15000));
        QCOMPARE(screen.text(), "");
    }
};

QTEST_MAIN(TstAllegati)
#include "tst_allegati.moc"
