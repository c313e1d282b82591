#pragma once
// The lab's error form, shared by the lesson and the notebook requests: for the student the server's
// "error" text when it is a string, else "errore del lab"; a transport failure keeps the platform's own
// words.
#include "Core/L.h"
#include "Platform/Http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QString>

namespace ErroreLab {

// An answer the lab refused: its "error" text when that is a string (`risposta` is its body as read).
inline Http::Errore rifiutata(Http::Reply reply, const QJsonObject &risposta) {
    const QJsonValue e = risposta.value(QLatin1String("error"));
    return {std::move(reply), e.isString() ? e.toString() : L::erroreLab()};
}
inline Http::Errore rifiutata(Http::Reply reply) {
    const QJsonObject risposta = QJsonDocument::fromJson(reply.body).object();
    return rifiutata(std::move(reply), risposta);
}
// A lab address that is empty or not an absolute http(s) URL: no request was made.
inline Http::Errore senzaIndirizzo() { return {{}, L::erroreLab()}; }
// An answer that came whole but is not what a lab server sends.
inline Http::Errore illeggibile(Http::Reply reply) { return {std::move(reply), L::qIllegibile()}; }

// A request that got no answer: the platform's description of why.
inline Http::Errore trasporto(Http::Reply reply) {
    QString testo;
    switch (reply.failure) {
    case QNetworkReply::ConnectionRefusedError:
        testo = QStringLiteral("Connection refused");
        break;
    case QNetworkReply::RemoteHostClosedError:
        testo = QStringLiteral("Remote host closed");
        break;
    case QNetworkReply::HostNotFoundError:
        testo = QStringLiteral("Host not found");
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        testo = QStringLiteral("The request timed out.");
        break;
    default:
        testo = QStringLiteral("Network error %1").arg(int(reply.failure));
    }
    return {std::move(reply), testo};
}

} // namespace ErroreLab
