#pragma once
// The application: holds the chat and lesson sessions for the whole process, keeps the kit's dark flag on
// the appearance, shows the main window and runs the launch sequence once per process when the main
// window's content first appears.
#include "Core/Singleton.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Chat;
class Istanza;
class Lezione;
class QJSEngine;
class QQmlEngine;
class QQuickWindow;

class LumettoApp : public QObject, public Singleton<LumettoApp> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Chat &chat() const { return m_chat; }
    Lezione &lezione() const { return m_lezione; }

    // Loads the main window, its content included, into the engine, which then also makes the app's other
    // windows. Making the content runs the launch sequence.
    QQuickWindow *mostra(QQmlEngine &engine);

    // The launch sequence: on its first call opens the main conversation and probes the lesson server
    // (both started, not awaited: they begin after the sequence, the conversation first), starts the
    // screen helper and the update loop, and shows the onboarding unless it has been seen. Later calls
    // do nothing.
    Q_INVOKABLE void lancia();
    // Requests of later starts: plain `lumetto` brings the main window to the front, `lumetto --toggle`
    // runs the global shortcut's action.
    void ascolta(Istanza &istanza);
    static bool avviato() { return s_avviato; }

signals:
    // The launch sequence has run (its two tasks are queued, not yet begun).
    void lanciata();
    // The global shortcut was pressed (or `lumetto --toggle` ran): the screen helper opens or closes.
    void alternaSchermo();

private:
    friend Singleton<LumettoApp>;
    LumettoApp();

    Chat &m_chat;
    Lezione &m_lezione;
    QPointer<QQuickWindow> m_finestra;
    static inline bool s_avviato = false;
};
