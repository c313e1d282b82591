/*
 * Turns off the application-wide cursor blinking after a quiet spell, and puts the saved period
 * back on the next input or on destruction.
 */
#include "Kit/Lampeggio.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

Lampeggio::Lampeggio(std::chrono::milliseconds durata, QObject *parent)
    : QObject(parent), m_periodo(QGuiApplication::styleHints()->cursorFlashTime()) {
    m_quiete.setSingleShot(true);
    m_quiete.setInterval(durata);
    // A period of 0 draws the cursor steadily.
    connect(&m_quiete, &QTimer::timeout, this, [] { QGuiApplication::styleHints()->setCursorFlashTime(0); });
    qApp->installEventFilter(this);
    m_quiete.start();
}

Lampeggio::~Lampeggio() { QGuiApplication::styleHints()->setCursorFlashTime(m_periodo); }

bool Lampeggio::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
        riprendi();
        break;
    default:
        break;
    }
    // False lets the event travel on to its receiver.
    return false;
}

void Lampeggio::riprendi() {
    // Skips the write while the saved period is still in force, as during steady typing.
    if (QGuiApplication::styleHints()->cursorFlashTime() != m_periodo)
        QGuiApplication::styleHints()->setCursorFlashTime(m_periodo);
    // Starting a running timer begins its full interval again.
    m_quiete.start();
}
