#pragma once
// The process's one HTTP client: a single QNetworkAccessManager with a single cookie jar, and coroutine
// helpers that report an exchange as a complete answer (HTTP status and body) or a transport failure.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// "lumetto.http": requests that got no answer or an HTTP error status. Quiet unless enabled
// (QT_LOGGING_RULES="lumetto.*=true"), like every category of the app.
Q_DECLARE_LOGGING_CATEGORY(lumettoHttp)

namespace Http {

using namespace std::chrono_literals;

// Time-out used where a request has no time-out of its own.
inline constexpr std::chrono::milliseconds defaultTimeout = 60s;

// How one exchange ended. Only a complete answer has an HTTP status: an exchange that failed before
// its answer was whole (no connection, a time-out, a body cut short, a refused redirect) has none and
// says why instead. An HTTP error status (a 500, say) is a complete answer.
struct Reply {
    std::optional<int> status; // absent: a transport failure
    QByteArray body;           // the whole body of a complete answer; empty after a failure
    QNetworkReply::NetworkError failure = QNetworkReply::NoError; // why there is no status
};

// Why a request did not give its caller what it needed: the exchange as it ended (an HTTP status and
// body when an answer came, the transport failure when none did, nothing at all when no request was
// made) and the text the student is shown. Each feature words its own texts.
struct Errore {
    Reply risposta;
    QString testo;
    std::optional<int> status() const { return risposta.status; }
};

// A value, or the error that took its place.
template <typename T> struct Esito {
    std::optional<T> valore;
    Errore errore; // meaningful only without a value

    static Esito ok(T v) { return {std::move(v), {}}; }
    static Esito fallito(Errore e) { return {std::nullopt, std::move(e)}; }
    explicit operator bool() const { return valore.has_value(); }
};

// Follows redirects, never from https to http; a 307 or 308 keeps the method and the body.
QNetworkAccessManager &manager();
// A manager of the same rules for another thread (without the shared cookie jar, which belongs to the
// GUI thread).
QNetworkAccessManager *newManager(QObject *parent);

// A request whose whole exchange (connection, redirects, headers and body) ends by `timeout`: a server
// that keeps sending a byte now and then cannot hold it longer. Past it the reply is aborted, which
// reports OperationCanceledError. Only managers made here apply it.
QNetworkRequest request(const QUrl &url, std::chrono::milliseconds timeout = defaultTimeout);
// A request meant to stay open for as long as data keeps coming: it fails only after `silence` without
// any.
QNetworkRequest streamRequest(const QUrl &url, std::chrono::milliseconds silence);

QCoro::Task<Reply> get(QUrl url, std::chrono::milliseconds timeout = defaultTimeout);
QCoro::Task<Reply> postJson(QUrl url, QByteArray json, std::chrono::milliseconds timeout = defaultTimeout);
// Waits for the whole answer of a request that has been sent, and disposes of the reply.
QCoro::Task<Reply> send(QNetworkReply *reply);

// The code of the status line of a reply, or nothing when none arrived. It says nothing about whether
// the body arrived whole: send() decides that.
std::optional<int> status(const QNetworkReply *reply);

} // namespace Http
