// The sidebar against a real chat session and server: the deep-dive section, opening conversations,
// forgetting, delete-all, the study variant, the hide button and the settings commands.
#include "App/LumettoApp.h"
#include "Aulario/Quaderno.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "Core/QmlModule.h"
#include "FakeServer.h"
#include "Impostazioni/Impostazioni.h"
#include "Scene.h"
#include "ViewTest.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace ViewTest;

// The "at" value doubles as a conversation's selector: opening "1700000100000" marks the second
// row strong. Only the first branch has an outcome, so the rows cover both a subtitle and none.
static const std::string dueRami = R"([
  {"at": 1700000000000, "title": "Why is chlorophyll green?", "outcome": "It reflects green light"},
  {"at": 1700000100000, "title": "The Calvin cycle"}])";

// Both arguments are pasted in as raw JSON, so each must be a complete array: "[]" and "[]" give
// {"items": [], "branches": [], "memories": []}.
static std::string stato(const std::string &branches, const std::string &memories) {
    return R"({"items": [], "branches": )" + branches + R"(, "memories": )" + memories + "}";
}

// One view, one server and the app's shared objects serve every test here, so a test that depends
// on the conversation first calls openChat to set its own state and empty the request log.
class TstSide : public QObject {
    Q_OBJECT

    FakeServer server;
    std::unique_ptr<QQuickView> view;

