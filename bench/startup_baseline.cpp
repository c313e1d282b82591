// The yardstick for the start-up benchmark: a minimal Qt Quick window that shows one web view.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtWebEngineQuick/QtWebEngineQuick>

int main(int argc, char *argv[]) {
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtWebEngine
Window {
    width: 1000
    height: 700
    visible: true
    WebEngineView {
        anchors.fill: parent
        url: "data:text/html,<h1>Lumetto</h1>"
    }
}
)");
    if (engine.rootObjects().isEmpty()) return 1;
    return app.exec();
}
