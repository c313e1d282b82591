#pragma once
// A private session bus (its own dbus-daemon, with nothing to activate) and on it a stand-in for the
// desktop's settings portal: org.freedesktop.portal.Desktop at /org/freedesktop/portal/desktop, whose
// org.freedesktop.portal.Settings answers the appearance's color-scheme and signals its changes.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class FakePortale {
public:
    // Starts the bus; check started().
    FakePortale();
    ~FakePortale();
    FakePortale(const FakePortale &) = delete;
    FakePortale &operator=(const FakePortale &) = delete;

    bool started() const { return m_started; }
    QString address() const { return m_address; }
    // A new connection to the bus, as the code under test would have.
    QDBusConnection connect(const QString &name) const;

    // Puts the portal on the bus. `colorScheme` is what it answers (nothing: it has no such setting);
    // a portal of version 1 knows only Read, which wraps the value in a second variant.
    bool open(std::optional<uint> colorScheme, int version = 2);
    // Takes the portal off the bus.
    void close();
    // The portal's setting changes: it answers the new value and signals it.
    void change(uint colorScheme);
    // Signals a change of any group and key with the portal's name, or from another sender.
    void signal(const QString &group, const QString &key, uint value, bool fromPortal = true);

    // Questions wait for release() instead of being answered at once; each is then answered with the
    // value the portal held when it arrived.
    void hold(bool holding);
    void release();
    // Questions that have arrived (method names), in order.
    QStringList questions() const;

private:
    class Settings;
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    bool m_started = false;
    std::unique_ptr<Settings> m_settings;
};
