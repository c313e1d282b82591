/*
 * Builds colours and fonts from plain numbers; the setter alone touches shared state, the other
 * functions depending only on their arguments.
 */
#include "Kit/Ink.h"

#include <QJSEngine>

void Ink::setScuro(bool scuro) {
    // An unchanged flag emits nothing, sparing bound views a redraw.
    if (scuro == m_scuro) return;
    m_scuro = scuro;
    emit changed();
}

QColor Ink::hex(quint32 rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QColor Ink::dyn(quint32 light, quint32 dark, bool scuro) { return hex(scuro ? dark : light); }

QColor Ink::vetro(double alpha, bool scuro) {
    // An alpha of 0.75 becomes 0.15 when dark.
    return QColor::fromRgbF(1, 1, 1, float(scuro ? alpha * 0.2 : alpha));
}

QColor Ink::fade(const QColor &color, double alpha) {
    QColor out = color;
    // Replaces any alpha `color` had, without scaling it.
    out.setAlphaF(float(alpha));
    return out;
}

QFont Ink::mark(double size) {
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(qRound(size));
    font.setBold(true);
    font.setItalic(true);
    return font;
}

QFont Ink::mono(double size, double tracking) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(qRound(size));
    if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}
