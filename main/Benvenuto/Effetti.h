#pragma once
// The onboarding backdrop's geometry as plain functions of time and size, so that the views only draw
// what these give: the seven drifting glass slabs, the light band that sweeps the card every 3.2 s, and
// the tile mask whose progress p reveals the card from the top down in a scattered order (the card's
// window takes it as its shape, `sagoma`).
#include <QObject>
#include <QRegion>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace Effetti {

// Seconds since 1 January 2001 UTC: the clock the slabs and the band follow.
double tempo();

struct Lastra {
    double w, h;   // size
    double angolo; // degrees, clockwise
    double x, y;   // centre, from the area's top-left corner
};
// Slab i (0 to 6) at time t in an area of W × H.
Lastra lastra(int i, double t, double W, double H);

struct Banda {
    double w, h;        // the strip before its tilt
    double cx, cy;      // its centre
    double angolo = 20; // degrees, clockwise
};
// The light band at time t over an area of W × H.
Banda banda(double t, double W, double H);

// Tiles of 18 points: the grid over W × H, always one column and one row more than fit whole.
constexpr double lato = 18;
int colonne(double W);
int righe(double H);
// The progress beyond which tile (r, c) of a grid of `rows` rows shows: up to 0.75 from a hash of its
// place, plus up to 0.25 by its row.
double soglia(int r, int c, int rows);
// Whether the tile shows at progress p.
bool visibile(double p, int r, int c, int rows);
// What of a card of `size` shows at progress p: the tiles shown, cut to its outline rounded by `radius`.
QRegion sagoma(QSizeF size, double radius, double p);

} // namespace Effetti

// The geometry for views.
class EffettiVista : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Effetti)
    QML_SINGLETON

    // A compositor shows the desktop through the onboarding's transparent ground; without one the
    // window draws the screen's picture as its ground.
    Q_PROPERTY(bool trasparente READ trasparente CONSTANT)

public:
    explicit EffettiVista(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE double tempo() const { return Effetti::tempo(); }
    bool trasparente() const;
    // {w, h, angolo, x, y}
    Q_INVOKABLE QVariantMap lastra(int i, double t, double W, double H) const;
    // {w, h, cx, cy, angolo}
    Q_INVOKABLE QVariantMap banda(double t, double W, double H) const;
};
