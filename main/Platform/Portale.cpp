#include "Platform/Portale.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

// Start-up never waits for it; this only bounds how long a silent portal keeps the question open.
constexpr int answerTimeoutMs = 5000;

// ReadOne answers the value in one variant; the older Read wraps it in a second one.
Portale::Preferenza leggi(QVariant value) {
    for (int depth = 0; depth < 3 && value.typeId() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::UInt) return Portale::Preferenza::Nessuna;
    switch (value.toUInt()) {
    case 1:
        return Portale::Preferenza::Scura;
    case 2:
        return Portale::Preferenza::Chiara;
    default:
        return Portale::Preferenza::Nessuna;
    }
}

} // namespace

Portale &Portale::shared() {
    // A connection of its own: Qt's shared session connection holds incoming messages back until the
    // event loop runs and can then deliver them out of order, so the last change heard might not be the
    // last one made.
    static Portale *portale = new Portale(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("lumetto-portale")));
    return *portale;
}

Portale::Portale(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) {
    if (!m_bus.isConnected()) return;
    // The slot's argument types are looked up by name, so QDBusVariant must be registered first.
    qRegisterMetaType<QDBusVariant>();
    // Changes are heard only from the portal's own name, never from another sender on the bus.
    m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    ask(QStringLiteral("ReadOne"));
}

void Portale::ask(const QString &method) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message << group << key;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(message, answerTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher *done) { answered(done, method); });
}

void Portale::answered(QDBusPendingCallWatcher *call, const QString &method) {
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // Portals before version 2 of the interface have only Read.
    if (reply.isError() && reply.error().type() == QDBusError::UnknownMethod && method == u"ReadOne") {
        ask(QStringLiteral("Read"));
        return;
    }
    if (reply.isError() || m_heard) return;
    set(leggi(reply.argumentAt(0)));
}

void Portale::settingChanged(const QString &changedGroup, const QString &changedKey,
                             const QDBusVariant &value) {
    if (changedGroup != group || changedKey != key) return;
    m_heard = true;
    set(leggi(value.variant()));
}

void Portale::set(Preferenza preferenza) {
    if (preferenza == m_preferenza) return;
    m_preferenza = preferenza;
    emit preferenzaChanged();
}
