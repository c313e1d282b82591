/*
 * Runs an HTTP or HTTPS server on its own threads and answers each request from a script that the
 * test thread sets. A request is logged, matched to a reply under the mutex, and then answered by
 * one of three paths: a scripted reply, a snapshot of the stored items, or a chunked event stream.
 * The test thread and the pool threads share one state block, guarded by one mutex, and one
 * condition variable wakes waiters on holds, new stream entries and shutdown. Network writes
 * happen with the mutex released where the test thread could otherwise be blocked by a slow
 * client.
 */
#include "FakeServer.h"
#include "Server.h" // the stand-in's server class: a "?" inside a query value is taken

#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QJsonDocument>
#include <QTest>

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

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

// One client's event stream as a queue: the test thread appends steps at the back, and the pool
// thread serving that client takes them from the front. Both sides touch it only under the
// server's mutex.
struct Stream {
    enum class Step { Bytes, End, Cut };
    struct Entry {
        Step step;
        QByteArray bytes;
    };
    std::deque<Entry> pending;
    bool closing = false; // ended, cut or gone: no longer counted and fed
};

// The key of both reply maps, such as "GET /api/state". The match is exact, so the method must be
// given in capitals, as it arrives in the request.
QString routeKey(const QByteArray &method, const QString &path) {
    return QString::fromLatin1(method) + u' ' + path;
}

// A self-signed certificate for 127.0.0.1, valid for a day, and its key. Each has a name and serial
// number of its own: a client that trusts several must not take one for another.
struct Certificate {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_EC_gen("P-256"), EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> cert{X509_new(), X509_free};

    Certificate() {
        X509 *x = cert.get();
        // X.509 counts versions from zero: 2 means version 3, the one that allows the extension
        // added below.
        X509_set_version(x, 2);
        // The shift clears the top bit, so the serial stays positive and fits eight bytes without
        // a leading zero.
        const quint64 serial = QRandomGenerator::system()->generate64() >> 1;
        ASN1_INTEGER_set_uint64(X509_get_serialNumber(x), serial);
        // Validity starts a minute back, so the certificate is already valid at the first
        // handshake.
        X509_gmtime_adj(X509_getm_notBefore(x), -60);
        X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
        X509_set_pubkey(x, key.get());
        X509_NAME *name = X509_get_subject_name(x);
        const QByteArray cn = "FakeServer " + QByteArray::number(serial);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>(cn.data()), -1, -1, 0);
        // Issuer equal to subject makes the certificate self-signed. The name is copied, so this
        // has to come after the CN has been added.
        X509_set_issuer_name(x, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        X509_EXTENSION *san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
        // X509_add_ext stores a copy, so the original still has to be freed here.
        X509_add_ext(x, san, -1);
        X509_EXTENSION_free(san);
        // Signing comes last because the signature covers every field set above; a later change
        // would invalidate it.
        if (!X509_sign(x, key.get(), EVP_sha256())) qFatal("FakeServer: cannot sign the test certificate");
    }

    QByteArray pem() const {
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert.get());
        char *data = nullptr;
        // The pointer leads into the BIO's own buffer, so the bytes are copied out before the BIO
        // is freed.
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray out(data, size);
        BIO_free(bio);
        return out;
    }
};

} // namespace

