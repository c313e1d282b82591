/*
 * Passes font requests on to `Gesso` and strokes a dashed frame in a settable colour.
 */
#include "board/Lettere.h"

#include "Schizzo/Gesso.h"

#include <QPainter>

QFont Lettere::mano(double size, bool bold) { return Gesso::mano(size, bold); }

void Cornice::setColore(const QColor &c) {
    if (c == m_colore) return;
    m_colore = c;
    emit coloreChanged();
    update();
}

void Cornice::paint(QPainter *painter) {
    QPen pen(m_colore, 1);
    pen.setDashPattern({5, 4});
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The half-point inset keeps the stroke whole: at width 100 it covers 99 to 100.
    painter->drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 10, 10);
}
