/*
 * Computes the window's layout from a few inputs, the stored latoChiuso flag, the selected tab and
 * the kit's colours. Derived values are not cached: getters work them out on each read, and one
 * changed signal makes bound views read them again. Each outside source must therefore be wired to
 * that signal in the constructor, while the setters emit it only on a real change.
 */
#include "App/RootLayout.h"

#include "App/Scheda.h"
#include "Aulario/Quaderno.h"
#include "Aulario/Verde.h"
#include "Core/Defaults.h"
#include "Kit/Ink.h"

#include <cmath>

RootLayout::RootLayout(QObject *parent) : QObject(parent) {
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == u"latoChiuso") emit changed();
    });
    connect(&Scheda::shared(), &Scheda::changed, this, &RootLayout::changed);
    connect(&Ink::shared(), &Ink::changed, this, &RootLayout::changed);
    // Opening a notebook file or switching the workspace screen from the slide-over closes it at once,
    // so the new screen is seen straight away. Only changes count: the first appearance leaves it as
    // it is.
    const auto chiudiSubito = [this] { setMenu(false, false); };
    connect(&Quaderno::shared(), &Quaderno::apertoChanged, this, chiudiSubito);
    connect(&Quaderno::shared(), &Quaderno::vistaChanged, this, chiudiSubito);
}

void RootLayout::setWidth(qreal w) {
    if (qFuzzyCompare(m_width, w)) return;
    m_width = w;
    emit changed();
}

void RootLayout::setHeight(qreal h) {
    if (qFuzzyCompare(m_height, h)) return;
    m_height = h;
    emit changed();
}

void RootLayout::setSheetWidth(qreal w) {
    if (qFuzzyCompare(m_sheetWidth, w)) return;
    m_sheetWidth = w;
    emit changed();
}

void RootLayout::setC(const QVariant &c) {
    if (m_c == c) return;
    m_c = c;
    emit changed();
}

void RootLayout::setAcceso(bool v) {
    if (m_acceso == v) return;
    m_acceso = v;
    emit changed();
}

void RootLayout::setMenu(bool v, bool animato) {
    // A call that changes nothing also leaves the animation flag alone, so closing an already
    // closed slide-over does not alter how its last move is reported.
    if (m_menu == v) return;
    if (m_animato != animato) {
        m_animato = animato;
        emit changed(); // before the move, so the view already knows whether to animate it
    }
    m_menu = v;
    emit changed();
}

bool RootLayout::latoChiuso() const {
    return Defaults::shared().boolean(QStringLiteral("latoChiuso")).value_or(false);
}

bool RootLayout::chatTab() const { return Scheda::shared().chat(); }

QColor RootLayout::tint() const {
    if (!chatTab()) return Verde::verde();
    return deep() ? Ink::shared().violet() : Ink::shared().blue();
}

QRectF RootLayout::dockedRect() const {
    return {dockedInset, dockedInset, sideWidth, m_height - 2 * dockedInset};
}

// Docked at width 1000, x is 16 + 280 = 296 and the width 704; otherwise the tab takes the full
// width.
QRectF RootLayout::tabRect() const {
    const qreal x = docked() ? dockedInset + sideWidth : 0;
    return {x, 0, m_width - x, m_height};
}

QRectF RootLayout::menuRect() const { return {dockedInset, menuTop(), menuSize, menuSize}; }

// With the menu button on the chat tab this is 22 + 42 + 8 = 72.
qreal RootLayout::chatTop() const { return menuButton() ? menuTop() + menuSize + 8 : dockedInset; }

// Closed, x is -280 - 10 = -290, so the right edge rests at -10, out of view.
QRectF RootLayout::slideOverRect() const {
    return {slideOver() ? slideOverInset : slideOverOutX(), slideOverInset, sideWidth,
            m_height - 2 * slideOverInset};
}

// Whole points, halves rounded up.
qreal RootLayout::sheetX() const { return std::floor((m_width - m_sheetWidth) / 2 + 0.5); }

// The wide case leaves m_menu alone, since slideOver() ignores it there.
void RootLayout::premiMenu() {
    if (wide())
        Defaults::shared().set(QStringLiteral("latoChiuso"), false);
    else
        setMenu(true, true);
}

void RootLayout::chiudiLato() { Defaults::shared().set(QStringLiteral("latoChiuso"), true); }

void RootLayout::chiudiMenu() { setMenu(false, true); }