QByteArray FakeServer::Request::header(QByteArrayView name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

struct FakeServer::Private {
    explicit Private(std::unique_ptr<httplib::Server> s, QByteArray pem = {})
        : owner(std::move(s)), certificate(std::move(pem)) {}
    std::unique_ptr<httplib::Server> owner; // plain or TLS
    // Bound to what `owner` points at, so `owner` must stay declared before it: members are
    // initialised in declaration order.
    httplib::Server &server = *owner;
    const QByteArray certificate; // PEM, TLS servers only
    std::thread thread;
    int port = 0;

    // Guards the fields declared below it and the contents of each Stream. The members above are
    // set up before requests are served and are read without it.
    mutable std::mutex mutex;
    std::condition_variable wake; // new stream entries, or stopping
    bool stopping = false;
    // Keyed by routeKey(). A queue that has been used up stays in the map empty, which handle()
    // treats like a missing one.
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
    void serveBroken(const Reply &reply, httplib::Response &res);
    void waitWhileWritable(httplib::DataSink &sink);
    void hold(bool &flag, bool value);
    void waitWhileStatesHeld(std::unique_lock<std::mutex> &lock);
    bool feed(const std::shared_ptr<Stream> &stream, httplib::DataSink &sink);
    void forget(const std::shared_ptr<Stream> &stream);
    void appendToStreams(Stream::Step step, const QByteArray &bytes);
};

FakeServer::FakeServer(quint16 port) : d(std::make_unique<Private>(std::make_unique<StandinServer>())) {
    start(port);
}

FakeServer::FakeServer(Tls) {
    // Needed only during construction: the TLS context keeps its own references to the certificate
    // and key, and the PEM copy is kept for trustCertificate().
    const Certificate made;
    d = std::make_unique<Private>(std::make_unique<httplib::SSLServer>(made.cert.get(), made.key.get()),
                                  made.pem());
    start(0);
}

void FakeServer::start(quint16 port) {
    // Each open stream holds a pool thread: the default pool of 8 would starve ordinary requests.
    d->server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // stop() waits for idle keep-alive connections: keep that wait short, and close each connection
    // after its answer ("Connection: close") so that no idle one is left to wait for.
    d->server.set_keep_alive_timeout(1);
    d->server.set_keep_alive_max_count(1);
    // Captures the raw Private pointer, which stays valid because the destructor joins the server
    // thread before `d` is released.
    auto handler = [d = d.get()](const httplib::Request &req, httplib::Response &res) {
        d->handle(req, res);
    };
    // One catch-all pattern per method sends every path through handle(), so requests for unknown
    // routes are logged too before they get their 404.
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Put(".*", handler);
    d->server.Delete(".*", handler);
    d->server.Patch(".*", handler);
    if (port == 0)
        d->port = d->server.bind_to_any_port("127.0.0.1");
    else if (d->server.bind_to_port("127.0.0.1", port))
        d->port = port;
    // Catches both failures: bind_to_any_port() reports a negative number, and a refused fixed
    // port leaves the initial 0.
    if (d->port <= 0) qFatal("FakeServer: cannot bind 127.0.0.1:%d", int(port));
    // The socket is bound before the thread starts, so port() and base() are right as soon as the
    // constructor returns.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() does nothing until the server runs, so a quick destruction must not overtake the start.
    while (!d->server.is_running())
        std::this_thread::sleep_for(1ms);
}

// The order matters: the flag is set under the mutex so that no waiter can miss it between its
// check and its sleep, then all waiters are woken so that handlers can finish, and only then is
// the server stopped and joined. Without the wake-up, a held state answer would keep join()
// waiting.
FakeServer::~FakeServer() {
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    d->server.stop();
    d->thread.join();
}

QString FakeServer::base() const {
    return (d->certificate.isEmpty() ? QStringLiteral("http://127.0.0.1:%1")
                                     : QStringLiteral("https://127.0.0.1:%1"))
        .arg(d->port);
}
quint16 FakeServer::port() const { return quint16(d->port); }

void FakeServer::trustCertificate() const {
    // Starts from the current default, so certificates added earlier by other servers stay
    // trusted.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificate(QSslCertificate(d->certificate));
    QSslConfiguration::setDefaultConfiguration(conf);
}

FakeServer::Reply FakeServer::Reply::redirect(int status, const QByteArray &location) {
    Reply r{status, {}, "text/plain", 0};
    r.headers.append({"Location", location});
    return r;
}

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
    // The predicate takes and drops the mutex on each check, so the pool threads can log requests
    // between checks. The count starts from the last clearLog().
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
    // Stored first, so a client that asks for the state as soon as it sees the event finds the
    // item there. Compact JSON holds no line break, so the event is one line: {"id":1} goes out as
    // data: {"item":{"id":1},"t":"item"} and a newline.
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
    // The caller holds the lock. If states are not held, the wait returns without releasing it, so
    // the raised count is never seen from outside; waitForHeldState() therefore sees only answers
    // that are really waiting.
    ++heldStates;
    wake.wait(lock, [&] { return stopping || !holdingStates; });
    --heldStates;
}

