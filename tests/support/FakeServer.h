#pragma once
// A scriptable chat server for tests: a real HTTP server on 127.0.0.1 (its own threads) whose answers
// the test queues per route, which logs every request, and whose event stream (GET /api/events) the
// test feeds byte by byte, ends cleanly or cuts.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

class FakeServer {
public:
    // Ways an answer can break once its status line and headers have gone out.
    enum class Break {
        None,
        LongLength, // "Content-Length" promises more than the body; the body goes out, the connection closes
        Cut,        // the first half of the body goes out, then the connection drops
        Stall,      // "Content-Length" promises more than the body; the body goes out, then nothing more
                    // until the client gives up
        Trickle,    // the body goes out one byte every trickleGapMs: never silent for long, whole only late
    };
    static constexpr int trickleGapMs = 100;

    struct Reply {
        int status = 200;
        QByteArray body = "{}";
        QByteArray contentType = "application/json";
        int delayMs = 0; // the answer leaves this long after the request arrived
        QList<QPair<QByteArray, QByteArray>> headers{}; // added to the answer's own
        Break fault = Break::None;

        // A redirect to `location` (a path on this server or a whole URL).
        static Reply redirect(int status, const QByteArray &location);
    };

    struct Request {
        QByteArray method;
        QString path; // without the query
        QUrlQuery query;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;

        // The first header of that name (case-insensitive), or an empty array.
        QByteArray header(QByteArrayView name) const;
    };

    // Binds the given port (0: one the OS chooses) and serves at once. A test that needs an address
    // where nothing listens yet takes the port of a fake it has destroyed.
    explicit FakeServer(quint16 port = 0);
    // The same over https on a port the OS chooses, with a throw-away self-signed certificate for
    // 127.0.0.1 made now. trustCertificate() makes this process's TLS clients accept it.
    struct Tls {};
    explicit FakeServer(Tls);
    // Ends open streams and stops the server; returns within about a second at most.
    ~FakeServer();
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    // "http://127.0.0.1:PORT" ("https://" for a TLS server)
    QString base() const;
    quint16 port() const;
    // Adds this server's certificate to the authorities every new request trusts (TLS servers only).
    void trustCertificate() const;

    // Answers for a route (method and exact path): queued replies are used first, one per request, in
    // order; then the route's default; a route with neither answers 404.
    void queue(const QByteArray &method, const QString &path, Reply reply);
    void setDefault(const QByteArray &method, const QString &path, Reply reply);

    QList<Request> requests() const;
    QList<Request> requests(const QString &path) const;
    int count(const QString &path) const { return int(requests(path).size()); }
    void clearLog();
    // Runs the event loop until `count` requests for `path` have arrived; false on time-out.
    bool waitFor(const QString &path, int count, int timeoutMs = 5000) const;

    // The event stream. GET /api/events streams unless a reply is queued or set for it. Each open
    // stream has its own queue, fed in order: push() writes raw bytes as one chunk (the test writes
    // the "data: ...\n" lines itself), end() finishes the stream with the final chunk, cut() drops the
    // connection without it. Bytes pushed while no stream is open are lost: wait for the stream first.
    // A stall is simply not pushing.
    void push(const QByteArray &raw);
    void end();
    void cut();
    // Streams that are open and have not been ended or cut.
    int openStreams() const;
    // Runs the event loop until exactly `count` streams are open; false on time-out.
    bool waitForStreams(int count, int timeoutMs = 5000) const;

    // A conversation kept as a real server keeps it. Once served, GET /api/state (when no reply is queued
    // or set for it) answers {"items": [...]} with the items stored when the request arrived.
    void serveConversation();
    // Stores an item, as a server does before it tells anyone.
    void store(const QJsonObject &item);
    // Stores an item, then writes its "item" event line to every open stream.
    void publish(const QJsonObject &item);
    QJsonArray stored() const;
    // While held, state answers wait (the conversation's after taking their snapshot: the request is in
    // flight), and new streams wait before they subscribe (no headers yet). Releasing lets them go on.
    void holdStates(bool hold);
    void holdStreams(bool hold);
    // Runs the event loop until a state answer is being held; false on time-out.
    bool waitForHeldState(int timeoutMs = 5000) const;
    // Runs on the server's thread after each conversation state answer has been written.
    void afterStateAnswer(std::function<void()> action);

private:
    void start(quint16 port);

    struct Private;
    std::unique_ptr<Private> d;
};
