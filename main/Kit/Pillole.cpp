/*
 * Picks a capsule button's colours from its flags: the fixed ones come from Ink, and where no flag
 * applies the colour the view passed in goes back unchanged.
 */
#include "Kit/Pillole.h"
#include "Kit/Ink.h"

#include <QJSEngine>

Pillole *Pillole::create(QQmlEngine *, QJSEngine *) {
    static Pillole *instance = new Pillole;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QColor Pillole::testo(bool primo, bool rosso, const QColor &inchiostro) {
    if (primo) return Ink::onAccent();
    return rosso ? Ink::studioRosso() : inchiostro;
}

QColor Pillole::fondo(bool primo, const QColor &vetro) { return primo ? Ink::studioScuro() : vetro; }

QColor Pillole::bordo(bool primo, const QColor &edge) { return primo ? QColor(Qt::transparent) : edge; }
