#include "Lezione/Risposta.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace Risposta {

std::optional<QString> testo(const QJsonObject &r, const char *key) {
    const QJsonValue v = r.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<QJsonArray> oggetti(const QJsonObject &r, const char *key) {
    const QJsonValue v = r.value(QLatin1String(key));
    if (!v.isArray()) return std::nullopt;
    const QJsonArray a = v.toArray();
    for (const QJsonValue &item : a)
        if (!item.isObject()) return std::nullopt;
    return a;
}

std::optional<QStringList> testi(const QJsonObject &r, const char *key) {
    const QJsonValue v = r.value(QLatin1String(key));
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isString()) return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

std::optional<qint64> intero(const QJsonObject &r, const char *key) {
    const QJsonValue v = r.value(QLatin1String(key));
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // Integral and within the range a double holds exactly.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0) return std::nullopt;
    return qint64(d);
}

QJsonArray primi(const QJsonArray &a, int n) {
    QJsonArray out;
    for (qsizetype i = 0; i < a.size() && i < n; ++i)
        out.append(a[i]);
    return out;
}

QString comeTesto(const QJsonValue &v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull()) return QStringLiteral("null");
    if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return {};
}

} // namespace Risposta
