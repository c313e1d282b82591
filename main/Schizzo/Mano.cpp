/*
 * Turns segments and paths into wobbly strokes and hatching by adding seeded random offsets to
 * points. Curved outlines go through campiona, which breaks a path into runs of points; curva
 * displaces those points and hands them to liscia, which fits a smooth path through them. Straight
 * segments and hatch lines skip the sampling and are built directly. The generator state moves on
 * with each draw, so adding, dropping or reordering a draw changes what is drawn afterwards.
 */
#include "Schizzo/Mano.h"

#include <algorithm>
#include <cmath>

double Caso::next() {
    // The state steps by a constant and wraps at 32 bits; the mixing works on a copy, so the next
    // step starts from the unmixed sum.
    a += 0x6D2B79F5u;
    quint32 t = a;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return double(t ^ (t >> 14)) / 4294967296.0;
}

// Uses up one draw even when x is 0, so a roughness of 0 does not shift the sequence for later
// strokes. A draw of 0.75 with x = 2 gives 1.
double Caso::pm(double x) {
    const double n = next();
    return x * (2 * n - 1);
}

void Mano::linea(QPointF a, QPointF b, Path &into, int passate) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len = std::hypot(dx, dy);
    // The negated test also turns away a NaN length.
    if (!(len > 0.01)) return;
    // Long strokes shake less: the factor is 1 below 200, 0.7 at 350 and 0.4 from 500 on.
    const double g = len < 200 ? 1 : len > 500 ? 0.4 : 1 + (len - 200) * -0.6 / 300;
    // Holds the jitter of short strokes to a tenth of their length: with off = 2 this applies
    // below 20, so a stroke of 10 gets 1 instead of 2.
    const double f = off * off * 100 > len * len ? len / 10 : off;
    for (int i = 0; i < passate; ++i) {
        // A pass takes eleven draws whatever the length; passes after the first shake half as
        // much.
        const double r = i == 0 ? f * rough * g : 0.5 * f * rough * g;
        const double jx = caso.pm(r);
        // The bow moves both control points at right angles to the stroke by off / 200 of its
        // length: 1 unit for a horizontal stroke of 100 with off = 2.
        const double bx = a.x() + (jx + dy * off / 200);
        const double jy = caso.pm(r);
        const double by = a.y() + (jy + (a.x() - b.x()) * off / 200);
        const double t = 0.2 + 0.2 * caso.next();
        const double sx = caso.pm(r);
        const double sy = caso.pm(r);
        const double ex = caso.pm(r);
        const double ey = caso.pm(r);
        const double c1x = caso.pm(r);
        const double c1y = caso.pm(r);
        const double c2x = caso.pm(r);
        const double c2y = caso.pm(r);
        into.moveTo({a.x() + sx, a.y() + sy});
        into.cubicTo({bx + dx * t + c1x, by + dy * t + c1y}, {bx + 2 * dx * t + c2x, by + 2 * dy * t + c2y},
                     {b.x() + ex, b.y() + ey});
    }
}

void Mano::curva(const Path &path, Path &into, bool chiusa) {
    const double a = std::min(1.6, off);
    for (const Corsa &run : campiona(path, 6)) {
        const std::size_t n = run.size();
        if (n < 2) continue;
        // One offset per seven samples, plus enough for o[q + 1] to exist at the last sample: n =
        // 14 gives m = 4, while q + 1 reaches 2.
        const std::size_t m = n / 7 + 2;
        for (int pass = 0; pass < 2; ++pass) {
            const double amp = pass == 0 ? 1.4 * rough * a : 0.9 * rough * a;
            std::vector<QPointF> o;
            o.reserve(m);
            for (std::size_t k = 0; k < m; ++k) {
                const double ox = caso.pm(amp);
                const double oy = caso.pm(amp);
                o.emplace_back(ox, oy);
            }
            Corsa pts;
            pts.reserve(n + 1);
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t q = j / 7;
                const double t = double(j % 7) / 7;
                // Eases between offsets with zero slope at both ends, so the wobble has no kink
                // where two groups of seven meet.
                const double s = (3 - 2 * t) * (t * t);
                const QPointF d = o[q + 1] - o[q];
                pts.emplace_back(run[j].x() + o[q].x() + d.x() * s, run[j].y() + o[q].y() + d.y() * s);
            }
            // The second pass over a closed outline runs on to its second point, so the stroke
            // overlaps its own join.
            if (pass == 1 && chiusa && pts.size() >= 3) pts.push_back(pts[1]);
            into.addPath(liscia(pts, false));
        }
    }
}

