/*
 * Borrows a window's keyboard for one recording: registra filters the window's events and has
 * Scorciatoia release its grab, and ferma undoes both. Esc, an accepted combination, a tab change,
 * a hidden or replaced window and destruction all end in ferma, which does nothing when no
 * recording runs.
 */
#include "Impostazioni/RegistraTasti.h"

#include "Impostazioni/Impostazioni.h"
#include "Impostazioni/Scorciatoia.h"

#include <QKeyEvent>

RegistraTasti::RegistraTasti(QObject *parent) : QObject(parent) {
    connect(&Impostazioni::shared(), &Impostazioni::schedaChanged, this, &RegistraTasti::ferma);
}

RegistraTasti::~RegistraTasti() { ferma(); }

void RegistraTasti::setFinestra(QQuickWindow *finestra) {
    if (finestra == m_finestra) return;
    // Must run while m_finestra is still the old window, so that the filter comes off the window
    // it was put on.
    ferma();
    if (m_finestra) disconnect(m_finestra, nullptr, this, nullptr);
    m_finestra = finestra;
    if (m_finestra)
        connect(m_finestra, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) ferma();
        });
    emit finestraChanged();
}

void RegistraTasti::registra() {
    if (m_registrando || !m_finestra) return;
    m_finestra->installEventFilter(this);
    Scorciatoia::shared().sospendi();
    m_registrando = true;
    emit registrandoChanged();
}

void RegistraTasti::ferma() {
    if (!m_registrando) return;
    if (m_finestra) m_finestra->removeEventFilter(this);
    m_registrando = false;
    Scorciatoia::shared().applica();
    emit registrandoChanged();
}

void RegistraTasti::alterna() { m_registrando ? ferma() : registra(); }

bool RegistraTasti::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Esc is tested first and so can't be recorded, even with modifiers. When cambia refuses a
        // key, recording goes on until a usable one comes.
        if (key->key() == Qt::Key_Escape || Scorciatoia::shared().cambia(*key)) ferma();
        return true;
    }
    case QEvent::ShortcutOverride:
        event->accept(); // taken as a key press, so no window shortcut fires
        return true;
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}
