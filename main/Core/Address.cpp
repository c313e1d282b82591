/*
 * Resolves an address afresh on each call, so a changed setting shows at the next call and not in
 * a value already handed out.
 */
#include "Core/Address.h"

#include "Core/Defaults.h"

#include <QProcessEnvironment>

#ifndef LUMETTO_DEFAULT_SERVER
#error "LUMETTO_DEFAULT_SERVER is a build setting"
#endif

namespace Address {

QString builtIn() { return QStringLiteral(LUMETTO_DEFAULT_SERVER); }

QString chain(const char *env, const QString &key, const QString &next) {
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    const QString name = QString::fromLatin1(env);
    if (system.contains(name)) return system.value(name);
    // A default held as a number reads as absent and gives way to `next`.
    return Defaults::shared().string(key).value_or(next);
}

QString chatServer() { return chain("LUMETTO_SERVER", QStringLiteral("server"), builtIn()); }

} // namespace Address
