// Hostile message text in the real chat thread: one 4 MB message without a break, and one message of
// eight 40,000-character dotted runs, each beside a normal 200-message conversation. For each, with the
// window and the empty thread already up: the time from opening the conversation to the first frame that
// shows it, the mean frame while it scrolls, the longest block of the GUI thread (a 1 ms timer's longest
// gap, from the opening to the end of the scroll) and the peak memory of the process. Each case runs in a
// child process of its own (its peak is its own) and is ended after a deadline; each runs first as at a
// first launch (the shader caches empty) and then as at every later one. Run under X:
//   scripts/with_session.sh x11 build/bench/bench_ostile_testo
#include "Buddy/BuddyScheme.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/QmlModule.h"
#include "ScorriLista.h"
#include "Sonda.h"
#include "StandinFixture.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int deadlineSeconds = 180;

QJsonObject message(int i, const QString &text) {
    const bool mine = i % 3 == 0;
    return QJsonObject{{"at", 1700000000000 + qint64(i) * 600000},
                       {"from", mine ? "me" : "ai"},
                       {"ev", QJsonObject{{"type", "bubble"}, {"text", text}}}};
}

QString normalText(int i) {
    return i % 3 == 0 ? QStringLiteral("question number %1: how does this part work?").arg(i)
                      : QStringLiteral("answer %1: a short reply, like texting a friend, with a link to "
                                       "example.com and a second sentence to wrap.")
                            .arg(i);
}

// Some normal messages, then the hostile one last (where the thread opens).
QByteArray conversation(const QString &which) {
    QJsonArray items;
    const int normal = which == u"normal" ? 200 : 20;
    for (int i = 0; i < normal; ++i)
        items.append(message(i, normalText(i)));
    if (which == u"unbroken") {
        // Letters and digits only: no break opportunity anywhere (a "/" or "+" would give some).
        QString blob(4 * 1024 * 1024, Qt::Uninitialized);
        const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
        for (qsizetype i = 0; i < blob.size(); ++i)
            blob[i] = alphabet.at((i * 7 + i / 62) % 62);
        items.append(message(normal + 1, blob));
    } else if (which == u"dotted") {
        QStringList runs;
        for (int r = 0; r < 8; ++r)
            runs.append(QStringLiteral("a.").repeated(20000));
        items.append(message(normal + 1, runs.join(u' ')));
    }
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

qint64 peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int runCase(const QString &which) {
    Standin standin;
    standin.writeData(QStringLiteral("conversations/main.json"), conversation(which));
    if (!standin.start()) qFatal("the stand-in did not start");
    qputenv("LUMETTO_SERVER", standin.base().toUtf8());
    Defaults::shared().set("lingua", "en");

    // The window and the empty thread first, as the app shows them before a conversation arrives.
    QQmlEngine engine;
    QQmlComponent component(&engine, qmlFile("ChatView/Thread.qml"));
    QQuickWindow window;
    window.resize(900, 700);
    std::unique_ptr<QObject> object(component.create());
    auto *list = qobject_cast<QQuickItem *>(object.get());
    if (!list) qFatal("%s", qPrintable(component.errorString()));
    list->setParentItem(window.contentItem());
    list->setSize(window.size());
    window.show();
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    loop.exec();

    // From here the GUI thread is watched: the conversation arrives and its end is drawn.
    Sonda sonda;
    sonda.avvia();
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(Chat::shared().open(std::nullopt));
    window.update();
    loop.exec();
    const double firstFrameMs = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);

    // From the end (the hostile message) up through the conversation, a step per frame.
    const double frameMs = scorriLista(window, list, 200);
    std::printf("RESULT %lld %.1f %.2f %.1f %.1f %.1f\n", qlonglong(Chat::shared().rows().size()),
                firstFrameMs, frameMs, sonda.longestMs(), sonda.longestCpuMs(), peakKiB() / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("LUMETTO_STANDIN")) qputenv("LUMETTO_STANDIN", LUMETTO_STANDIN);
    const QStringList args = app.arguments();
    if (args.size() > 2 && args.at(1) == u"--case") return runCase(args.at(2));

    // Every case runs twice: first with the shader caches as a first launch finds them (empty in a fresh
    // session), its first frames waiting for the renderer to compile each shader it meets; then as every
    // later launch does, the caches filled.
    const QStringList cases = args.size() > 1 ? args.mid(1) : QStringList{"normal", "unbroken", "dotted"};
    std::printf("%-9s %-6s %6s %14s %14s %18s %18s %12s\n", "case", "launch", "rows", "shown", "scroll frame",
                "longest GUI block", "(its CPU time)", "peak memory");
    for (const char *launch : {"first", "later"})
        for (const QString &which : cases) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {"--case", which});
            if (!child.waitForFinished(deadlineSeconds * 1000)) {
                child.kill();
                child.waitForFinished();
                std::printf("%-9s %-6s %6s %14s %14s %15s%d s %18s %12s\n", qPrintable(which), launch, "-",
                            "-", "-", "> ", deadlineSeconds, "-", "-");
                continue;
            }
            const QByteArray out = child.readAllStandardOutput();
            const qsizetype at = out.indexOf("RESULT ");
            if (at < 0) {
                std::printf("%-9s %-6s failed (exit %d)\n", qPrintable(which), launch, child.exitCode());
                continue;
            }
            const QList<QByteArray> f = out.mid(at + 7).trimmed().split(' ');
            std::printf("%-9s %-6s %6s %11s ms %11s ms %15s ms %15s ms %9s MB\n", qPrintable(which), launch,
                        f.value(0).constData(), f.value(1).constData(), f.value(2).constData(),
                        f.value(3).constData(), f.value(4).constData(), f.value(5).constData());
            std::fflush(stdout);
        }
    std::printf("goal, at later launches: longest GUI block <= 200 ms and peak <= 300 MB for unbroken and "
                "dotted; normal no slower than before\n");
    return 0;
}
