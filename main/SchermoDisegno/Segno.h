#pragma once
// One mark drawn over the screen, as the screen helper's server sends it: "evidenzia" (a rectangle) or
// "parola" (a word pill), in fractions of the primary screen (origin top-left, y growing downwards).
// Read strictly: a required key missing, null or of another type fails the mark.
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <optional>

struct Segno {
    QString tipo;
    double x = 0, y = 0;
    std::optional<double> w, h, x2, y2;
    std::optional<QString> testo;

    static std::optional<Segno> read(const QJsonValue &v);
    QVariantMap toVariant() const; // for the overlay view
    bool operator==(const Segno &) const = default;
};
