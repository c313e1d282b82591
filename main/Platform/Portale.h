#pragma once
// The desktop's colour-scheme preference, read from its settings portal (org.freedesktop.appearance
// color-scheme) and followed through the portal's SettingChanged signal. The answer is asked for
// without waiting: until it comes, and wherever no portal answers, the preference is "none".
#include <QDBusConnection>
#include <QObject>

class QDBusPendingCallWatcher;
class QDBusVariant;

class Portale : public QObject {
    Q_OBJECT

public:
    // The portal's numbers: 0 no preference, 1 prefer dark, 2 prefer light; any other counts as none.
    enum class Preferenza { Nessuna, Scura, Chiara };

    // The portal of the session bus, for the whole process.
    static Portale &shared();

    // Follows the portal reachable on `bus`; returns at once and asks in the background.
    explicit Portale(const QDBusConnection &bus, QObject *parent = nullptr);

    Preferenza preferenza() const { return m_preferenza; }

signals:
    void preferenzaChanged();

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void ask(const QString &method);
    void answered(QDBusPendingCallWatcher *call, const QString &method);
    void set(Preferenza preferenza);

    QDBusConnection m_bus;
    Preferenza m_preferenza = Preferenza::Nessuna;
    bool m_heard = false; // a change signal came first: a later answer to the first question is older
};
