// The chat thread on a 2,000-message conversation of the stand-in: the time from the loaded
// conversation to the thread's first frame, and the mean frame time while it scrolls from the end to the
// top, beside the same ListView with one plain Text per row. Run under X:
//   scripts/with_session.sh x11 build/bench/bench_chat_thread
// The ratios thread / plain are printed at the end.
#include "Buddy/BuddyScheme.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/QmlModule.h"
#include "ScorriLista.h"
#include "StandinFixture.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(LumettoPlugin)

namespace {

constexpr int messages = 2000;

QByteArray conversation() {
    QJsonArray items;
    const qint64 start = 1700000000000;
    for (int i = 0; i < messages; ++i) {
        const bool mine = i % 3 == 0;
        const QString text =
            mine ? QStringLiteral("question number %1: how does this part work?").arg(i)
                 : QStringLiteral("answer %1: a short reply, like texting a friend, with a link "
                                  "to example.com and a second sentence to wrap.")
                       .arg(i);
        items.append(QJsonObject{{"at", start + qint64(i) * 600000},
                                 {"from", mine ? "me" : "ai"},
                                 {"ev", QJsonObject{{"type", "bubble"}, {"text", text}}}});
    }
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

struct Result {
    double firstFrameMs = 0;
    double frameMs = 0;
};

// Shows the list, waits for its first frame, then scrolls it to the top a step per frame.
Result measure(QQmlEngine &engine, QQmlComponent &component) {
    QQuickWindow window;
    window.resize(900, 700);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QObject> object(component.create());
    auto *list = qobject_cast<QQuickItem *>(object.get());
    if (!list) qFatal("%s", qPrintable(component.errorString()));
    list->setParentItem(window.contentItem());
    list->setSize(window.size());
    window.show();
    QEventLoop loop;
    Result out;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    loop.exec();
    out.firstFrameMs = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    out.frameMs = scorriLista(window, list, 300);
    Q_UNUSED(engine);
    return out;
}

} // namespace

int main(int argc, char *argv[]) {
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("LUMETTO_STANDIN")) qputenv("LUMETTO_STANDIN", LUMETTO_STANDIN);
    Standin standin;
    standin.writeData(QStringLiteral("conversations/main.json"), conversation());
    if (!standin.start()) qFatal("the stand-in did not start");
    qputenv("LUMETTO_SERVER", standin.base().toUtf8());
    Defaults::shared().set("lingua", "en");
    QCoro::waitFor(Chat::shared().open(std::nullopt));
    std::printf("conversation: %lld rows\n", qlonglong(Chat::shared().rows().size()));

    QQmlEngine engine;
    QQmlComponent thread(&engine, qmlFile("ChatView/Thread.qml"));
    QQmlComponent plain(&engine);
    plain.setData(R"(import QtQuick
import Lumetto
ListView {
    model: Chat.rows
    spacing: 5
    delegate: Text {
        required property var model
        width: ListView.view.width
        wrapMode: Text.Wrap
        text: model.text
    }
})",
                  QUrl());
    // Each once to warm the engine and the caches, then measured.
    measure(engine, plain);
    measure(engine, thread);
    const Result b = measure(engine, plain);
    const Result a = measure(engine, thread);
    std::printf("%-8s first frame %8.1f ms   frame while scrolling %6.2f ms\n", "thread", a.firstFrameMs,
                a.frameMs);
    std::printf("%-8s first frame %8.1f ms   frame while scrolling %6.2f ms\n", "plain", b.firstFrameMs,
                b.frameMs);
    std::printf("ratio    first frame %8.2f      frame while scrolling %6.2f\n",
                a.firstFrameMs / b.firstFrameMs, a.frameMs / b.frameMs);
    return 0;
}
