#pragma once
// The chalk hand: straight segments become two bowed, jittered cubic passes, curves two wobbly passes,
// fills shaky hatch lines. Every random value comes from one seeded generator carried from stroke to
// stroke; how many values are drawn, in which order, and the arithmetic that uses them are fixed, so the
// same markup from the same seed always gives the same picture. Each draw goes into a named local before
// it is used: C++ leaves the order of evaluation of function arguments open.
#include "Schizzo/Path.h"

#include <QPointF>
#include <QSet>

#include <vector>

// Mulberry32 on unsigned 32-bit arithmetic.
struct Caso {
    quint32 a;

    // A value in [0, 1).
    double next();
    // A value in [−x, x).
    double pm(double x);
};

struct Mano {
    Caso caso;
    double rough = 1.0; // scales every random displacement
    double off = 2.0;   // the bow of straight strokes and the cap of their jitter

    // Appends a hand-drawn segment from a to b (nothing, and no draws, when they are 0.01 or less apart).
    void linea(QPointF a, QPointF b, Path &into, int passate = 2);
    // Appends a hand-drawn version of `path`.
    void curva(const Path &path, Path &into, bool chiusa);
};

using Corsa = std::vector<QPointF>;

// Samples per segment, and in all per call, are capped: no markup can make the sampler run away.
inline constexpr int maxCampioniSegmento = 10'000;
inline constexpr int maxCampioni = 250'000;
// Hatch lines per call.
inline constexpr int maxLineeTratteggio = 10'000;

// The path sampled into runs of points about `passo` apart; a move starts a new run.
std::vector<Corsa> campiona(const Path &path, double passo = 6);
// A Catmull-Rom curve through the points; a corner index gives a sharp tip there.
Path liscia(const Corsa &pts, bool chiusa, const QSet<int> &spigoli = {});
// Shaky parallel lines `gap` apart at `angolo` degrees covering the bounding box of `path`.
Path tratteggio(const Path &path, double gap, double angolo, Caso &caso);
