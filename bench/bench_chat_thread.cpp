// The chat thread on a 2,000-message conversation of the stand-in, beside a plain ListView with one Text
// per message of the same texts:
// - the time from the loaded conversation to the first frame;
// - frame times while each list scrolls up from its end one message a frame (the message's top at the
//   list's top), as a reader pages through a conversation: the median (p50) and the 95th percentile;
// - the longest block of the GUI thread (the largest gap between the ticks of a 1 ms timer) while the
//   list scrolls so and, for the thread, while the conversation is live at the same time: the assistant
//   writes, thinks, sends a filler line and a message every 100 ms (each message glides the thread to
//   its end, which the next scroll step leaves again).
// Goals: p50 and p95 of the thread within 1.5x of the plain list's; the longest block under load within
// 50 ms (three frames at 60 Hz). Run under X:
//   scripts/with_session.sh x11 build/bench/bench_chat_thread
#include "Buddy/BuddyScheme.h"
#include "Chat/Chat.h"
#include "ChatView/ThreadModel.h"
#include "Core/Defaults.h"
#include "Core/QmlModule.h"
#include "Sonda.h"
#include "StandinFixture.h"
#include "TestSupport.h"

#include <QAbstractItemModel>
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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int messages = 2000;
constexpr int steps = 300; // messages scrolled, one a frame
const qint64 start = 1700000000000;

QString textOf(int i) {
    return i % 3 == 0 ? QStringLiteral("question number %1: how does this part work?").arg(i)
                      : QStringLiteral("answer %1: a short reply, like texting a friend, with a link "
                                       "to example.com and a second sentence to wrap.")
                            .arg(i);
}

QByteArray conversation() {
    QJsonArray items;
    for (int i = 0; i < messages; ++i)
        items.append(QJsonObject{{"at", start + qint64(i) * 600000},
                                 {"from", i % 3 == 0 ? "me" : "ai"},
                                 {"ev", QJsonObject{{"type", "bubble"}, {"text", textOf(i)}}}});
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

struct Result {
    double firstFrameMs = 0;
    double p50 = 0, p95 = 0; // frame times while scrolling by messages, ms
    double longestMs = 0;    // longest GUI-thread block while scrolling
};

double percentile(QList<double> v, double p) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v.at(std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size()))));
}

// The rows of `list`'s model that begin a message, from the last up.
QList<int> messageRows(QQuickItem *list, bool thread) {
    auto *model = qvariant_cast<QAbstractItemModel *>(list->property("model"));
    QList<int> rows;
    if (!model) {
        for (int i = messages - 1; i >= 0; --i)
            rows.append(i);
        return rows;
    }
    const int kind = model->roleNames().key("kind", -1);
    for (int i = model->rowCount() - 1; i >= 0; --i)
        if (!thread || model->data(model->index(i, 0), kind).toInt() == int(ThreadModel::Kind::Bubble))
            rows.append(i);
    return rows;
}

// Shows the list, waits for its first frame, then scrolls it up one message a frame; `live`, when
// given, runs every 100 ms meanwhile.
Result measure(QQmlComponent &component, const QVariantMap &properties, bool thread,
               const std::function<void()> &live = {}) {
    QQuickWindow window;
    window.resize(900, 700);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    auto *list = qobject_cast<QQuickItem *>(object.get());
    if (!list) qFatal("%s", qPrintable(component.errorString()));
    list->setParentItem(window.contentItem());
    list->setSize(window.size());
    window.show();
    Result out;
    {
        QEventLoop loop;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        loop.exec();
    }
    out.firstFrameMs = clock.nsecsElapsed() / 1e6;
    QMetaObject::invokeMethod(list, "positionViewAtEnd");

    Sonda sonda;
    QTimer load;
    load.setInterval(100);
    if (live) QObject::connect(&load, &QTimer::timeout, live);

    QList<double> frames;
    QElapsedTimer frame;
    int step = 0;
    QList<int> rows = messageRows(list, thread);
    if (rows.isEmpty()) qFatal("the list has no message to scroll to");
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (step > 0) frames.append(frame.nsecsElapsed() / 1e6);
        frame.restart();
        if (step == steps) return loop.quit();
        if (live && step % 30 == 0) rows = messageRows(list, thread); // messages have come in below
        const int row = rows.at(std::min<qsizetype>(step, rows.size() - 1));
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row),
                                  Q_ARG(int, 0 /* ListView.Beginning */));
        ++step;
        window.update();
    });
    sonda.avvia();
    load.start();
    frame.start();
    window.update();
    loop.exec();
    sonda.ferma();
    load.stop();
    out.p50 = percentile(frames, 0.5);
    out.p95 = percentile(frames, 0.95);
    out.longestMs = sonda.longestMs();
    return out;
}

