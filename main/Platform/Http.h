#pragma once
// The process's one HTTP client: a single QNetworkAccessManager with a single cookie jar, and coroutine
// helpers that report an exchange as "HTTP status and body" or "no HTTP status" (transport failure).
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <optional>

namespace Http {

using namespace std::chrono_literals;

// Time-out used where a request has no time-out of its own.
inline constexpr std::chrono::milliseconds defaultTimeout = 60s;

struct Reply {
    std::optional<int> status; // absent when the exchange failed before any HTTP status arrived
    QByteArray body;
};

QNetworkAccessManager &manager();

QNetworkRequest request(const QUrl &url, std::chrono::milliseconds timeout = defaultTimeout);

QCoro::Task<Reply> get(const QUrl &url, std::chrono::milliseconds timeout = defaultTimeout);
QCoro::Task<Reply> postJson(const QUrl &url, const QByteArray &json,
                            std::chrono::milliseconds timeout = defaultTimeout);
// Sends an already built request and waits for the whole answer.
QCoro::Task<Reply> send(QNetworkReply *reply);

// The HTTP status of a reply, or nothing when none arrived.
std::optional<int> status(const QNetworkReply *reply);

} // namespace Http
