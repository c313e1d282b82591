#include "FakeServer.h"

#include <QJsonDocument>
#include <QTest>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString eventsPath = QStringLiteral("/api/events");
const QString statePath = QStringLiteral("/api/state");

// How often an idle stream looks whether its client has gone.
constexpr auto streamPoll = 20ms;

struct Stream {
    enum class Step { Bytes, End, Cut };
    struct Entry {
        Step step;
        QByteArray bytes;
    };
    std::deque<Entry> pending;
    bool closing = false; // ended, cut or gone: no longer counted and fed
};

QString routeKey(const QByteArray &method, const QString &path) {
    return QString::fromLatin1(method) + u' ' + path;
}

} // namespace

QByteArray FakeServer::Request::header(QByteArrayView name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

struct FakeServer::Private {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake; // new stream entries, or stopping
    bool stopping = false;
    std::map<QString, std::deque<Reply>> queued;
    std::map<QString, Reply> defaults;
    QList<Request> log;
    QList<std::shared_ptr<Stream>> streams; // open ones, closing included until they finish
    bool conversation = false;              // GET /api/state answers from `items`
    QJsonArray items;
    bool holdingStates = false, holdingStreams = false;
    int heldStates = 0; // state answers waiting for the release
    std::function<void()> afterState;

    void handle(const httplib::Request &req, httplib::Response &res);
    void serveReply(const Reply &reply, httplib::Response &res);
    void serveState(httplib::Response &res);
    void serveStream(httplib::Response &res);
    void hold(bool &flag, bool value);
    void waitWhileStatesHeld(std::unique_lock<std::mutex> &lock);
    bool feed(const std::shared_ptr<Stream> &stream, httplib::DataSink &sink);
    void forget(const std::shared_ptr<Stream> &stream);
    void appendToStreams(Stream::Step step, const QByteArray &bytes);
};

FakeServer::FakeServer(quint16 port) : d(std::make_unique<Private>()) {
    // Each open stream holds a pool thread: the default pool of 8 would starve ordinary requests.
    d->server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // stop() waits for idle keep-alive connections: keep that wait short, and close each connection
    // after its answer ("Connection: close") so that no idle one is left to wait for.
    d->server.set_keep_alive_timeout(1);
    d->server.set_keep_alive_max_count(1);
    auto handler = [d = d.get()](const httplib::Request &req, httplib::Response &res) {
        d->handle(req, res);
    };
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Put(".*", handler);
    d->server.Delete(".*", handler);
    d->server.Patch(".*", handler);
    if (port == 0)
        d->port = d->server.bind_to_any_port("127.0.0.1");
    else if (d->server.bind_to_port("127.0.0.1", port))
        d->port = port;
    if (d->port <= 0) qFatal("FakeServer: cannot bind 127.0.0.1:%d", int(port));
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() does nothing until the server runs, so a quick destruction must not overtake the start.
    while (!d->server.is_running())
        std::this_thread::sleep_for(1ms);
}

FakeServer::~FakeServer() {
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    d->server.stop();
    d->thread.join();
}

QString FakeServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(d->port); }
quint16 FakeServer::port() const { return quint16(d->port); }

void FakeServer::queue(const QByteArray &method, const QString &path, Reply reply) {
    std::lock_guard lock(d->mutex);
    d->queued[routeKey(method, path)].push_back(std::move(reply));
}

void FakeServer::setDefault(const QByteArray &method, const QString &path, Reply reply) {
    std::lock_guard lock(d->mutex);
    d->defaults[routeKey(method, path)] = std::move(reply);
}

QList<FakeServer::Request> FakeServer::requests() const {
    std::lock_guard lock(d->mutex);
    return d->log;
}

QList<FakeServer::Request> FakeServer::requests(const QString &path) const {
    std::lock_guard lock(d->mutex);
    QList<Request> out;
    for (const Request &r : d->log)
        if (r.path == path) out.append(r);
    return out;
}

void FakeServer::clearLog() {
    std::lock_guard lock(d->mutex);
    d->log.clear();
}

bool FakeServer::waitFor(const QString &path, int count, int timeoutMs) const {
    return QTest::qWaitFor([&] { return requests(path).size() >= count; }, timeoutMs);
}

void FakeServer::push(const QByteArray &raw) { d->appendToStreams(Stream::Step::Bytes, raw); }
void FakeServer::end() { d->appendToStreams(Stream::Step::End, {}); }
void FakeServer::cut() { d->appendToStreams(Stream::Step::Cut, {}); }

int FakeServer::openStreams() const {
    std::lock_guard lock(d->mutex);
    int n = 0;
    for (const auto &s : d->streams)
        n += s->closing ? 0 : 1;
    return n;
}

bool FakeServer::waitForStreams(int count, int timeoutMs) const {
    return QTest::qWaitFor([&] { return openStreams() == count; }, timeoutMs);
}

void FakeServer::serveConversation() {
    std::lock_guard lock(d->mutex);
    d->conversation = true;
}

void FakeServer::store(const QJsonObject &item) {
    std::lock_guard lock(d->mutex);
    d->items.append(item);
}

void FakeServer::publish(const QJsonObject &item) {
    store(item);
    push("data: " + QJsonDocument(QJsonObject{{"t", "item"}, {"item", item}}).toJson(QJsonDocument::Compact) +
         '\n');
}

QJsonArray FakeServer::stored() const {
    std::lock_guard lock(d->mutex);
    return d->items;
}

