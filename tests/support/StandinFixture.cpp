/*
 * Runs the program named by LUMETTO_STANDIN as a child process and talks to it over HTTP from the
 * test's own thread. The HTTP helpers and EventLog share one network manager and wait through
 * waitUntil(), which keeps the event loop turning so that replies can progress. rawGet() stands
 * apart with its own blocking socket. EventLog parses the stream as bytes arrive, and its queries
 * see only the events parsed so far.
 */
#include "StandinFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>

#include <signal.h>

namespace {

QNetworkAccessManager &manager() {
    // Made on first use as a child of the application object, which must therefore exist by then
    // and still be alive at every later call.
    static auto *nam = new QNetworkAccessManager(QCoreApplication::instance());
    return *nam;
}

HttpResult finish(QNetworkReply *reply) {
    if (!reply->isFinished()) waitUntil([reply] { return reply->isFinished(); }, 30000);
    HttpResult out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Error answers such as 404 carry a status too; it stays absent only when no HTTP status was
    // received.
    if (status.isValid()) out.status = status.toInt();
    out.body = reply->readAll();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    reply->deleteLater();
    return out;
}

} // namespace

bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns at once when nothing is pending; the short sleep keeps the loop
        // from spinning.
        QTest::qSleep(2);
    }
    return true;
}

Standin::Standin(QStringList options) : m_options(std::move(options)) {
    // Only the error output is passed on to the test's own; standard output stays readable for
    // start().
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

Standin::~Standin() { kill(); }

bool Standin::start(int port) {
    const QString program = qEnvironmentVariable("LUMETTO_STANDIN");
    if (program.isEmpty() || !m_data.isValid()) return false;
    m_process.start(program,
                    QStringList{"--port", QString::number(port), "--data", m_data.path()} + m_options);
    if (!m_process.waitForStarted(10000)) return false;
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_process.canReadLine() || m_process.waitForReadyRead(100)) {
            out += m_process.readLine();
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(out));
            if (match.hasMatch()) {
                // With `port` 0 this is where the real port becomes known; restart() asks for the
                // same one again.
                m_port = match.captured(1).toInt();
                return true;
            }
        }
        if (m_process.state() == QProcess::NotRunning) return false;
    }
    return false;
}

void Standin::kill() {
    if (m_process.state() == QProcess::NotRunning) return;
    // SIGKILL also ends a process held by pause(), so no resume() is needed first.
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool Standin::stop() {
    if (m_process.state() == QProcess::NotRunning) return true;
    m_process.terminate();
    // A process held by pause() does not act on SIGTERM until resume(), so this gives false after
    // 5 seconds and leaves it running.
    return m_process.waitForFinished(5000) && m_process.exitStatus() == QProcess::NormalExit;
}

bool Standin::pause() {
    // The leading :: picks the system call; a bare kill would name the member function.
    return m_process.state() == QProcess::Running && ::kill(pid_t(m_process.processId()), SIGSTOP) == 0;
}

bool Standin::resume() {
    return m_process.state() == QProcess::Running && ::kill(pid_t(m_process.processId()), SIGCONT) == 0;
}

void Standin::writeData(const QString &name, const QByteArray &bytes) const {
    QFile file(m_data.filePath(name));
    // A failed QVERIFY records the failure and leaves only this function; the calling test goes
    // on.
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QJsonObject HttpResult::json() const { return QJsonDocument::fromJson(body).object(); }

HttpResult httpGet(const QUrl &url) { return finish(manager().get(QNetworkRequest(url))); }

HttpResult httpPostBytes(const QUrl &url, const QByteArray &body) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return finish(manager().post(request, body));
}

HttpResult httpPost(const QUrl &url, QJsonObject body, bool withTz) {
    if (withTz && !body.contains(QLatin1String("tz")))
        body.insert(QStringLiteral("tz"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    return httpPostBytes(url, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpResult rawGet(int port, const QByteArray &target) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    HttpResult out;
    if (!socket.waitForConnected(5000)) return out;
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // "Connection: close" asks the server to hang up after answering, which ends the loop;
    // otherwise 5 seconds of silence do.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    // Picks up bytes that were still buffered when the connection closed.
    answer += socket.readAll();
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 ") || headEnd < 0) return out;
    // "HTTP/1.1 " is 9 characters long, so for "HTTP/1.1 200 OK" this takes "200".
    out.status = answer.mid(9, 3).toInt();
    out.body = answer.mid(headEnd + 4);
    // Only the comparison is in lower case; the value is cut from the original line after the 13
    // characters of the name and colon, and trimming drops the '\r'.
    for (const QByteArray &line : answer.left(headEnd).split('\n'))
        if (line.toLower().startsWith("content-type:")) out.contentType = line.mid(13).trimmed();
    return out;
}

EventLog::EventLog(const QUrl &url) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/event-stream");
    m_reply = manager().get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &EventLog::read);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { m_connected = true; });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        read();
        m_ended = true;
    });
    // `m_ended` ends the wait early when the connection fails; callers tell the two cases apart
    // with connected().
    waitUntil([this] { return m_connected || m_ended; }, 10000);
}

EventLog::~EventLog() {
    if (m_reply) {
        // abort() emits finished(), which would otherwise run the handler above on an object being
        // destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void EventLog::read() {
    if (!m_reply) return;
    m_buffer += m_reply->readAll();
    qsizetype end;
    // Bytes can arrive cut anywhere, so only whole lines are taken: after "data: {}\nda", one
    // event is added and "da" waits for the rest.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (!line.startsWith("data:")) continue;
        // A line that does not hold a JSON object still adds an event, an empty one.
        m_events.append(QJsonDocument::fromJson(line.mid(5)).object());
    }
}

QStringList EventLog::kinds() const {
    QStringList out;
    for (const QJsonObject &event : m_events)
        out.append(event.value(QLatin1String("t")).toString());
    return out;
}

QList<QJsonObject> EventLog::of(const QString &kind) const {
    QList<QJsonObject> out;
    for (const QJsonObject &event : m_events)
        if (event.value(QLatin1String("t")).toString() == kind) out.append(event);
    return out;
}

bool EventLog::waitForIdle(int count, int timeoutMs) {
    return waitUntil(
        [&] {
            // Counted afresh over all events since the stream opened, not since this call: after
            // one idle has been seen, waiting for the next takes a `count` of 2.
            int idle = 0;
            for (const QJsonObject &state : of(QStringLiteral("state")))
                if (state.value(QLatin1String("s")).toString() == u"idle") ++idle;
            return idle >= count;
        },
        timeoutMs);
}