void print(const char *name, const Result &r) {
    std::printf("%-16s first frame %8.1f ms   frame p50 %6.2f ms   p95 %6.2f ms   longest block %7.1f ms\n",
                name, r.firstFrameMs, r.p50, r.p95, r.longestMs);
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
    Chat &chat = Chat::shared();
    QCoro::waitFor(chat.open(std::nullopt));
    std::printf("conversation: %lld rows\n", qlonglong(chat.rows().size()));

    QStringList texts;
    for (int i = 0; i < messages; ++i)
        texts.append(textOf(i));
    QQmlEngine engine;
    QQmlComponent thread(&engine, qmlFile("ChatView/Thread.qml"));
    QQmlComponent plain(&engine);
    plain.setData(R"(import QtQuick
ListView {
    property var texts
    model: texts
    spacing: 5
    delegate: Text {
        required property string modelData
        width: ListView.view.width
        wrapMode: Text.Wrap
        text: modelData
    }
})",
                  QUrl());
    const QVariantMap plainProperties{{"texts", texts}};

    // The live conversation: the assistant thinks, writes, sends a filler line, then a message.
    qint64 at = start + qint64(messages) * 600000;
    int beat = 0;
    const auto live = [&] {
        switch (beat++ % 4) {
        case 0:
            chat.applyLine(TestSupport::dataLine({{"t", "state"}, {"s", "pensa"}}));
            break;
        case 1:
            chat.applyLine(TestSupport::dataLine({{"t", "writing"}}));
            break;
        case 2:
            chat.applyLine(TestSupport::dataLine({{"t", "filler"}, {"text", "let me think about that"}}));
            break;
        default:
            at += 1000;
            chat.applyLine(TestSupport::dataLine(
                {{"t", "item"},
                 {"item", QJsonObject{{"at", at},
                                      {"from", "ai"},
                                      {"ev", QJsonObject{{"type", "bubble"}, {"text", textOf(beat)}}}}}}));
            chat.applyLine(TestSupport::dataLine({{"t", "state"}, {"s", "idle"}}));
        }
    };

    // Each once to warm the engine and the caches, then measured.
    measure(plain, plainProperties, false);
    measure(thread, {}, true);
    const Result b = measure(plain, plainProperties, false);
    const Result a = measure(thread, {}, true);
    const Result l = measure(thread, {}, true, live);
    print("thread", a);
    print("plain", b);
    print("thread, live", l);
    std::printf("ratio thread / plain: first frame %.2f   p50 %.2f   p95 %.2f   (goal: p50 and p95 at most "
                "1.5) [%s]\n",
                a.firstFrameMs / b.firstFrameMs, a.p50 / b.p50, a.p95 / b.p95,
                a.p50 <= 1.5 * b.p50 && a.p95 <= 1.5 * b.p95 ? "holds" : "fails");
    std::printf(
        "longest block, thread while live: %.1f ms (plain list scrolling: %.1f ms; goal: under 50 ms) "
        "[%s]\n",
        l.longestMs, b.longestMs, l.longestMs < 50 ? "holds" : "fails");
    return 0;
}
