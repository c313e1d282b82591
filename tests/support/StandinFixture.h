#pragma once
// Test fixtures around the real lumetto-standin program: the process on a free port with its own data
// folder, plain HTTP exchanges with it, and a reader of its event stream.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <optional>

class Standin {
public:
    // Options are passed to the program; the data folder and the port are the fixture's.
    explicit Standin(QStringList options = {});
    ~Standin();

    // Starts the program on `port` (0: a free one) and waits for its "listening" line.
    bool start(int port = 0);
    // Ends it at once, as kill -9 does.
    void kill();
    // Starts it again after kill() on the same port and data folder, as a crashed server comes back.
    bool restart() { return start(m_port); }
    // Asks it to stop (SIGTERM); true when it has exited within a few seconds.
    bool stop();
    // Holds it still (SIGSTOP) and lets it go on (SIGCONT): a request sent meanwhile waits for its answer,
    // as behind a slow server.
    bool pause();
    bool resume();

    int port() const { return m_port; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QUrl url(const QString &pathAndQuery) const { return QUrl(base() + pathAndQuery); }
    QString dataFolder() const { return m_data.path(); }
    // Writes a file of the data folder, as a state left by an earlier run.
    void writeData(const QString &name, const QByteArray &bytes) const;

private:
    QStringList m_options;
    QTemporaryDir m_data;
    QProcess m_process;
    int m_port = 0;
};

struct HttpResult {
    std::optional<int> status; // absent when no HTTP answer came
    QByteArray body;
    QByteArray contentType;

    QJsonObject json() const; // the body as a JSON object (empty when it is not one)
};

HttpResult httpGet(const QUrl &url);
// Posts a JSON object; "tz" is added unless the body has it or `withTz` is false.
HttpResult httpPost(const QUrl &url, QJsonObject body, bool withTz = true);
HttpResult httpPostBytes(const QUrl &url, const QByteArray &body);
// A GET written by hand on a socket, so that the target reaches the server exactly as written (no
// client-side clean-up of "..").
HttpResult rawGet(int port, const QByteArray &target);

// Reads one event stream from the moment it is connected.
class EventLog : public QObject {
    Q_OBJECT
public:
    // Connects and waits until the server has answered with the stream's headers (it is then subscribed).
    explicit EventLog(const QUrl &url);
    ~EventLog() override;

    bool connected() const { return m_connected; }
    bool ended() const { return m_ended; }
    const QList<QJsonObject> &events() const { return m_events; }
    // The "t" of every event so far.
    QStringList kinds() const;
    // The events of one kind, in order.
    QList<QJsonObject> of(const QString &kind) const;
    // Waits until `count` "state" events with "s" "idle" have arrived in all.
    bool waitForIdle(int count = 1, int timeoutMs = 15000);

private:
    void read();

    QPointer<QNetworkReply> m_reply;
    QByteArray m_buffer;
    QList<QJsonObject> m_events;
    bool m_connected = false;
    bool m_ended = false;
};

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 15000);
