/*
 * Runs a private D-Bus session bus and plays the desktop portal's Settings service on it, so that
 * a client can be tested against a portal that is present, absent, old, slow or changing. The
 * constructor starts the daemon and opens the portal's connection, which open() and close() then
 * use to put the service on the bus and take it off. Reads arrive at the exported Settings object,
 * which answers from its current value or, while holding, keeps the question until release().
 * Value, held questions and the log of calls live in that object, so they last from one open() to
 * the next close().
 */
#include "FakePortale.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString portalConnection = QStringLiteral("fake-portal");
// A second connection has its own unique name on the bus and doesn't own the service, so its
// signals come from a stranger.
const QString otherConnection = QStringLiteral("fake-portal-other");
} // namespace

class FakePortale::Settings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Empty means that the setting doesn't exist, and a read then gets the NotFound error.
    std::optional<uint> value;
    int version = 2;
    bool holding = false;
    QList<QPair<QDBusMessage, std::optional<uint>>> held; // each question with the value it asked about
    // Method names in order of arrival. A ReadOne refused for its version never reaches answer()
    // and isn't listed.
    QStringList questions;

public slots:
    QDBusVariant ReadOne(const QString &group, const QString &key) {
        if (version < 2) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return answer(QStringLiteral("ReadOne"), group, key);
    }
    QDBusVariant Read(const QString &group, const QString &key) {
        return answer(QStringLiteral("Read"), group, key);
    }

private:
    QDBusVariant answer(const QString &method, const QString &group, const QString &key) {
        questions << method;
        if (holding) {
            // Stops Qt from replying when the slot returns. The value is stored with the message,
            // so a change() made before release() doesn't alter this answer.
            setDelayedReply(true);
            held.append({message(), value});
            return {};
        }
        if (group != u"org.freedesktop.appearance" || key != u"color-scheme" || !value) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return wrap(method, *value);
    }

public:
    // Read puts the value in one variant more than ReadOne does: for 1, ReadOne gives a variant
    // holding 1, and Read a variant holding a variant holding 1. Public because release() needs it
    // too.
    static QDBusVariant wrap(const QString &method, uint value) {
        const QDBusVariant inner(QVariant::fromValue(value));
        return method == u"Read" ? QDBusVariant(QVariant::fromValue(inner)) : inner;
    }
};

FakePortale::FakePortale() {
    // Only what a session bus needs: no service files, so a missing portal stays missing.
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly)) return;
    config.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>\n")
            .arg(m_dir.path())
            .toUtf8());
    // Puts the buffered text on disk before the daemon reads the file.
    config.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    // Waits for a whole line, as the address may come in pieces. If the daemon can't start, exits
    // or stays silent for 30 seconds, the loop ends, the address stays empty and m_started becomes
    // false.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(30000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    m_started =
        !m_address.isEmpty() && QDBusConnection::connectToBus(m_address, portalConnection).isConnected();
}

FakePortale::~FakePortale() {
    // The service must go while its connection still exists, and the connections before the daemon
    // that carries them.
    close();
    QDBusConnection::disconnectFromBus(portalConnection);
    QDBusConnection::disconnectFromBus(otherConnection);
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

QDBusConnection FakePortale::connect(const QString &name) const {
    return QDBusConnection::connectToBus(m_address, name);
}

bool FakePortale::open(std::optional<uint> colorScheme, int version) {
    // Opening again starts afresh, with no log, no held questions and holding off.
    close();
    m_settings = std::make_unique<Settings>();
    m_settings->value = colorScheme;
    m_settings->version = version;
    QDBusConnection bus(portalConnection);
    // The object comes before the name, so a client that sees the service appear can call it at
    // once.
    return bus.registerObject(path, m_settings.get(), QDBusConnection::ExportAllSlots) &&
           bus.registerService(service);
}

void FakePortale::close() {
    if (!m_settings) return;
    QDBusConnection bus(portalConnection);
    bus.unregisterService(service);
    bus.unregisterObject(path);
    // Questions still held are dropped here without a reply.
    m_settings.reset();
}

void FakePortale::change(uint colorScheme) {
    // The new value is set before the signal goes out, so a client that reads on hearing it gets
    // the new one. With the portal closed, only the signal is sent.
    if (m_settings) m_settings->value = colorScheme;
    signal(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), colorScheme);
}

void FakePortale::signal(const QString &group, const QString &key, uint value, bool fromPortal) {
    QDBusMessage message = QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
    message << group << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
    QDBusConnection bus = fromPortal ? QDBusConnection(portalConnection) : connect(otherConnection);
    bus.send(message);
}

// Turning holding off affects later questions only; those already held wait for release().
void FakePortale::hold(bool holding) {
    if (m_settings) m_settings->holding = holding;
}

void FakePortale::release() {
    if (!m_settings) return;
    QDBusConnection bus(portalConnection);
    // The list is emptied as it is taken, so a second release() doesn't answer the same question
    // twice. A question held at 1 is answered with 1 even after change(2).
    for (const auto &[question, value] : std::exchange(m_settings->held, {}))
        bus.send(value ? question.createReply(QVariant::fromValue(Settings::wrap(question.member(), *value)))
                       : question.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                   QStringLiteral("Requested setting not found")));
}

QStringList FakePortale::questions() const { return m_settings ? m_settings->questions : QStringList(); }

#include "FakePortale.moc"
