#pragma once
// The screen helper's wire records: the answer to a step with its marks and target, the error and
// human-check bodies, and the routing endpoint's yes or no. Readers are strict, like the chat's: a
// required key missing, null or of another type fails the record and everything that encloses it; an
// optional key missing or null leaves the field absent; unknown keys are ignored. Every number may be
// written as an integer.
#include "Platform/Http.h"
#include "SchermoDisegno/Segno.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A rectangle in fractions of the primary screen, origin top-left, y growing downwards.
struct Riquadro {
    double x = 0, y = 0, w = 0, h = 0;

    static std::optional<Riquadro> read(const QJsonValue &v);
    bool operator==(const Riquadro &) const = default;
};

// The answer to one step.
struct Passo {
    QString id;
    QStringList bolle;
    QList<Segno> segni;
    std::optional<Riquadro> bersaglio;
    bool fine = false;
    qint64 passo = 0;

    static std::optional<Passo> read(const QJsonValue &v);
};

// The error body of the step endpoint.
struct Errore {
    QString error;
    static std::optional<Errore> read(const QJsonValue &v);
};

// The body of a 429 reply: "robot" asks for a human check.
struct CodiceRisposta {
    std::optional<QString> code;
    static std::optional<CodiceRisposta> read(const QJsonValue &v);
};

// The routing endpoint's answer: the boolean "schermo" of a 200 reply whose body is a JSON object;
// nothing for any other reply (a failure, another status, another body, a "schermo" of another type).
std::optional<bool> readSmista(const Http::Reply &reply);
