// Opening a hostile conversation: a 50 MB state of 476,625 messages and 50 messages of
// 1 MB each, beside a normal conversation of 200 messages. For each: the longest block of the GUI thread
// (the largest gap between the ticks of a 1 ms timer) while the conversation opens and the listener's
// own state fetch is merged, the time until open() returns, and the process's peak memory. The chat
// session and the thread model run in-process (the model does all the GUI-thread work the thread view
// asks of them); each case runs in a process of its own so that its peak is its own. The memory each
// message takes is what the process holds after the opening beyond what it held before, per message.
// Goals: each case within 200 ms of longest block and 300 MB of peak. The server is a
// small HTTP server in a child process that sends the prepared state as it is, so that the figures are
// the app's alone and not the stand-in's reading of its store.
//   build/bench/bench_ostile_conversazione
#include "Chat/Chat.h"
#include "ChatView/ThreadModel.h"
#include "Core/Defaults.h"
#include "Sonda.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

struct Case {
    const char *name;
    qsizetype messages;
    qsizetype textBytes; // of each message's text
};

// The two hostile conversations and the normal one (texts of about 60 characters).
constexpr Case cases[] = {
    {"normal 200 messages", 200, 60},
    {"50 MB, 476,625 messages", 476625, 33},
    {"50 messages of 1 MB", 50, 1 << 20},
};

QByteArray conversation(const Case &c) {
    QByteArray out;
    out.reserve(c.messages * (c.textBytes + 90) + 16);
    out += "{\"items\":[";
    const qint64 start = 1700000000000;
    QByteArray words;
    while (words.size() < c.textBytes)
        words += "word ";
    words.truncate(c.textBytes);
    for (qsizetype i = 0; i < c.messages; ++i) {
        if (i) out += ',';
        const bool mine = i % 3 == 0;
        out += "{\"at\":" + QByteArray::number(start + i * 60000) + ",\"from\":\"" + (mine ? "me" : "ai") +
               "\",\"ev\":{\"type\":\"bubble\",\"text\":\"" + QByteArray::number(i) + ' ' + words + "\"}}";
    }
    out += "]}";
    return out;
}

qint64 statusKb(const char *field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// GET /api/state: the file as it is; GET /api/events: an open stream that says nothing.
const char *serverScript = R"(
import http.server, socketserver, sys, time
body = open(sys.argv[1], 'rb').read()
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        if self.path.startswith('/api/state'):
            self.send_response(200)
            self.send_header('Content-Type', 'application/json')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            self.send_response(200)
            self.send_header('Content-Type', 'text/event-stream')
            self.end_headers()
            self.wfile.flush()
            time.sleep(3600)
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = S(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

// Runs one case in this process and prints: bytes, open ms, longest block ms, peak MB, rows, entries.
int runCase(const Case &c, int repeats) {
    QTemporaryFile file;
    qint64 bytes = 0;
    {
        const QByteArray body = conversation(c);
        bytes = body.size();
        if (!file.open() || file.write(body) != bytes || !file.flush()) qFatal("cannot write the state");
    }
    QProcess server;
    server.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(serverScript), file.fileName()});
    if (!server.waitForReadyRead(30000)) qFatal("the server did not start");
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::fromUtf8(server.readLine().trimmed());
    Defaults::shared().set("lingua", "en");

    Chat chat(base);
    ThreadModel model(chat);

    Sonda sonda;

    malloc_trim(0);
    const qint64 before = statusKb("VmRSS:");
    QList<double> opens;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer clock;
        sonda.avvia();
        clock.start();
        QCoro::waitFor(chat.open(std::nullopt));
        opens.append(clock.nsecsElapsed() / 1e6);
        // The listener fetches and merges the state once more after its stream answers: that is part
        // of opening too.
        QEventLoop settle;
        QTimer::singleShot(std::max<qint64>(1500, qint64(opens.last() * 1.5)), &settle, &QEventLoop::quit);
        settle.exec();
        sonda.ferma();
    }
    std::sort(opens.begin(), opens.end());
    if (chat.rows().size() != c.messages) qFatal("the thread has %lld rows", qlonglong(chat.rows().size()));
    malloc_trim(0); // what stays once the opening's passing copies are handed back
    const qint64 after = statusKb("VmRSS:");
    const bool holds = sonda.longestMs() <= 200 && statusKb("VmHWM:") / 1024.0 <= 300;
    std::printf("%-26s %9.1f MB %10.1f ms %10.1f ms %8.0f MB %8.0f MB %8.0f B %9lld %9lld  [%s]\n", c.name,
                bytes / 1e6, opens.at(opens.size() / 2), sonda.longestMs(), statusKb("VmHWM:") / 1024.0,
                after / 1024.0, double(after - before) * 1024 / double(c.messages),
                qlonglong(chat.rows().size()), qlonglong(model.rowCount()), holds ? "holds" : "fails");
    std::fflush(stdout);
    server.kill();
    server.waitForFinished();
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2) {
        QGuiApplication app(argc, argv);
        const int which = QByteArray(argv[1]).toInt();
        return runCase(cases[which], which == 0 ? 21 : 1);
    }
    QGuiApplication app(argc, argv);
    std::printf("%-26s %12s %13s %13s %11s %11s %10s %9s %9s\n", "conversation", "state", "open (median)",
                "longest block", "peak RSS", "RSS after", "a message", "rows", "entries");
    std::fflush(stdout); // before the children write below it
    for (int i = 0; i < int(std::size(cases)); ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::number(i)});
        child.waitForFinished(-1);
    }
    return 0;
}
