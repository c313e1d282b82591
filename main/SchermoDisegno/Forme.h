#pragma once
// The geometry of the overlay's marks, in the overlay's own coordinates (points, origin top-left, y
// growing downwards): the highlight's rectangle, corner radius and ripple growth, the word pill's frame,
// and what a list of marks draws, in order. Painting (Disegno) and tests both use these.
#include "SchermoDisegno/Segno.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <variant>

namespace Forme {

// A mark's rectangle on a view of `view` size: its fractions times the view's size (a missing w or h is 0).
QRectF rett(const Segno &segno, QSizeF view);
// A mark's point: (x times width, y times height).
QPointF punto(const Segno &segno, QSizeF view);

// The highlight around a control: the rectangle grown by 2 points, its corner radius, and how far the
// ripples' scale grows on each axis (1 + growth at the end of a ripple).
struct Evidenza {
    QRectF r;
    double raggio = 0;
    double ondaX = 0, ondaY = 0; // scale growth: the ripple ends (1 + ondaX) wide and (1 + ondaY) high
};
Evidenza evidenza(const QRectF &mark);

// The word pill: its frame for text of `testo` size centred on `p`, kept 8 points inside the view
// (when the view is too small for both, the far edge wins).
struct Pillola {
    QRectF r;
    QString testo;
};
QRectF cornicePillola(QSizeF testo, QPointF p, QSizeF view);

using Forma = std::variant<Evidenza, Pillola>;
// What the marks draw, in list order (later ones above): highlights for "evidenzia", pills for "parola"
// marks with a text; nothing for empty texts or other kinds. `misura` gives a text's size in the pill's font.
QList<Forma> forme(const QList<Segno> &segni, QSizeF view,
                   const std::function<QSizeF(const QString &)> &misura);

// The area a shape can paint on, glows and ripples included (the overlay's shape without a compositor).
QRectF ingombro(const Forma &forma);

} // namespace Forme
