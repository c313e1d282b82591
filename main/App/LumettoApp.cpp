#include "App/LumettoApp.h"
#include "Core/Finestre.h"
#include "Core/QmlModule.h"

#include "Aggiorna/Aggiorna.h"
#include "Aulario/Colonna.h"
#include "Aulario/LatoAulario.h"
#include "Aulario/Quaderno.h"
#include "Benvenuto/BenvenutoFinestra.h"
#include "Buddy/Buddy.h"
#include "Cartelle/Cartelle.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Impostazioni/Aspetto.h"
#include "Impostazioni/Scorciatoia.h"
#include "Kit/Ink.h"
#include "Lezione/Lezione.h"
#include "Platform/Istanza.h"
#include "Schermo/Schermo.h"
#include "Studio/Codice.h"
#include "Studio/LabWeb.h"

#include <QCoreApplication>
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
    // The notebook lives on the lesson server.
    Quaderno::shared().setLab(m_lezione.lab());
    // What a lesson asks of the notebook.
    m_lezione.setTaccuino(Taccuino{
        .fonteId = []() -> QCoro::Task<QString> {
            co_return (co_await Quaderno::shared().fonteId()).value_or(QString());
        },
        .put = [](QString nome, QByteArray testo) -> QCoro::Task<std::optional<QString>> {
            const auto esito = co_await Quaderno::shared().put(nome, QString::fromUtf8(testo));
            if (esito) co_return std::nullopt;
            co_return esito.errore.testo;
        },
        .aggiorna = []() -> QCoro::Task<> { co_await Quaderno::shared().aggiorna(); },
        .apri = [](std::optional<QString> nome) { Quaderno::shared().setAperto(std::move(nome)); },
        .chiediNome = chiediNome,
        .accanto = [] { return Quaderno::shared().vista() == QLatin1String("base"); },
    });
    // The notebook starts lessons, tells the lesson about its source and reads whether one is under way.
    Quaderno &quaderno = Quaderno::shared();
    connect(&quaderno, &Quaderno::chiediLezione, &m_lezione, &Lezione::chiedi);
    connect(&quaderno, &Quaderno::nuovaLezione, &m_lezione, &Lezione::nuova);
    // The demo lesson is shown on the lesson screen, not behind the welcome box.
    connect(&m_lezione, &Lezione::demoCaricata, &quaderno,
            [&quaderno] { quaderno.setVista(QStringLiteral("lezione")); });
    connect(&quaderno, &Quaderno::avvisoLezione, &m_lezione, &Lezione::avvisa);
    quaderno.lezioneInCorso = [lezione = &m_lezione] { return lezione->inCorso(); };
    // The files panel is on screen while the study sidebar is; its row brings it back after a close.
    Cartelle &cartelle = Cartelle::shared();
    cartelle.principale = [this]() -> std::optional<QRect> {
        if (!m_finestra) return std::nullopt;
        return m_finestra->frameGeometry();
    };
    connect(&LatoAulario::shared(), &LatoAulario::inVista, &cartelle, [&cartelle](bool si) {
        if (si)
            cartelle.mostra(false);
        else
            cartelle.nascondi();
    });
    connect(&LatoAulario::shared(), &LatoAulario::mostraFinder, &cartelle,
            [&cartelle] { cartelle.mostra(true); });
    // A screen-helper step that meets the human check waits in the chat's one queue.
    Schermo::shared().setUmano([chat = &m_chat] { return chat->chiediUmano(); });
    // The lab's pages are the lesson server's; the code screen follows the notebook's open file.
    LabWeb::shared().setLab(m_lezione.lab());
    Codice::shared().setAperto(Quaderno::shared().aperto());
    connect(&Quaderno::shared(), &Quaderno::apertoChanged, &Codice::shared(),
            [] { Codice::shared().setAperto(Quaderno::shared().aperto()); });
    // The code screen shows the open file's text, and its edits go through the notebook's autosave.
    Codice::shared().setTesto([] { return Quaderno::shared().testo(); });
    connect(&Codice::shared(), &Codice::scritto, &Quaderno::shared(), &Quaderno::scritto);
    // Opening a file forgets the code screen's run, even one that never ended.
    connect(&Quaderno::shared(), &Quaderno::apertura, &Codice::shared(), &Codice::azzera);
    // The workspace column's Run button follows the code screen's rule.
    Colonna::shared().eseguibile = [](const std::optional<QString> &nome) {
        return Codice::eseguibile(nome);
    };
    // A file name dropped on the workspace column becomes the lesson's source.
    connect(&Colonna::shared(), &Colonna::allega, &Quaderno::shared(),
            [](const QString &nome) { Quaderno::shared().allega(nome); });
    // A saved lesson opened in the notebook goes back on the board.
    connect(&Quaderno::shared(), &Quaderno::riapriLezione, &m_lezione,
            [lezione = &m_lezione](const QByteArray &corpo) { lezione->riapri(corpo); });
    // The global shortcut (or `lumetto --toggle`) opens and closes the screen helper.
    connect(this, &LumettoApp::alternaSchermo, &Schermo::shared(), [] {
        Schermo &schermo = Schermo::shared();
        if (schermo.aperto())
            schermo.chiudi();
        else
            schermo.apri();
    });
    // A lesson reply that asks about the computer starts a new guided task in the screen helper.
    connect(&m_lezione, &Lezione::schermo, &Schermo::shared(), &Schermo::chiedi);
}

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
