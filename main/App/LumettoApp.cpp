#include "App/LumettoApp.h"
#include "Core/Finestre.h"
#include "Core/QmlModule.h"

#include "Aggiorna/Aggiorna.h"
#include "Benvenuto/BenvenutoFinestra.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Lezione/Lezione.h"
#include "Schermo/Schermo.h"

#include <QCoreApplication>
#include <QQuickWindow>

LumettoApp::LumettoApp() : m_chat(Chat::shared()), m_lezione(Lezione::shared()) {}

QQuickWindow *LumettoApp::mostra(QQmlEngine &engine) {
    Finestre::shared().usa(engine);
    return Finestre::shared().crea(qmlFile("App/MainWindow.qml"));
}

void LumettoApp::lancia() {
    if (s_avviato) return;
    s_avviato = true;
    // Queued calls run after this function returns, in the order they were queued.
    QMetaObject::invokeMethod(
        &m_chat, [chat = &m_chat] { chat->open(std::nullopt); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &m_lezione, [lezione = &m_lezione] { lezione->controlla(); }, Qt::QueuedConnection);
    Schermo::shared().avvia();
    // The relaunch script waits for this process to end: leave the event loop whatever windows are open.
    connect(
        &Aggiorna::shared(), &Aggiorna::riavvio, qApp, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    Aggiorna::shared().avvia();
    if (!Defaults::shared().boolean(QStringLiteral("benvenuto-visto")).value_or(false))
        BenvenutoFinestra::shared().mostra();
    emit lanciata();
}
