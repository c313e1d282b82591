/*
 * Reads single fields of a JSON reply by key and writes JSON values out as text. A missing key
 * gives an undefined `QJsonValue`, which goes through the same `LettoreJson` read as a value that
 * is there, so the callers need no separate test for the key.
 */
#include "Lezione/Risposta.h"

#include "Core/LettoreJson.h"

#include <QJsonDocument>
#include <QLocale>

namespace Risposta {

std::optional<QString> testo(const QJsonObject &r, const char *key) {
    return LettoreJson::testo(r.value(QLatin1String(key)));
}

std::optional<QJsonArray> oggetti(const QJsonObject &r, const char *key) {
    return LettoreJson::oggetti(r.value(QLatin1String(key)));
}

std::optional<QStringList> testi(const QJsonObject &r, const char *key) {
    return LettoreJson::testi(r.value(QLatin1String(key)));
}

std::optional<qint64> intero(const QJsonObject &r, const char *key) {
    return LettoreJson::intero(r.value(QLatin1String(key)));
}

QJsonArray primi(const QJsonArray &a, int n) {
    QJsonArray out;
    // The result is the whole list when `n` exceeds its size, and an empty one when `n` is zero or
    // negative.
    for (qsizetype i = 0; i < a.size() && i < n; ++i)
        out.append(a[i]);
    return out;
}

QString comeTesto(const QJsonValue &v) {
    if (v.isString()) return v.toString();
    // Shortest form that reads back as the same double: 0.1 gives "0.1", not
    // "0.10000000000000001".
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull()) return QStringLiteral("null");
    if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    // Only an undefined value gets here, since a JSON null already gave "null".
    return {};
}

} // namespace Risposta
