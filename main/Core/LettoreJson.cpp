/*
 * Turns a raw body into one JSON value, then checks a value's type before handing out its content,
 * so a mismatch comes back as nullopt and not as Qt's default of 0, false or an empty string.
 * Campi builds its field reads on these functions and uses assente to tell a missing field from
 * one of the wrong type.
 */
#include "Core/LettoreJson.h"

#include <QJsonDocument>

#include <cmath>

namespace LettoreJson {

std::optional<QJsonValue> valore(const QByteArray &body) {
    // QJsonDocument holds only objects and arrays: a body of one value is read as a one-element array.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson('[' + body + ']', &error);
    // An empty body becomes `[]` with no element and `1,2` becomes two, so the size test refuses
    // both.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

bool assente(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

std::optional<QString> testo(const QJsonValue &v) {
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<double> numero(const QJsonValue &v) {
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

std::optional<qint64> intero(const QJsonValue &v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // 3.0 gives 3, 3.5 fails the floor test and 1e300 fails the bound, which also keeps the cast
    // within qint64.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0) return std::nullopt;
    return qint64(d);
}

std::optional<bool> flag(const QJsonValue &v) {
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

std::optional<QStringList> testi(const QJsonValue &v) {
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    // One bad item discards the whole list, while an empty array gives an empty list and not
    // nullopt.
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isString()) return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

std::optional<QJsonArray> oggetti(const QJsonValue &v) {
    if (!v.isArray()) return std::nullopt;
    const QJsonArray a = v.toArray();
    for (const QJsonValue &item : a)
        if (!item.isObject()) return std::nullopt;
    return a;
}

} // namespace LettoreJson
