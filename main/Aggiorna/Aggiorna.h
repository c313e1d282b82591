#pragma once
// The self-update. A stand-in for now: the periodic loop's one-time start and the check that the menu's
// "Check for updates…" asks for; the feed, the offer and the installation come with the update itself.
#include "Core/Singleton.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Aggiorna : public QObject, public Singleton<Aggiorna> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Starts the periodic check; does nothing after the first call.
    void avvia();
    bool avviato() const { return m_avviato; }
    // One check; `chiesto` when the user asked for it.
    QCoro::Task<> controlla(bool chiesto);
    // For views: starts an asked check and returns.
    Q_INVOKABLE void cerca();

private:
    friend Singleton<Aggiorna>;
    Aggiorna() = default;
    bool m_avviato = false;
};
