// The header keeps the mascot in step: the assistant's state and the backdrop when it appears, then the
// deep backdrop when a deep dive opens and its night form when the appearance turns dark. The mascot's
// page never becomes ready here, so every call waits in the bridge's queue, in order.
#include "App/LumettoApp.h"
#include "Buddy/Buddy.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/QmlModule.h"
#include "FakeServer.h"
#include "TestSupport.h"
#include "WebTest.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

class TstWhoView : public QObject {
    Q_OBJECT

    FakeServer server;
    QTemporaryDir emptyPage; // no page: the bridge never becomes ready

    // The mascot calls queued since `before` (the page never loads here).
    qsizetype before = 0;
    QStringList queued() const { return Buddy::shared().coda().mid(before); }
    QStringList backdrops() const {
        QStringList out;
        for (const QString &call : queued())
            if (call.startsWith("lb.sfondo(")) out << call.mid(11, call.size() - 13);
        return out;
    }

private slots:
    void initTestCase() {
        qputenv("LUMETTO_SERVER", server.base().toUtf8());
        Defaults::shared().set("lingua", "en");
        Defaults::shared().set("aspetto", "chiaro");
        Buddy::shared().setPageFolder(emptyPage.path());
        LumettoApp::shared(); // the app's wiring: the kit's dark flag follows the appearance
    }

    void mascotFollowsTheHeader() {
        server.setDefault("GET", "/api/state", {200, R"({"items": []})"});
        QVERIFY(TestSupport::openListening(Chat::shared(), server, R"({"items": []})"));
        before = Buddy::shared().coda().size();

        QQmlEngine engine;
        QQmlComponent component(&engine, qmlFile("ChatView/WhoView.qml"));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QQuickWindow window;
        qobject_cast<QQuickItem *>(object.get())->setParentItem(window.contentItem());
        window.show();
        // The mascot's web view comes after the window's first frame, and the page's calls with it.
        QTRY_VERIFY(queued().contains("lb.stato(\"idle\")"));
        QCOMPARE(backdrops(), QStringList{"sky"});

        QVERIFY(TestSupport::openListening(Chat::shared(), server,
                                           R"({"items": [], "branch": {"at": 42, "title": "t"}})", "42"));
        QCOMPARE(backdrops(), (QStringList{"sky", "deep"}));
        Defaults::shared().set("aspetto", "scuro");
        QTRY_COMPARE(backdrops(), (QStringList{"sky", "deep", "deep-notte"}));

        Chat::shared().applyLine(R"(data: {"t": "search"})");
        QCOMPARE(queued().last(), "lb.stato(\"cerca\")");
    }
};

LUMETTO_WEB_TEST_MAIN(TstWhoView)
#include "tst_who_view.moc"
