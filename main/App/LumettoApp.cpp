#include "App/LumettoApp.h"
#include "Core/Finestre.h"
#include "Core/QmlModule.h"

#include "Aggiorna/Aggiorna.h"
#include "Benvenuto/BenvenutoFinestra.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Impostazioni/Scorciatoia.h"
#include "Lezione/Lezione.h"
#include "Platform/Istanza.h"
#include "Schermo/Schermo.h"

#include <QQuickWindow>

LumettoApp::LumettoApp() : m_chat(Chat::shared()), m_lezione(Lezione::shared()) {}

QQuickWindow *LumettoApp::mostra(QQmlEngine &engine) {
    Finestre::shared().usa(engine);
    m_finestra = Finestre::shared().crea(qmlFile("App/MainWindow.qml"));
    return m_finestra;
}

void LumettoApp::ascolta(Istanza &istanza) {
    connect(&istanza, &Istanza::richiesta, this, [this](Istanza::Richiesta richiesta) {
        if (richiesta == Istanza::Richiesta::Alterna) {
            Scorciatoia::shared().esegui();
        } else if (m_finestra) {
            m_finestra->show();
            m_finestra->raise();
            m_finestra->requestActivate();
        }
    });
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
    Scorciatoia::shared().registra([this] { emit alternaSchermo(); });
    Aggiorna::shared().avvia();
    if (!Defaults::shared().boolean(QStringLiteral("benvenuto-visto")).value_or(false))
        BenvenutoFinestra::shared().mostra();
    emit lanciata();
}