namespace {

// How many samples a stretch of length `length` gets: at least one, at most the per-segment cap and
// what is left of the call's budget. A length that is not finite counts as one sample.
int quanti(double length, double passo, int budget) {
    const double n = length / passo;
    // The checks come before the cast because converting an out-of-range double to int is
    // undefined. A length of 20 at step 6 gives 3 samples.
    const int wanted = !std::isfinite(n) || n < 1 ? 1
                       : n > maxCampioniSegmento  ? maxCampioniSegmento
                                                  : int(n);
    return std::max(1, std::min(wanted, budget));
}

double dist(QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

} // namespace

std::vector<Corsa> campiona(const Path &path, double passo) {
    std::vector<Corsa> out;
    Corsa run;
    QPointF cur(0, 0), start(0, 0);
    int budget = maxCampioni;
    const auto take = [&](int n) {
        budget = std::max(0, budget - n);
        return n;
    };
    for (const Path::Element &e : path.elements) {
        switch (e.kind) {
        case Path::Kind::Move:
            if (run.size() >= 2) out.push_back(std::move(run));
            run = {e.p};
            cur = start = e.p;
            break;
        case Path::Kind::Line:
        case Path::Kind::Close: {
            const QPointF to = e.kind == Path::Kind::Close ? start : e.p;
            const int n = take(quanti(dist(cur, to), passo, budget));
            // Starts at 1 because the previous point is already in the run; i = n lands on the end
            // point.
            for (int i = 1; i <= n; ++i) {
                const double f = double(i) / n;
                run.emplace_back(cur.x() + (to.x() - cur.x()) * f, cur.y() + (to.y() - cur.y()) * f);
            }
            cur = to;
            break;
        }
        case Path::Kind::Quad: {
            const QPointF c = e.c1, p = e.p;
            // The control polygon is at least as long as the curve, so it errs towards more
            // samples. They are even in t, not in distance.
            const int n = take(quanti(dist(cur, c) + dist(c, p), passo, budget));
            for (int i = 1; i <= n; ++i) {
                const double t = double(i) / n, u = 1 - t;
                run.emplace_back(u * u * cur.x() + 2 * u * t * c.x() + t * t * p.x(),
                                 u * u * cur.y() + 2 * u * t * c.y() + t * t * p.y());
            }
            cur = p;
            break;
        }
        case Path::Kind::Cubic: {
            const QPointF c1 = e.c1, c2 = e.c2, p = e.p;
            const int n = take(quanti(dist(cur, c1) + dist(c1, c2) + dist(c2, p), passo, budget));
            for (int i = 1; i <= n; ++i) {
                const double t = double(i) / n, u = 1 - t;
                const double k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
                run.emplace_back(k0 * cur.x() + k1 * c1.x() + k2 * c2.x() + k3 * p.x(),
                                 k0 * cur.y() + k1 * c1.y() + k2 * c2.y() + k3 * p.y());
            }
            cur = p;
            break;
        }
        }
    }
    if (run.size() >= 2) out.push_back(std::move(run));
    return out;
}

Path liscia(const Corsa &pts, bool chiusa, const QSet<int> &spigoli) {
    Path out;
    const int n = int(pts.size());
    if (n < 2) return out;
    out.moveTo(pts[0]);
    // A closed curve wraps round to find its neighbours; an open one repeats its end points.
    const auto at = [&](int i) { return pts[std::size_t(chiusa ? (i + n) % n : std::clamp(i, 0, n - 1))]; };
    const int segments = chiusa ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // A sixth of the distance between the neighbours is the Bézier form of a Catmull-Rom
        // tangent: for 0, 6, 12 the handle after 6 sits at 8. At a corner the handle collapses
        // onto the point.
        const QPointF c1 = spigoli.contains(i % n) ? p1 : p1 + (p2 - p0) / 6;
        const QPointF c2 = spigoli.contains((i + 1) % n) ? p2 : p2 - (p3 - p1) / 6;
        out.cubicTo(c1, c2, p2);
    }
    if (chiusa) out.close();
    return out;
}

Path tratteggio(const Path &path, double gap, double angolo, Caso &caso) {
    Path out;
    const std::optional<QRectF> box = path.bounds();
    if (!box || !(box->width() > 0) || !(box->height() > 0)) return out;
    const double theta = angolo * M_PI / 180;
    // Lines as long as the diagonal, stacked over the same distance, cover the box at any angle. A
    // 30 by 40 box with gap 10 gets d from -25 to 25: six lines, 24 draws.
    const double diag = std::hypot(box->width(), box->height());
    const double cx = box->center().x(), cy = box->center().y();
    const double hx = std::cos(theta) * diag * 0.5, hy = std::sin(theta) * diag * 0.5;
    const double sn = std::sin(theta), cs = std::cos(theta);
    // The cap ends the loop when gap is 0 or negative, as d would then never pass the far side.
    for (int i = 0; i < maxLineeTratteggio; ++i) {
        const double d = -diag / 2 + i * gap;
        if (!(d <= diag / 2)) break;
        const double mx = cx - d * sn, my = cy + d * cs;
        const double ax = caso.pm(1);
        const double ay = caso.pm(1);
        const double bx = caso.pm(1);
        const double by = caso.pm(1);
        out.moveTo({mx - hx + ax, my - hy + ay});
        out.lineTo({mx + hx + bx, my + hy + by});
    }
    return out;
}
