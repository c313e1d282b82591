/*
 * Turns the state of the chat, the screen helper and the thread into what the panel shows, and
 * routes the texts that leave it. The getters compute their answer on each call; signals from all
 * sources are funnelled into the single `changed`, on which QML reads them again. Texts go through
 * `manda`, which asks the screen helper first and passes on to the chat only what the helper
 * routes there. A failed send comes back as a notice in the thread.
 */
#include "Pannello/Pannello.h"

#include "Chat/Chat.h"
#include "Core/L.h"
#include "Impostazioni/Scorciatoia.h"
#include "Schermo/Schermo.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

Pannello::Pannello(QObject *parent)
    : Pannello(Chat::shared(), Schermo::shared(), &QDateTime::currentMSecsSinceEpoch, parent) {}

Pannello::Pannello(Chat &chat, Schermo &schermo, std::function<qint64()> adesso, QObject *parent)
    : QObject(parent), m_chat(chat), m_schermo(schermo), m_voci(chat, schermo, std::move(adesso)) {
    // A visible height of 1040 gives 520. The value is taken once, at construction, which is why
    // the property is constant.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_alto = screen->availableGeometry().height() / 2.0;
    for (auto signal : {&Chat::leftChanged, &Chat::typingChanged, &Chat::needsHumanChanged})
        connect(&chat, signal, this, &Pannello::changed);
    for (auto signal : {&Schermo::occupatoChanged, &Schermo::smistoChanged, &Schermo::sessioneChanged})
        connect(&schermo, signal, this, &Pannello::changed);
    connect(&schermo, &Schermo::apertoChanged, this, [this] {
        // `apertoChanged` also fires on closing, which must not make the view focus the field.
        if (m_schermo.aperto()) emit apertoDaChanged();
    });
    connect(&m_voci, &Cronologia::changed, this, &Pannello::changed);
    connect(&Scorciatoia::shared(), &Scorciatoia::changed, this, &Pannello::changed);
    connect(&Lingua::shared(), &Lingua::changed, this, &Pannello::changed);
}

void Pannello::setTesto(const QString &t) {
    if (t == m_testo) return;
    m_testo = t;
    emit testoChanged();
}

// Only a count of exactly 0 messages left blocks the input.
bool Pannello::attivo() const { return !m_schermo.occupato() && !m_schermo.smisto() && m_chat.left() != 0; }

bool Pannello::smisto() const { return m_schermo.smisto(); }

bool Pannello::threadVisibile() const { return m_voci.rowCount() > 0 || puntini(); }

// The dots alone are enough to make an empty thread visible, through `threadVisibile`.
bool Pannello::puntini() const { return m_chat.typing() || m_schermo.occupato() || m_schermo.smisto(); }

QStringList Pannello::domande() const {
    // Must come first, since `last()` needs a list that is not empty. The chips vanish as soon as
    // anything follows the question, be it an answer, a bubble or a notice.
    if (m_voci.voci().isEmpty()) return {};
    const Cronologia::Voce &ultima = m_voci.voci().last();
    if (ultima.tipo != Cronologia::Tipo::Chat || ultima.mia || !ultima.domanda) return {};
    return ultima.risposte;
}

bool Pannello::chipSessione() const {
    if (m_voci.voci().isEmpty() || !m_schermo.sessione()) return false;
    const Cronologia::Voce &ultima = m_voci.voci().last();
    return ultima.tipo == Cronologia::Tipo::Schermo && !ultima.mia;
}

bool Pannello::chipSessioneAttivi() const { return chipSessione() && !m_schermo.occupato(); }

bool Pannello::umano() const { return m_chat.needsHuman(); }

QString Pannello::server() const { return m_chat.server(); }

// The bracket closed here has to be opened by the phrase from `L`.
QString Pannello::suggerimento() const { return L::chiudiPannello() + Scorciatoia::shared().testo() + u')'; }

qint64 Pannello::apertoDa() const { return m_schermo.apertoDa(); }

void Pannello::startManda() {
    if (attivo()) manda(m_testo, true);
}

void Pannello::scegli(const QString &testo) { manda(testo, false); }

void Pannello::fatto() {
    // The chip may be clicked just as a step starts, so the condition is tested again at the
    // click. The word itself is sent to the helper as the text of the step.
    if (chipSessioneAttivi()) m_schermo.passo(QStringLiteral("fatto"));
}

void Pannello::nonLoTrovo() {
    if (chipSessioneAttivi()) m_schermo.passo(QStringLiteral("non lo trovo, dimmi meglio dov'è"));
}

void Pannello::nuova() {
    if (chipSessioneAttivi()) m_schermo.nuova();
}

void Pannello::chiudi() { m_schermo.chiudi(); }

void Pannello::humanDone(const QVariant &token) { m_chat.humanDone(token); }

// `testo` is taken by value because the coroutine still needs it after it was suspended, when a
// caller's string may be gone.
QCoro::Task<> Pannello::manda(QString testo, bool dalCampo) {
    // The panel can be destroyed during either wait; after each one `self` is tested before a
    // member is touched.
    QPointer<Pannello> self(this);
    const auto prendi = [&] {
        // The field loses the text only when it still holds what was sent.
        if (dalCampo && m_testo == testo) setTesto(QString());
    };
    const Schermo::Esito esito = co_await m_schermo.smista(testo);
    if (!self) co_return;
    // A step takes the text and ends here. Any outcome other than a step or the chat leaves the
    // field as it is, so the text can be sent again.
    if (esito == Schermo::Esito::Passo) prendi();
    if (esito != Schermo::Esito::Chat) co_return;

    // Emptied before the wait for the chat, so that what is typed during the send is a new text
    // and stays.
    prendi();
    // The panel's message neither answers the main window's reply target nor touches its composer.
    const std::optional<QString> avviso =
        co_await m_chat.say(testo.trimmed(), Chat::Invio{.risposta = false, .ripristina = false});
    if (!self || !avviso) co_return;
    m_voci.avviso(*avviso);
    // Put back only into an empty field, so a text begun meanwhile is not overwritten. It returns
    // trimmed: " ciao " comes back as "ciao". A chip's text is not put back.
    if (dalCampo && m_testo.isEmpty()) setTesto(testo.trimmed());
}
