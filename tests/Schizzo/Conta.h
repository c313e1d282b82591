#pragma once
// Helpers shared by the sketch tests: how many random values a piece of work drew, read from the
// generator state (every draw moves it by the same odd constant), and a path's shape as text.
#include "Schizzo/Mano.h"

#include <QString>

// Draws between two generator states: (after − before) × the inverse of 0x6D2B79F5, modulo 2^32.
inline quint32 estratti(quint32 before, quint32 after) { return (after - before) * 0xDC58AA5Du; }

// The kinds of a path's elements, e.g. "MCMC".
inline QString forma(const Path &path) {
    QString out;
    for (const Path::Element &e : path.elements)
        out += QLatin1Char("MLQCZ"[int(e.kind)]);
    return out;
}