// `flag` is one of the holding flags of this object. Callers pass it by reference without locking;
// it is written only here, under the mutex.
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
            // Marked at once, not when the step is written: openStreams() drops immediately and
            // later pushes skip the stream, while entries queued earlier still go out. After
            // push("a"), end(), push("b") the client gets "a" and a clean end.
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
        // Copied while locked, because the choice below is made after the mutex has been released.
        fromConversation = conversation;
        const QString key = routeKey(entry.method, entry.path);
        // A queued reply is used up, a default is copied and stays. With two replies queued and a
        // default set, requests one and two get the queued ones and the third gets the default.
        if (auto q = queued.find(key); q != queued.end() && !q->second.empty()) {
            reply = std::move(q->second.front());
            q->second.pop_front();
        } else if (auto def = defaults.find(key); def != defaults.end()) {
            reply = def->second;
        }
    }
    // A scripted state reply is chosen on arrival and held only afterwards. The conversation's
    // answer waits inside serveState() instead, so neither waits twice.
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
        // Waits on the condition rather than sleeping, so that shutdown cuts a long delay short.
        wake.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [&] { return stopping; });
    }
    res.status = reply.status;
    for (const auto &[name, value] : reply.headers)
        res.set_header(name.toStdString(), value.toStdString());
    if (reply.fault == Break::None)
        res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    else
        serveBroken(reply, res);
}

void FakeServer::Private::serveBroken(const Reply &reply, httplib::Response &res) {
    if (reply.fault == Break::Trickle) {
        auto body = std::make_shared<std::string>(reply.body.toStdString());
        res.set_content_provider(
            body->size(), reply.contentType.toStdString(),
            [this, body](size_t offset, size_t, httplib::DataSink &sink) {
                std::unique_lock lock(mutex);
                // True only when stopping; a time-out means the gap has passed and the next byte
                // is due. A body of 5 bytes thus takes about 500 ms.
                if (wake.wait_for(lock, std::chrono::milliseconds(trickleGapMs), [&] { return stopping; }))
                    return false;
                // Released before the write, so a slow client cannot block the test thread.
                lock.unlock();
                return sink.write(body->data() + offset, 1);
            });
        return;
    }
    // (A length-delimited body, which the server never compresses: a client that does not see the
    // "Content-Length" cannot tell a cut from an end.)
    const std::string body = reply.body.toStdString();
    // For a body of 10 bytes, Cut sends 5 and promises 10, while LongLength and Stall send all 10
    // and promise 26.
    const std::string sent = reply.fault == Break::Cut ? body.substr(0, body.size() / 2) : body;
    const size_t promised = reply.fault == Break::Cut ? body.size() : body.size() + 16;
    const bool stall = reply.fault == Break::Stall;
    res.set_content_provider(promised, reply.contentType.toStdString(),
                             [this, sent, stall](size_t, size_t, httplib::DataSink &sink) {
                                 sink.write(sent.data(), sent.size());
                                 if (stall) waitWhileWritable(sink);
                                 return false; // closes the connection short of the promised length
                             });
}

// Holds a connection open without writing until the server stops or the client has gone.
void FakeServer::Private::waitWhileWritable(httplib::DataSink &sink) {
    std::unique_lock lock(mutex);
    // No notification tells that a client has left, so the connection is checked again every
    // streamPoll.
    while (!stopping && sink.is_writable())
        wake.wait_for(lock, streamPoll);
}

// The conversation as it is now; the answer leaves once states are no longer held, and the action that
// follows an answer runs when it has been written.
void FakeServer::Private::serveState(httplib::Response &res) {
    std::unique_lock lock(mutex);
    // The snapshot is taken before the wait, so items stored while the answer is held are missing
    // from it, as with a request already in flight.
    auto body = std::make_shared<std::string>(
        QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact).toStdString());
    waitWhileStatesHeld(lock);
    // Read after the wait, so an action set while the answer was held still applies. It is copied
    // so that it can run without the mutex, and may therefore call locking methods such as
    // publish().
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
        // Registered before the headers leave, so a client that has seen them cannot miss a later
        // push. When stopping ends the wait, the stream is still added and feed() drops it on its
        // first turn.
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
        // Moved out and popped before the lock is released, since the test thread may append to
        // the queue during the write.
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
            // Taken again before the loop looks at the queue, so entries pushed during the write
            // go out in this same turn.
            lock.lock();
            if (!written) return false;
        }
        }
    }
    // Nothing to write: a client that has gone ends the stream here rather than at the next push.
    return sink.is_writable();
}

// Called when the response is released, however the stream ended. A stream whose client left
// without end() or cut() counts as open until this point.
void FakeServer::Private::forget(const std::shared_ptr<Stream> &stream) {
    std::lock_guard lock(mutex);
    streams.removeOne(stream);
}
