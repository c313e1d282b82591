#pragma once
// A lesson reply read by key, through the typed reads of `LettoreJson`: a value of another type counts
// as absent, a list with one item of the wrong type is absent as a whole, and an integer is a number
// without a fraction.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Risposta {

std::optional<QString> testo(const QJsonObject &r, const char *key);
std::optional<QJsonArray> oggetti(const QJsonObject &r, const char *key);
std::optional<QStringList> testi(const QJsonObject &r, const char *key);
std::optional<qint64> intero(const QJsonObject &r, const char *key);
// The first `n` items of a list.
QJsonArray primi(const QJsonArray &a, int n);
// A value as the check line prints it: a text as it is, a number in plain decimal.
QString comeTesto(const QJsonValue &v);

} // namespace Risposta
