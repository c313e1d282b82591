#pragma once
// Per-day usage counters in the user defaults: "uso-" + the UTC date (yyyy-MM-dd) + "-" + kind. The day
// changes at midnight UTC; counters of past days stay where they are. Kinds: "schermo", "lezione".
#include <QDateTime>
#include <QString>

namespace Utilizzo {

// The counter key of a kind on the day of `now`.
QString chiave(const QString &kind, const QDateTime &now = QDateTime::currentDateTimeUtc());
// Adds one to the counter of the day of `now`.
void conta(const QString &kind, const QDateTime &now = QDateTime::currentDateTimeUtc());
// The counter of the day of `now`; 0 when absent.
qint64 oggi(const QString &kind, const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace Utilizzo
