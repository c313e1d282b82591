#pragma once
// The lab's error form, shared by the lesson and the notebook requests: domain "lab", code 0, and for
// the student the server's "error" text, else "errore del lab". A transport failure keeps the
// platform's own description.
#include "Chat/L.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QString>

#include <optional>

struct ErroreLab {
    static constexpr const char *dominio = "lab";
    int codice = 0;
    QString descrizione;
    std::optional<int> status = std::nullopt; // the reply's HTTP status, when one came

    // The error a refused answer stands for: its "error" text when that is a string.
    static ErroreLab da(const QJsonObject &risposta) {
        const QJsonValue e = risposta.value(QLatin1String("error"));
        return {0, e.isString() ? e.toString() : L::erroreLab()};
    }
    static ErroreLab generico() { return {0, L::erroreLab()}; }
    // An answer that came whole but is not what a lab server sends.
    static ErroreLab illeggibile() { return {0, L::qIllegibile()}; }
    // A request that got no answer: the platform's description of why.
    static ErroreLab trasporto(QNetworkReply::NetworkError failure);
};

// The platform's words for a transport failure.
inline ErroreLab ErroreLab::trasporto(QNetworkReply::NetworkError failure) {
    switch (failure) {
    case QNetworkReply::ConnectionRefusedError:
        return {0, QStringLiteral("Connection refused")};
    case QNetworkReply::RemoteHostClosedError:
        return {0, QStringLiteral("Remote host closed")};
    case QNetworkReply::HostNotFoundError:
        return {0, QStringLiteral("Host not found")};
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return {0, QStringLiteral("The request timed out.")};
    default:
        return {0, QStringLiteral("Network error %1").arg(int(failure))};
    }
}
