// What the chat tab decides: the line and look of each row in both languages (and again when the language
// changes), the activity line under the thread and the deep-dive backdrop.
#include "App/ChatTab.h"
#include "Chat/Chat.h"
#include "Chat/L.h"
#include "Core/Defaults.h"
#include "FakeServer.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

class TstChatTab : public QObject {
    Q_OBJECT

    static QVariant at(ChatLines *lines, int row, ChatLines::Role role) {
        return lines->data(lines->index(row, 0), role);
    }

private slots:
    void init() { Defaults::shared().set("lingua", "en"); }

    void rowLines_data() {
        QTest::addColumn<bool>("italian");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("en") << false
                            << QStringList{"Lumetto: ciao <b>", "You: hi", "You: sending", "· Slow down"};
        QTest::newRow("it") << true
                            << QStringList{"Lumetto: ciao <b>", "Tu: hi", "Tu: sending", "· Slow down"};
    }
    void rowLines() {
        QFETCH(bool, italian);
        QFETCH(QStringList, lines);
        Defaults::shared().set("lingua", italian ? "it" : "en");
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ChatTab tab(chat);
        appendRow(chat, item(1, "ai", "ciao <b>"));
        appendRow(chat, item(2, "me", "hi"));
        appendRow(chat, echo(3, "sending"));
        chat.notice(QStringLiteral("Slow down"));

        ChatLines *model = tab.lines();
        QCOMPARE(model->rowCount(), 4);
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(at(model, row, ChatLines::LineRole).toString(), lines.at(row));
            QCOMPARE(at(model, row, ChatLines::NoticeRole).toBool(), row == 3);
            QCOMPARE(at(model, row, ChatLines::RowOpacityRole).toDouble(), row == 2 ? 0.55 : 1.0);
        }
        const QHash<int, QByteArray> roles = model->roleNames();
        QCOMPARE(roles.value(ChatLines::LineRole), "line");
        QCOMPARE(roles.value(ChatRows::TextRole), "text"); // the thread's own roles stay
    }

    // A language change rewrites every line in place: one change of all rows, no reset.
    void linesFollowTheLanguage() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ChatTab tab(chat);
        appendRow(chat, item(1, "me", "hi"));
        appendRow(chat, item(2, "ai", "ok"));
        QSignalSpy changed(tab.lines(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(tab.lines(), &QAbstractItemModel::modelReset);
        Defaults::shared().set("lingua", "it");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(at(tab.lines(), 0, ChatLines::LineRole).toString(), "Tu: hi");
    }

    // The filler wins over the activity label; the line shows while typing or while a filler is there.
    void stateLine() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ChatTab tab(chat);
        QSignalSpy changed(&tab, &ChatTab::changed);
        QVERIFY(!tab.stateShown());
        QCOMPARE(tab.stateLine(), QString()); // "idle" has no label

        chat.applyLine(R"(data: {"t": "writing"})");
        QVERIFY(tab.stateShown());
        QCOMPARE(tab.stateLine(), "typing");
        chat.applyLine(R"(data: {"t": "search"})");
        QCOMPARE(tab.stateLine(), "searching the web");
        Defaults::shared().set("lingua", "it");
        QCOMPARE(tab.stateLine(), "cerca sul web");

        chat.applyLine(R"(data: {"t": "filler", "text": "<i>hmm</i>"})");
        QCOMPARE(tab.stateLine(), "<i>hmm</i>");
        chat.applyLine(R"(data: {"t": "state", "s": "idle"})");
        QVERIFY(!tab.stateShown());
        QVERIFY(changed.count() >= 5);

        // A filler alone, with no typing, shows too.
        chat.applyLine(R"(data: {"t": "filler", "text": "one moment"})");
        QVERIFY(tab.stateShown());
        QCOMPARE(tab.stateLine(), "one moment");
    }

    void deepFollowsTheOpenDeepDive() {
        FakeServer server;
        Chat chat(server.base());
        ChatTab tab(chat);
        QVERIFY(!tab.deep());
        QVERIFY(openListening(chat, server, R"({"items": [], "branch": {"at": 42, "title": "Deep"}})", "42"));
        QVERIFY(tab.deep());
        QVERIFY(openListening(chat, server, R"({"items": []})"));
        QVERIFY(!tab.deep());
    }
};

QTEST_GUILESS_MAIN(TstChatTab)
#include "tst_chat_tab.moc"
