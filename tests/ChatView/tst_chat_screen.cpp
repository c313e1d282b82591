// What the chat screen decides: the quota state of every compose control and the remaining line, the
// one send path, the draft a failed send gives back, the banners, and the mascot while the user types.
#include "Buddy/Buddy.h"
#include "Chat/Chat.h"
#include "ChatView/ChatScreen.h"
#include "ChatView/Who.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "FakeServer.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

class TstChatScreen : public QObject {
    Q_OBJECT

    // A session that has been told how many messages are left (nothing: never told).
    static void setLeft(Chat &chat, std::optional<int> left) {
        if (left)
            chat.applyLine(
                "data: {\"t\": \"notice\", \"text\": \"n\", \"left\": " + QByteArray::number(*left) + "}");
    }

    // The mascot calls queued since the test began (the page never loads here).
    qsizetype before = 0;
    QStringList queued() const { return Buddy::shared().coda().mid(before); }

private slots:
    void init() {
        Defaults::shared().set("lingua", "en");
        before = Buddy::shared().coda().size();
    }

    void remainingLine_data() {
        QTest::addColumn<std::optional<int>>("left");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("exhausted");
        QTest::newRow("unknown") << std::optional<int>() << false << "" << false;
        QTest::newRow("4") << std::optional<int>(4) << false << "" << false;
        QTest::newRow("3") << std::optional<int>(3) << true << "3 messages left today" << false;
        QTest::newRow("1") << std::optional<int>(1) << true << "1 message left today" << false;
        QTest::newRow("0") << std::optional<int>(0) << true << "No messages left today" << true;
        QTest::newRow("-2") << std::optional<int>(-2) << true << L::left(-2) << false;
    }
    void remainingLine() {
        QFETCH(std::optional<int>, left);
        QFETCH(bool, shown);
        QFETCH(QString, line);
        QFETCH(bool, exhausted);
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ChatScreen screen(chat);
        setLeft(chat, left);
        QCOMPARE(screen.leftShown(), shown);
        QCOMPARE(screen.leftLine(), line);
        QCOMPARE(screen.exhausted(), exhausted);
        QCOMPARE(screen.placeholder(), exhausted ? L::tomorrow() : L::message());
        QCOMPARE(screen.attachEnabled(), !exhausted);
    }

    // With no messages left nothing goes out: typed text, chips, the send button, attach and drops.
    // An unknown quota never blocks.
    void exhaustedQuotaBlocksEverything() {
        FakeServer server;
        server.setDefault("POST", "/api/send", {200, R"({"ok": true})"});
        Chat chat(server.base());
        ChatScreen screen(chat);
        QSignalSpy picker(&screen, &ChatScreen::scegli);
        QTemporaryDir dir;
        const QString note = dir.filePath(QStringLiteral("note.txt"));
        QFile f(note);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("some notes") > 0);
        f.close();
        setLeft(chat, 0);
        const qsizetype rows = chat.rows().size();

        QVERIFY(!screen.say(QStringLiteral("chip text")));
        screen.setText(QStringLiteral("typed"));
        screen.micOrSend();
        screen.submit();
        screen.attach();
        screen.scelto(QUrl::fromLocalFile(note));
        QVERIFY(!screen.drop({QUrl::fromLocalFile(note)}));
        QCOMPARE(picker.size(), 0);
        QTest::qWait(0);
        QCOMPARE(chat.rows().size(), rows); // no echo, no notice: nothing was sent