    QQuickItem *side() const { return view->rootObject(); }
    // Hidden items stay in the item tree, so the shown() filter is what makes the sizes of these
    // lists mean "how many the user sees".
    QList<QQuickItem *> visibleNamed(const char *name) const {
        QList<QQuickItem *> out;
        for (QQuickItem *i : named(side(), QString::fromLatin1(name)))
            if (shown(i)) out.append(i);
        return out;
    }
    // The order matters: the server's answer is set before the chat asks for it, and the log is
    // cleared only once the new stream has arrived. Cleared earlier, that late request would count
    // in opened() as a conversation the test itself had opened.
    void openChat(std::optional<QString> c, const std::string &branches, const std::string &memories = "[]") {
        server.setDefault("GET", "/api/state", {200, QByteArray::fromStdString(stato(branches, memories))});
        const int streams = server.count("/api/events");
        Chat::shared().open(std::move(c));
        QTRY_VERIFY(Chat::shared().loaded());
        QTRY_VERIFY(server.count("/api/events") > streams); // its stream has reached the server
        server.clearLog();
    }
    QList<FakeServer::Request> changes() const { // every request but the event stream and state fetches
        QList<FakeServer::Request> out;
        for (const auto &r : server.requests())
            if (r.method != "GET") out.append(r);
        return out;
    }
    QStringList opened() const { // the selector of each conversation opened: each has one event stream
        QStringList out;
        // The main chat's stream has no query, so it adds an empty string: a deep dive and then
        // the main chat read as "c=1700000100000", "".
        for (const auto &r : server.requests("/api/events"))
            out << r.query.toString();
        return out;
    }

private slots:
    void initTestCase() {
        // The server address and the language are set before the QML loads, so that nothing
        // created by the load can start from other values.
        qputenv("LUMETTO_SERVER", server.base().toUtf8());
        Defaults::shared().set("lingua", "en");
        view = std::make_unique<QQuickView>();
        Finestre::shared().usa(*view->engine());
        // The root item follows the window, so the resize below lays the sidebar out at 280 by
        // 760.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(qmlFile("App/Side.qml"));
        QVERIFY2(view->status() == QQuickView::Ready, qPrintable(view->errors().value(0).toString()));
        view->resize(280, 760);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void init() {
        // Qt drops this pattern at the end of each test function, so it is set again before each
        // one. A test that expects a warning has to announce it with ignoreMessage, as
        // settingsCommands does.
        QTest::failOnWarning(QRegularExpression(".*"));
        // Some tests switch these on in the shared view. Resetting them here rather than at a
        // test's end also covers a test that stopped halfway.
        side()->setProperty("studio", false);
        side()->setProperty("chiudibile", false);
    }
    void cleanupTestCase() { view.reset(); }

    void deepDiveSection_data() {
        QTest::addColumn<QVariant>("c");
        QTest::addColumn<bool>("branches");
        QTest::addColumn<bool>("section");
        QTest::addColumn<bool>("mainRow");
        QTest::addColumn<int>("strong"); // the index of the strong row, or -1
        // An invalid QVariant stands for the main chat; the test turns it into std::nullopt for
        // openChat.
        const QVariant main;
        QTest::newRow("main chat, no deep dives") << main << false << false << false << -1;
        QTest::newRow("main chat, deep dives") << main << true << true << false << -1;
        QTest::newRow("first open") << QVariant("1700000000000") << true << true << true << 0;
        QTest::newRow("second open") << QVariant("1700000100000") << true << true << true << 1;
        // With a deep dive open, the section and its main chat row show even if no branch matches
        // or the list is empty; only the strong row is missing.
        QTest::newRow("open, matching no branch") << QVariant("42") << true << true << true << -1;
        QTest::newRow("open, empty list") << QVariant("1700000000000") << false << true << true << -1;
    }
    void deepDiveSection() {
        QFETCH(QVariant, c);
        QFETCH(bool, branches);
        QFETCH(bool, section);
        QFETCH(bool, mainRow);
        QFETCH(int, strong);
        openChat(c.isValid() ? std::optional(c.toString()) : std::nullopt, branches ? dueRami : "[]");
        // The memories caption is there in every row of the table, so the deep-dive section brings
        // the count from one to two and takes the first place.
        const QList<QQuickItem *> captions = visibleNamed("caption");
        QCOMPARE(captions.size(), section ? 2 : 1);
        QCOMPARE(captions.first()->property("text").toString(),
                 section ? QString("Deep dives") : QString("What I remember"));
        QCOMPARE(visibleNamed("mainChat").size(), mainRow ? 1 : 0);
        const QList<QQuickItem *> rows = visibleNamed("branch");
        QCOMPARE(rows.size(), branches ? 2 : 0);
        // With strong at -1 no index matches, so every row is then required not to be strong.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i)->property("strong").toBool(), i == strong);
        if (branches) {
            QCOMPARE(rows.at(0)->property("sub").toString(), QString("It reflects green light"));
            // A branch without an outcome must leave sub undefined; an empty string would be a
            // valid QVariant and fail here.
            QVERIFY(!rows.at(1)->property("sub").isValid());
        }
    }

    // Each click asks the server for that conversation, the one already open included.
    void rowsOpenConversations() {
        openChat(QString::number(Scene::primoRamo), dueRami);
        click(visibleNamed("branch").at(1));
        QTRY_COMPARE(opened(), QStringList{"c=1700000100000"});
        QTRY_VERIFY(Chat::shared().loaded());
        // The row is looked up again, so the test does not rely on the earlier item surviving the
        // reload.
        click(visibleNamed("branch").at(1));
        QTRY_COMPARE(opened(), (QStringList{"c=1700000100000", "c=1700000100000"}));
        QTRY_VERIFY(Chat::shared().loaded());
        click(visibleNamed("mainChat").at(0));
        QTRY_COMPARE(opened().size(), 3);
        QCOMPARE(opened().last(), QString());
        QTRY_COMPARE(Chat::shared().c(), std::nullopt);
    }

    void memories() {
        openChat(std::nullopt, "[]", "[]");
        QCOMPARE(visibleNamed("nothing").size(), 1);
        // The keep item is expected with and without memories, unlike the nothing item, which goes
        // once there is one.
        QCOMPARE(visibleNamed("keep").size(), 1);

        openChat(std::nullopt, "[]",
                 R"([{"text": "Lives in Bologna", "at": 5}, {"text": "Core fact", "core": true}])");
        QCOMPARE(visibleNamed("nothing").size(), 0);
        QCOMPARE(visibleNamed("keep").size(), 1);
        const QList<QQuickItem *> forget = visibleNamed("forget");
        QCOMPARE(forget.size(), 2); // a core memory gets the same button

        // Forget asks the server at once, with no confirmation, and shows the server's list.
        server.setDefault("POST", "/api/forget",
                          {200, R"({"memories": [{"text": "Lives in Bologna", "at": 5}]})"});
        // The second button must send its own position and text: i is 1 and text is "Core fact".
        click(forget.at(1));
        QTRY_COMPARE(changes().size(), 1);
        const FakeServer::Request request = changes().front();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QString("/api/forget"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.value("i").toInt(), 1);
        QCOMPARE(body.value("text").toString(), QString("Core fact"));
        QVERIFY(!side()->findChild<QObject *>("confirm")->property("visible").toBool());
        // Two buttons become one because the reply above lists a single memory.
        QTRY_COMPARE(visibleNamed("forget").size(), 1);
    }

    void deleteAllAsksFirst() {
        openChat(QString::number(Scene::primoRamo), dueRami);
        QObject *dialog = side()->findChild<QObject *>("confirm");
        server.setDefault("POST", "/api/reset", {200, "{}"});

        // Dismissed by its cancel, then by Escape: nothing is sent.
        click(item(side(), "deleteAll"));
        // Each step waits for the dialog to be fully open or fully gone, so a click never lands on
        // one still opening or closing.
        QTRY_VERIFY(dialog->property("opened").toBool());
        click(item(dialog, "confirmCancel"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        click(item(side(), "deleteAll"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(view->isActive(), 15000); // Escape reaches only the active window
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // A request that must not come cannot be waited for, so a stray one gets 100 ms to reach
        // the server before the log is checked.
        QTest::qWait(100);
        QVERIFY(changes().isEmpty());

        // Confirmed: reset, then the main chat opens (no selector).
        click(item(side(), "deleteAll"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        click(item(dialog, "confirmDelete"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_COMPARE(changes().size(), 1);
        QCOMPARE(changes().at(0).path, QString("/api/reset"));
        // The log was last cleared in openChat, so this single entry also shows that the two
        // dismissed attempts opened no conversation.
        QTRY_COMPARE(opened(), QStringList{QString()});
        QTRY_COMPARE(Chat::shared().c(), std::nullopt);
    }

    void studioVariant() {
        side()->setProperty("studio", true);
        QVERIFY(shown(item(side(), "alpha")));
        QVERIFY(!shown(item(side(), "beta")));
        QVERIFY(!shown(item(side(), "deleteAll")));
        QVERIFY(shown(item(side(), "settings")));
        QTRY_VERIFY(side()->findChild<QQuickItem *>("aularioLato"));
        // The ordinary sidebar's captions do not count here, as visibleNamed skips hidden items.
        QVERIFY(visibleNamed("caption").size() == 1); // the study sidebar's own caption only

        // Its rows show a workspace screen with no notebook file open.
        Quaderno &quaderno = Quaderno::shared();
        // A file is opened before each click, so that finding none open afterwards is the click's
        // doing.
        quaderno.setAperto(QStringLiteral("storia/appunti.md"));
        click(visibleNamed("libreria").value(0));
        QCOMPARE(quaderno.vista(), QString("libreria"));
        QCOMPARE(quaderno.aperto(), std::nullopt);
        QVERIFY(visibleNamed("libreria").value(0)->property("corrente").toBool());
        quaderno.setAperto(QStringLiteral("storia/appunti.md"));
        click(visibleNamed("home").value(0));
        QCOMPARE(quaderno.vista(), QString("benvenuto"));
        QCOMPARE(quaderno.aperto(), std::nullopt);
        side()->setProperty("studio", false);
        QVERIFY(shown(item(side(), "beta")));
        QVERIFY(shown(item(side(), "deleteAll")));
    }

    void hideButtonOnlyWhenTheHostOffersIt() {
        QVERIFY(!shown(item(side(), "hide")));
        side()->setProperty("chiudibile", true);
        QVERIFY(shown(item(side(), "hide")));
        // The signal is looked up by its text because side() is a plain QQuickItem pointer, whose
        // C++ type has no chiudi member to point to.
        QSignalSpy chiudi(side(), SIGNAL(chiudi()));
        click(item(side(), "hide"));
        QCOMPARE(chiudi.count(), 1);
    }

    // Settings opens the settings window on General; the menu's "Report a bug…" on the bug tab.
    void settingsCommands() {
        const char *offscreen = "This plugin does not support raise()"; // the platform of this test
        // Each call covers one message and must come before the click that causes it. It cuts both
        // ways: an expected warning that never comes fails the test too.
        QTest::ignoreMessage(QtWarningMsg, offscreen);
        click(item(side(), "settings"));
        QCOMPARE(Defaults::shared().string("impostazioni-scheda"), std::optional<QString>("generale"));
        QQuickWindow *settings = Impostazioni::shared().finestra();
        QVERIFY(settings);
        QTRY_VERIFY(settings->isVisible());
        // Hidden here, so that the window being visible later proves the menu command brought it
        // back.
        settings->hide();

        QObject *menu = side()->findChild<QObject *>("appCommands");
        click(item(side(), "appMenu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        QTest::ignoreMessage(QtWarningMsg, offscreen);
        QQuickItem *bug = item(menu, "reportBug");
        QCOMPARE(bug->property("text").toString(), QString("Report a bug…"));
        click(bug);
        QCOMPARE(Defaults::shared().string("impostazioni-scheda"), std::optional<QString>("bug"));
        QCOMPARE(Impostazioni::shared().scheda(), QString("bug"));
        // Comparing pointers shows that the same window object is reused, not a second one that
        // looks alike.
        QCOMPARE(Impostazioni::shared().finestra(), settings); // one settings window, brought back
        QTRY_VERIFY(settings->isVisible());
        settings->hide();
    }
};

// The test class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TstSide)
#include "tst_side.moc"
