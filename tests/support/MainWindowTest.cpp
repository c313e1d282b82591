/*
 * Brings up the application's main window inside a test and plays drag and drop into it with
 * events sent directly through Qt. open() has to succeed before drop(), which sends to the window
 * stored there. The environment and the settings are written before the engine exists.
 */
#include "MainWindowTest.h"

#include "App/LumettoApp.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"

#include <QDropEvent>
#include <QTest>

bool MainWindowTest::open(const QString &server, QSize size, bool sidebar) {
    qputenv("LUMETTO_SERVER", server.toUtf8());
    Defaults::shared().set("benvenuto-visto", true);
    Defaults::shared().set("lingua", "en");
    Defaults::shared().set("latoChiuso", !sidebar);
    engine = std::make_unique<QQmlApplicationEngine>();
    window = LumettoApp::shared().mostra(*engine);
    if (!window) return false;
    window->resize(size);
    return QTest::qWaitForWindowExposed(window) &&
           QTest::qWaitFor([] { return Chat::shared().loaded(); }, 5000);
}

Qt::DropAction MainWindowTest::drop(QPoint at, const QMimeData &data, Qt::DropActions offered) {
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    // sendEvent() returns once the window has handled the event, so `drop` already holds the
    // window's answer when it is read below.
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    // As the platform answers the source (QGuiApplicationPrivate::processDrop).
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}
