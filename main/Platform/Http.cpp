#include "Platform/Http.h"

#include "Platform/Await.h"

#include <QCoreApplication>
#include <QNetworkCookieJar>
#include <QPointer>

namespace Http {

QNetworkAccessManager &manager() {
    // Lives as long as the application object; one cookie jar serves every request.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) {
        nam = new QNetworkAccessManager(QCoreApplication::instance());
        nam->setCookieJar(new QNetworkCookieJar(nam));
        nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *nam;
}

QNetworkRequest request(const QUrl &url, std::chrono::milliseconds timeout) {
    QNetworkRequest req(url);
    req.setTransferTimeout(int(timeout.count()));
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

// Whether a finished reply is a complete answer: it has a status, and any error it reports is Qt's
// account of that status (a 404, a 500), not a failure of the transfer after the headers. (Qt 6.4
// sometimes takes a chunked body cut by a closed connection for its end: that reply passes too.)
static bool complete(const QNetworkReply *reply) {
    const std::optional<int> code = status(reply);
    if (!code) return false;
    return reply->error() == QNetworkReply::NoError || (*code >= 400 && reportsStatus(reply->error()));
}

QCoro::Task<Reply> send(QNetworkReply *reply) {
    QPointer<QNetworkReply> alive(reply);
    if (!reply->isFinished()) co_await AnySignal().on(reply, &QNetworkReply::finished);
    // Destroyed with its manager (at exit): no answer.
    if (!alive) co_return Reply{std::nullopt, {}, QNetworkReply::OperationCanceledError};
    Reply out;
    if (complete(reply)) {
        out.status = status(reply);
        out.body = reply->readAll();
    } else {
        // A reply that is not HTTP at all has neither a status nor an error.
        out.failure =
            reply->error() != QNetworkReply::NoError ? reply->error() : QNetworkReply::ProtocolFailure;
    }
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
