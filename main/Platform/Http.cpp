#include "Platform/Http.h"

#include "Platform/Await.h"

#include <algorithm>

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lumettoHttp, "lumetto.http", QtCriticalMsg)

namespace Http {

// Where a request carries the time its whole exchange may take, in milliseconds.
static constexpr auto deadlineAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

namespace {

// Qt's own time-out counts only silence; this one counts from the moment the request is made.
class Manager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        const QVariant deadline = request.attribute(deadlineAttribute);
        if (deadline.isValid() && !reply->isFinished()) {
            auto *timer = new QTimer(reply);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
            connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
            timer->start(deadline.toInt());
        }
        return reply;
    }
};

} // namespace

QNetworkAccessManager *newManager(QObject *parent) {
    auto *nam = new Manager(parent);
    nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return nam;
}

QNetworkAccessManager &manager() {
    // Lives as long as the application object; one cookie jar serves every request.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) {
        nam = newManager(QCoreApplication::instance());
        nam->setCookieJar(new QNetworkCookieJar(nam));
    }
    return *nam;
}

QNetworkRequest request(const QUrl &url, std::chrono::milliseconds timeout) {
    QNetworkRequest req(url);
    req.setAttribute(deadlineAttribute, qint64(timeout.count()));
    return req;
}

QNetworkRequest streamRequest(const QUrl &url, std::chrono::milliseconds silence) {
    QNetworkRequest req(url);
    req.setTransferTimeout(int(silence.count()));
    return req;
}

std::optional<int> status(const QNetworkReply *reply) {
    const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!v.isValid()) return std::nullopt;
    return v.toInt();
}

// The errors Qt derives from an HTTP error status once the whole answer has arrived.
static bool reportsStatus(QNetworkReply::NetworkError error) {
    using E = QNetworkReply;
    switch (error) {
    case E::ProtocolInvalidOperationError:    // 400, 418
    case E::ProxyAuthenticationRequiredError: // 407
        return true;
    case E::ContentReSendError: // a redirect whose body could not be sent again
        return false;
    default:
        return (error >= E::ContentAccessDenied && error <= E::UnknownContentError) ||
               (error >= E::InternalServerError && error <= E::UnknownServerError);
    }
}

// Whether a finished reply is a complete answer: it has a status, any error it reports is Qt's account
// of that status (a 404, a 500) rather than a failure of the transfer after the headers, and its body
// is as long as its "Content-Length" says. Qt 6.4 sometimes takes a connection closed in the middle of
// a body for the body's end; it drops "Content-Length" only when it has decompressed the body. (A
// chunked body cut that way cannot be told from a whole one: it passes.)
static bool complete(const QNetworkReply *reply, qint64 received) {
    const std::optional<int> code = status(reply);
    if (!code) return false;
    if (reply->error() != QNetworkReply::NoError && !(*code >= 400 && reportsStatus(reply->error())))
        return false;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return !length.isValid() || length.toLongLong() == received;
}

namespace {

// Takes a reply's body out of it as it arrives. Left in the reply to the end, a long body would be held
// twice once it is whole: in the reply's buffers and in the copy read out of them.
class BodyReader {
public:
    explicit BodyReader(QNetworkReply *reply) : m_reply(reply) {
        // While the GUI thread is busy the transfer pauses once this much waits, instead of piling up.
        reply->setReadBufferSize(readBuffer);
        m_connection = QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { take(); });
    }
    ~BodyReader() { QObject::disconnect(m_connection); }
    BodyReader(const BodyReader &) = delete;
    BodyReader &operator=(const BodyReader &) = delete;

    // The whole body, once the reply has finished.
    QByteArray finish() {
        take();
        return std::move(m_body);
    }

private:
    void take() {
        if (!m_reply) return;
        if (m_body.isNull()) {
            // Room for the length the server announces, up to a bound: room not written to costs no
            // memory, and a larger body grows as it comes.
            const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            m_body.reserve(qsizetype(std::clamp<qint64>(announced, 0, qint64(256) << 20)));
        }
        // Read straight into the body's end: no piece is held twice.
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0) return;
        const qsizetype had = m_body.size();
        m_body.resize(had + qsizetype(available));
        const qint64 read = m_reply->read(m_body.data() + had, available);
        m_body.resize(had + qsizetype(std::max<qint64>(read, 0)));
    }

    static constexpr qint64 readBuffer = 4 << 20;

    QPointer<QNetworkReply> m_reply;
    QMetaObject::Connection m_connection;
    QByteArray m_body;
};

} // namespace

QCoro::Task<Reply> send(QNetworkReply *reply) {
    QPointer<QNetworkReply> alive(reply);
    BodyReader reader(reply);
    if (!reply->isFinished()) co_await AnySignal().on(reply, &QNetworkReply::finished);
    // Destroyed with its manager (at exit): no answer.
    if (!alive) co_return Reply{std::nullopt, {}, QNetworkReply::OperationCanceledError};
    Reply out;
    QByteArray body = reader.finish();
    if (complete(reply, body.size())) {
        out.status = status(reply);
        out.body = std::move(body);
    } else if (reply->error() != QNetworkReply::NoError) {
        out.failure = reply->error();
    } else {
        // A status without its whole body, or a reply that is not HTTP at all.
        out.failure = status(reply) ? QNetworkReply::RemoteHostClosedError : QNetworkReply::ProtocolFailure;
    }
    // Addresses are logged without their query and user parts, which may carry tokens.
    const auto where = [&] { return reply->url().toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo); };
    if (!out.status)
        qCWarning(lumettoHttp) << "no answer from" << where() << out.failure;
    else if (*out.status >= 400)
        qCWarning(lumettoHttp) << "HTTP" << *out.status << "from" << where();
    reply->deleteLater();
    co_return out;
}

QCoro::Task<Reply> get(QUrl url, std::chrono::milliseconds timeout) {
    co_return co_await send(manager().get(request(url, timeout)));
}

QCoro::Task<Reply> postJson(QUrl url, QByteArray json, std::chrono::milliseconds timeout) {
    QNetworkRequest req = request(url, timeout);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    co_return co_await send(manager().post(req, json));
}

} // namespace Http
