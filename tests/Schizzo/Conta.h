#pragma once
// Helpers shared by the sketch tests: how many random values a piece of work drew, read from the
// generator state (every draw moves it by the same odd constant), and a path's shape as text.
#include "Schizzo/Mano.h"

#include <QString>
#include <QStringList>

#include <cmath>

// Draws between two generator states: (after − before) × the inverse of 0x6D2B79F5, modulo 2^32.
inline quint32 estratti(quint32 before, quint32 after) { return (after - before) * 0xDC58AA5Du; }

// The kinds of a path's elements, e.g. "MCMC".
inline QString forma(const Path &path) {
    QString out;
    for (const Path::Element &e : path.elements)
        out += QLatin1Char("MLQCZ"[int(e.kind)]);
    return out;
}

// A path as text, coordinates rounded to 6 decimals: "M 0 0 L 10 0 Z".
inline QString testo(const Path &path) {
    const auto n = [](double v) {
        const double r = std::round(v * 1e6) / 1e6;
        return QString::number(r == 0 ? 0.0 : r, 'g', 12);
    };
    const auto pt = [&](QPointF p) { return n(p.x()) + u' ' + n(p.y()); };
    QStringList out;
    for (const Path::Element &e : path.elements) {
        switch (e.kind) {
        case Path::Kind::Move:
            out << "M " + pt(e.p);
            break;
        case Path::Kind::Line:
            out << "L " + pt(e.p);
            break;
        case Path::Kind::Quad:
            out << "Q " + pt(e.c1) + u' ' + pt(e.p);
            break;
        case Path::Kind::Cubic:
            out << "C " + pt(e.c1) + u' ' + pt(e.c2) + u' ' + pt(e.p);
            break;
        case Path::Kind::Close:
            out << "Z";
            break;
        }
    }
    return out.join(u' ');
}
