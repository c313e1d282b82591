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
        nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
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

QCoro::Task<Reply> send(QNetworkReply *reply) {
    QPointer<QNetworkReply> alive(reply);
    if (!reply->isFinished()) co_await AnySignal().on(reply, &QNetworkReply::finished);
    if (!alive) co_return Reply{}; // destroyed with its manager (at exit): no HTTP status
    Reply out{status(reply), reply->readAll()};
    reply->deleteLater();
    co_return out;
}

QCoro::Task<Reply> get(const QUrl &url, std::chrono::milliseconds timeout) {
    co_return co_await send(manager().get(request(url, timeout)));
}

QCoro::Task<Reply> postJson(const QUrl &url, const QByteArray &json, std::chrono::milliseconds timeout) {
    QNetworkRequest req = request(url, timeout);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    co_return co_await send(manager().post(req, json));
}

} // namespace Http
