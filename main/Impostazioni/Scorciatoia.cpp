/*
 * Keeps the global shortcut in three defaults keys (key code, modifier mask, shown letter) and
 * holds the matching grab through TastoGlobale. The chosen combination isn't cached: tasto and mod
 * read it on each call and replace an absent or out-of-range value with the default. registra
 * creates the grab, so before it applica and sospendi do nothing, while cambia and ripristina
 * still change what is stored.
 */
#include "Impostazioni/Scorciatoia.h"

#include "Core/Defaults.h"
#include "Platform/TastoGlobale.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

const QString tastoKey = QStringLiteral("tasto");
const QString modKey = QStringLiteral("tastoMod");
const QString letteraKey = QStringLiteral("tastoLettera");

constexpr std::uint32_t tuttiMod =
    Scorciatoia::ctrl | Scorciatoia::alt | Scorciatoia::shift | Scorciatoia::super;

Qt::KeyboardModifiers modificatori(std::uint32_t mask) {
    Qt::KeyboardModifiers out;
    if (mask & Scorciatoia::ctrl) out |= Qt::ControlModifier;
    if (mask & Scorciatoia::alt) out |= Qt::AltModifier;
    if (mask & Scorciatoia::shift) out |= Qt::ShiftModifier;
    if (mask & Scorciatoia::super) out |= Qt::MetaModifier;
    return out;
}

// Keys that only modify others: held while a combination is recorded, never its key.
bool soloModificatore(int key) {
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

} // namespace

Scorciatoia::Scorciatoia() {
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == tastoKey || key == modKey || key == letteraKey) emit changed();
    });
}

std::uint32_t Scorciatoia::tastoDefault() {
    // Looked up once, on first use, and kept for the process; 55 stands in when codice gives
    // nothing.
    static const std::uint32_t code =
        TastoGlobale::codice(u'v') /* Latin-1 key symbols are their characters */.value_or(55);
    return code;
}

std::uint32_t Scorciatoia::tasto() const {
    // X11 key codes run from 8 to 255; anything else was not written by cambia.
    const std::optional<qint64> stored = Defaults::shared().integer(tastoKey);
    return stored && *stored >= 8 && *stored <= 255 ? std::uint32_t(*stored) : tastoDefault();
}

std::uint32_t Scorciatoia::mod() const {
    const std::optional<qint64> stored = Defaults::shared().integer(modKey);
    // Zero or a single bit outside the four rejects the whole mask in favour of modDefault; the
    // stray bit isn't just stripped.
    return stored && *stored > 0 && (*stored & ~qint64(tuttiMod)) == 0 ? std::uint32_t(*stored) : modDefault;
}

QStringList Scorciatoia::tasti() const {
    const std::uint32_t m = mod();
    QStringList out;
    // The order is fixed here, so the text reads Ctrl+Shift+V whichever modifier went down first.
    if (m & ctrl) out << QStringLiteral("Ctrl");
    if (m & alt) out << QStringLiteral("Alt");
    if (m & shift) out << QStringLiteral("Shift");
    if (m & super) out << QStringLiteral("Super");
    out << Defaults::shared().string(letteraKey).value_or(QStringLiteral("V"));
    return out;
}

QString Scorciatoia::testo() const { return tasti().join(u'+'); }

void Scorciatoia::registra(std::function<void()> azione) {
    m_azione = std::move(azione);
    // The grab is made once; a later call replaces the action and applies the stored combination
    // again.
    if (!m_grab) {
        m_grab = new TastoGlobale(this);
        connect(m_grab, &TastoGlobale::premuto, this, &Scorciatoia::esegui);
    }
    applica();
}

void Scorciatoia::applica() {
    if (!m_grab) return; // nothing registered yet: registra applies the stored combination
    // Only Occupato sets the flag; any other outcome clears it.
    setOccupata(m_grab->afferra(tasto(), modificatori(mod())) == TastoGlobale::Esito::Occupato);
}

void Scorciatoia::sospendi() {
    // The stored combination stays as it is, so applica can take it again.
    if (m_grab) m_grab->rilascia();
}

void Scorciatoia::esegui() {
    if (m_azione) m_azione();
}

QString Scorciatoia::testoDi(const QKeyEvent &event) {
    // An empty text makes cambia refuse the event, so pressing Ctrl on the way to Ctrl+K doesn't
    // end a recording.
    if (soloModificatore(event.key())) return {};
    return QKeySequence(event.key()).toString(QKeySequence::PortableText);
}

bool Scorciatoia::cambia(const QKeyEvent &event) {
    // The scan code is what gets grabbed; the text is stored only to be shown.
    return cambia(event.nativeScanCode(), event.modifiers(), testoDi(event));
}

bool Scorciatoia::cambia(std::uint32_t keycode, Qt::KeyboardModifiers modifiers, const QString &testo) {
    // Shift alone isn't enough: a global grab on Shift+A would take a capital letter away from
    // typing everywhere.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    const QString lettera = testo.toUpper();
    // The last check before the first write, so a refused combination leaves the stored one whole.
    if (lettera.isEmpty() || keycode < 8 || keycode > 255) return false;
    std::uint32_t mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= shift;
    if (modifiers & Qt::MetaModifier) mask |= super;
    if (modifiers & Qt::ControlModifier) mask |= ctrl;
    if (modifiers & Qt::AltModifier) mask |= alt;
    Defaults &d = Defaults::shared();
    // All three keys are written before applica, which reads code and mask back from Defaults;
    // applied any earlier, it could grab the new key with the old modifiers.
    d.set(tastoKey, qint64(keycode));
    d.set(modKey, qint64(mask));
    d.set(letteraKey, lettera);
    applica();
    // True means stored, not grabbed: a combination held by another program is kept, and applica
    // marks it as occupied.
    return true;
}

void Scorciatoia::ripristina() {
    Defaults &d = Defaults::shared();
    // Removing the keys, not writing defaults into them, lets the getters fall back to the
    // built-in combination.
    d.remove(tastoKey);
    d.remove(modKey);
    d.remove(letteraKey);
    applica();
}

bool Scorciatoia::senzaGrab() const { return !TastoGlobale::globale(); }

void Scorciatoia::setOccupata(bool occupata) {
    if (occupata == m_occupata) return;
    m_occupata = occupata;
    emit statoChanged();
}