void FakeServer::holdStates(bool hold) { d->hold(d->holdingStates, hold); }

bool FakeServer::waitForHeldState(int timeoutMs) const {
    return QTest::qWaitFor(
        [&] {
            std::lock_guard lock(d->mutex);
            return d->heldStates > 0;
        },
        timeoutMs);
}
void FakeServer::holdStreams(bool hold) { d->hold(d->holdingStreams, hold); }

void FakeServer::afterStateAnswer(std::function<void()> action) {
    std::lock_guard lock(d->mutex);
    d->afterState = std::move(action);
}

// --- server side (runs on the server's pool threads)

void FakeServer::Private::waitWhileStatesHeld(std::unique_lock<std::mutex> &lock) {
    ++heldStates;
    wake.wait(lock, [&] { return stopping || !holdingStates; });
    --heldStates;
}

void FakeServer::Private::hold(bool &flag, bool value) {
    {
        std::lock_guard lock(mutex);
        flag = value;
    }
    wake.notify_all();
}

void FakeServer::Private::appendToStreams(Stream::Step step, const QByteArray &bytes) {
    {
        std::lock_guard lock(mutex);
        for (const auto &s : streams) {
            if (s->closing) continue;
            s->pending.push_back({step, bytes});
            if (step != Stream::Step::Bytes) s->closing = true;
        }
    }
    wake.notify_all();
}

void FakeServer::Private::handle(const httplib::Request &req, httplib::Response &res) {
    Request entry;
    entry.method = QByteArray::fromStdString(req.method);
    entry.path = QString::fromStdString(req.path);
    for (const auto &[key, value] : req.params)
        entry.query.addQueryItem(QString::fromStdString(key), QString::fromStdString(value));
    entry.body = QByteArray::fromStdString(req.body);
    for (const auto &[key, value] : req.headers)
        entry.headers.append({QByteArray::fromStdString(key), QByteArray::fromStdString(value)});

    std::optional<Reply> reply;
    bool fromConversation;
    {
        std::lock_guard lock(mutex);
        log.append(entry);
        fromConversation = conversation;
        const QString key = routeKey(entry.method, entry.path);
        if (auto q = queued.find(key); q != queued.end() && !q->second.empty()) {
            reply = std::move(q->second.front());
            q->second.pop_front();
        } else if (auto def = defaults.find(key); def != defaults.end()) {
            reply = def->second;
        }
    }
    if (reply && entry.method == "GET" && entry.path == statePath) {
        std::unique_lock lock(mutex);
        waitWhileStatesHeld(lock);
    }
    if (reply)
        serveReply(*reply, res);
    else if (entry.method == "GET" && entry.path == statePath && fromConversation)
        serveState(res);
    else if (entry.method == "GET" && entry.path == eventsPath)
        serveStream(res);
    else
        serveReply(Reply{404, {}, "text/plain", 0}, res);
}

void FakeServer::Private::serveReply(const Reply &reply, httplib::Response &res) {
    if (reply.delayMs > 0) {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [&] { return stopping; });
    }
    res.status = reply.status;
    res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
}

// The conversation as it is now; the answer leaves once states are no longer held, and the action that
// follows an answer runs when it has been written.
void FakeServer::Private::serveState(httplib::Response &res) {
    std::unique_lock lock(mutex);
    auto body = std::make_shared<std::string>(
        QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact).toStdString());
    waitWhileStatesHeld(lock);
    std::function<void()> after = afterState;
    lock.unlock();
    res.status = 200;
    res.set_content_provider(
        body->size(), "application/json",
        [body](size_t offset, size_t length, httplib::DataSink &sink) {
            return sink.write(body->data() + offset, length);
        },
        [after](bool) {
            if (after) after();
        });
}

void FakeServer::Private::serveStream(httplib::Response &res) {
    auto stream = std::make_shared<Stream>();
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || !holdingStreams; });
        streams.append(stream);
    }
    res.set_chunked_content_provider(
        "text/event-stream", [this, stream](size_t, httplib::DataSink &sink) { return feed(stream, sink); },
        [this, stream](bool) { forget(stream); });
}

// One turn of a stream: writes what is pending, in order. Returning false drops the connection without
// the final chunk; returning true after done() ends it cleanly, otherwise the turn comes again.
bool FakeServer::Private::feed(const std::shared_ptr<Stream> &stream, httplib::DataSink &sink) {
    std::unique_lock lock(mutex);
    wake.wait_for(lock, streamPoll, [&] { return stopping || !stream->pending.empty(); });
    if (stopping) return false;
    while (!stream->pending.empty()) {
        Stream::Entry entry = std::move(stream->pending.front());
        stream->pending.pop_front();
        switch (entry.step) {
        case Stream::Step::End:
            lock.unlock();
            sink.done();
            return true;
        case Stream::Step::Cut:
            return false;
        case Stream::Step::Bytes: {
            lock.unlock(); // a slow reader must not block the test thread's pushes
            const bool written = sink.write(entry.bytes.constData(), size_t(entry.bytes.size()));
            lock.lock();
            if (!written) return false;
        }
        }
    }
    // Nothing to write: a client that has gone ends the stream here rather than at the next push.
    return sink.is_writable();
}

void FakeServer::Private::forget(const std::shared_ptr<Stream> &stream) {
    std::lock_guard lock(mutex);
    streams.removeOne(stream);
}