        Chat fresh(server.base());
        ChatScreen open(fresh);
        QVERIFY(open.say(QStringLiteral("  hello\n")));
        QVERIFY(server.waitFor("/api/send", 1));
        QCOMPARE(QJsonDocument::fromJson(server.requests("/api/send").first().body)["text"].toString(),
                 "hello");
        QSignalSpy openPicker(&open, &ChatScreen::scegli);
        open.attach();
        QCOMPARE(openPicker.size(), 1);
        // Only the first file of a drop goes.
        QVERIFY(open.drop(
            {QUrl::fromLocalFile(note), QUrl::fromLocalFile(QStringLiteral("/nonexistent/b.txt"))}));
        QVERIFY(server.waitFor("/api/send", 2));
        const QJsonObject doc =
            QJsonDocument::fromJson(server.requests("/api/send").at(1).body)["doc"].toObject();
        QCOMPARE(doc["name"].toString(), "note.txt");
        QVERIFY(!open.drop({}));
    }

    // Newlines count for the mic/send choice but not for sending: the button shows the arrow, sends
    // nothing and empties the field.
    void onlyNewlinesSendNothing() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ChatScreen screen(chat);
        QVERIFY(screen.micMode());
        QCOMPARE(screen.sendIcon(), "mic");
        screen.setText(QStringLiteral(" \t "));
        QVERIFY(screen.micMode());
        screen.setText(QStringLiteral("\n\n"));
        QVERIFY(!screen.micMode());
        QCOMPARE(screen.sendIcon(), "arrow.up");
        screen.micOrSend();
        QCOMPARE(chat.rows().size(), 0);
        QCOMPARE(screen.text(), QString());
    }

    // A failed send's text comes back only into an empty field, and the session's copy is cleared.
    void ripristino() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ChatScreen screen(chat);
        screen.setText(QStringLiteral("typed since"));
        chat.setRipristino(QStringLiteral("failed"));
        QCOMPARE(screen.text(), "typed since");
        QVERIFY(!chat.ripristino());
        screen.setText(QString());
        chat.setRipristino(QStringLiteral("failed"));
        QCOMPARE(screen.text(), "failed");
        QVERIFY(!chat.ripristino());
    }

    // The reply banner: the author, the preview cut to 140 characters on one line, and go deeper only
    // for a confirmed message of the main chat.
    void replyBanner() {
        FakeServer server;
        Chat chat(server.base());
        ChatScreen screen(chat);
        QVERIFY(!screen.replyShown());
        const QString longText = QString(150, u'a') + u'\n';
        chat.setReplyTo(*Item::read(item(7, "me", longText)));
        QVERIFY(screen.replyShown());
        QCOMPARE(screen.replyAuthor(), "You");
        QCOMPARE(screen.replyPreview(), QString(140, u'a'));
        QVERIFY(screen.replyDeeper());
        chat.setReplyTo(*Item::read(echo(8, "x")));
        QVERIFY(!screen.replyDeeper());
        chat.setReplyTo(*Item::read(item(9, "ai", "x\ny")));
        QCOMPARE(screen.replyAuthor(), "Lumetto");
        QCOMPARE(screen.replyPreview(), "x y");
        screen.closeReply();
        QVERIFY(!chat.replyTo());

        // Inside a deep dive: no go deeper; the banner of the deep dive needs its branch too.
        QVERIFY(openListening(chat, server, "{}", "42"));
        QVERIFY(!screen.deepShown()); // a selector without a branch
        chat.setReplyTo(*Item::read(item(9, "ai", "x")));
        QVERIFY(!screen.replyDeeper());
        QVERIFY(openListening(chat, server, R"({"branch": {"at": 42, "title": "Ohm law"}})", "42"));
        QVERIFY(screen.deepShown());
        QCOMPARE(screen.deepTitle(), "Ohm law");
    }

    // Typing tells the mascot it is listening, and idle once the field is empty; while the assistant
    // works the mascot keeps showing that.
    void mascotWhileTyping() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ChatScreen screen(chat);
        screen.setText(QStringLiteral("h"));
        screen.setText(QString());
        QCOMPARE(queued(), (QStringList{"lb.stato(\"ascolta\")", "lb.stato(\"idle\")"}));
        before = Buddy::shared().coda().size();
        chat.applyLine(R"(data: {"t": "writing"})");
        screen.setText(QStringLiteral("more"));
        QCOMPARE(queued(), QStringList());
    }

    // The header: the activity in upper case, nothing for idle or an unknown state, and the deep flag.
    void header() {
        FakeServer server;
        Chat chat(server.base());
        Who who(chat);
        QCOMPARE(who.stateLine(), QString());
        chat.applyLine(R"(data: {"t": "search"})");
        QCOMPARE(who.stateLine(), "SEARCHING THE WEB");
        chat.applyLine(R"(data: {"t": "state", "s": "dancing"})");
        QCOMPARE(who.stateLine(), QString());
        QCOMPARE(who.stato(), "dancing");
        QVERIFY(!who.deep());
        QSignalSpy changed(&who, &Who::changed);
        QVERIFY(openListening(chat, server, "{}", "42"));
        QVERIFY(who.deep());
        QVERIFY(!changed.isEmpty());
    }
};

QTEST_MAIN(TstChatScreen)
#include "tst_chat_screen.moc"
