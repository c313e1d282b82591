#include "App/LumettoApp.h"
#include "Core/Finestre.h"
#include "Core/QmlModule.h"

#include "Aggiorna/Aggiorna.h"
#include "Benvenuto/BenvenutoFinestra.h"
#include "Buddy/Buddy.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Impostazioni/Aspetto.h"
#include "Impostazioni/Scorciatoia.h"
#include "Kit/Ink.h"
#include "Lezione/Lezione.h"
#include "Platform/Istanza.h"
#include "Schermo/Schermo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QQmlEngine>
#include <QQuickWindow>

LumettoApp::LumettoApp() : m_chat(Chat::shared()), m_lezione(Lezione::shared()) {
    // The mascot reacts to what happens in the chat.
    Buddy &buddy = Buddy::shared();
    connect(&m_chat, &Chat::arrivato, &buddy, &Buddy::arrivato);
    connect(&m_chat, &Chat::feel, &buddy, &Buddy::feel);
    connect(&m_chat, &Chat::mood, &buddy, &Buddy::mood);
    // Every view draws with the kit's dark flag, which follows the appearance.
    Ink::shared().setScuro(Aspetto::shared().scuro());
    connect(&Aspetto::shared(), &Aspetto::scuroChanged, &Ink::shared(), &Ink::setScuro);
    // A screen-helper step that meets the human check waits in the chat's one queue.
    Schermo::shared().setUmano([chat = &m_chat] { return chat->chiediUmano(); });
    // The global shortcut (or `lumetto --toggle`) opens and closes the screen helper.
    connect(this, &LumettoApp::alternaSchermo, &Schermo::shared(), [] {
        Schermo &schermo = Schermo::shared();
        if (schermo.aperto())
            schermo.chiudi();
        else
            schermo.apri();
    });
}

QQuickWindow *LumettoApp::mostra(QQmlEngine &engine) {
    Finestre::shared().usa(engine);
    m_finestra = Finestre::shared().crea(qmlFile("App/MainWindow.qml"));
    // The window shows its sky at once and makes its content after that first frame, a little at a
    // time between frames (which needs the engine's incubation controller); it is handed back whole.
    if (m_finestra && m_finestra->property("caricato") == QVariant(false)) {
        if (!engine.incubationController())
            engine.setIncubationController(m_finestra->incubationController());
        QEventLoop attesa;
        connect(m_finestra, SIGNAL(caricatoChanged()), &attesa, SLOT(quit()));
        connect(m_finestra, &QWindow::visibleChanged, &attesa, &QEventLoop::quit); // closed meanwhile
        connect(m_finestra, &QObject::destroyed, &attesa, &QEventLoop::quit);
        attesa.exec();
    }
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
    // Text typed in the screen-helper panel that is not about the screen goes to the chat.
    QObject::connect(&Schermo::shared(), &Schermo::allaChat, &m_chat, &Chat::send);
    // The relaunch script waits for this process to end: leave the event loop whatever windows are open.
    connect(
        &Aggiorna::shared(), &Aggiorna::riavvio, qApp, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    Scorciatoia::shared().registra([this] { emit alternaSchermo(); });
    Aggiorna::shared().avvia();
    if (!Defaults::shared().boolean(QStringLiteral("benvenuto-visto")).value_or(false))
        BenvenutoFinestra::shared().mostra();
    emit lanciata();
}
