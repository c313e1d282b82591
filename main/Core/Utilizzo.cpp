#include "Core/Utilizzo.h"

#include "Core/Defaults.h"

#include <limits>

namespace Utilizzo {

QString chiave(const QString &kind, const QDateTime &now) {
    return QStringLiteral("uso-") + now.toUTC().date().toString(Qt::ISODate) + u'-' + kind;
}

void conta(const QString &kind, const QDateTime &now) {
    // One key for the read and the write, so an increment that straddles midnight stays on one day.
    const QString key = chiave(kind, now);
    const qint64 n = Defaults::shared().integer(key).value_or(0);
    if (n == std::numeric_limits<qint64>::max()) return; // saturates instead of wrapping round
    Defaults::shared().set(key, n + 1);
}

qint64 oggi(const QString &kind, const QDateTime &now) {
    return Defaults::shared().integer(chiave(kind, now)).value_or(0);
}

} // namespace Utilizzo
