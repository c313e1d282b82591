/*
 * Stores a path as a flat list of elements and answers questions about it: its mapped or shifted
 * copy, its bounds, its length, and how much of it fits a given length. Each element holds its own
 * end point, and a close holds the subpath start, so a walk over the list needs to carry just the
 * current point. The length queries share one walker that measures control polygons, while bounds
 * solves for the real extrema of the curves. Copies keep the kind and order of the elements.
 */
#include "Schizzo/Path.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

// Takes (1, 0) to (cos, sin), which is a clockwise turn where y points down.
Affine Affine::rotation(double radians) {
    const double cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

// The first transform's translation also passes through the second's linear part, so order
// matters: scale by 2 then move by 10 takes x = 3 to 16, the reverse order takes it to 26.
Affine Affine::then(const Affine &n) const {
    return {a * n.a + b * n.c, a * n.b + b * n.d,          c * n.a + d * n.c,
            c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

QPointF Affine::map(QPointF p) const { return {a * p.x() + c * p.y() + tx, b * p.x() + d * p.y() + ty}; }

QPointF Path::current() const { return elements.isEmpty() ? QPointF(0, 0) : elements.constLast().p; }

// Gives a path built by drawing calls a leading move. After a close nothing is inserted: the next
// segment goes on from the subpath start held in the close.
void Path::ensureStart() {
    if (elements.isEmpty()) moveTo({0, 0});
}

void Path::moveTo(QPointF p) { elements.append({Kind::Move, p, {}, {}}); }

void Path::lineTo(QPointF p) {
    ensureStart();
    elements.append({Kind::Line, p, {}, {}});
}

void Path::quadTo(QPointF c, QPointF p) {
    ensureStart();
    elements.append({Kind::Quad, p, c, {}});
}

void Path::cubicTo(QPointF c1, QPointF c2, QPointF p) {
    ensureStart();
    elements.append({Kind::Cubic, p, c1, c2});
}

void Path::close() {
    // The subpath start: the last move, or (0, 0) when there is none.
    QPointF start(0, 0);
    // Looks back for the latest move and stores its point in the close, so readers of the list
    // need not search again. Mapping a path maps this point with the rest.
    for (qsizetype i = elements.size() - 1; i >= 0; --i)
        if (elements[i].kind == Kind::Move) {
            start = elements[i].p;
            break;
        }
    // Closing an empty path adds no element, not even a move.
    if (elements.isEmpty()) return;
    elements.append({Kind::Close, start, {}, {}});
}

namespace {
// The control-point distance of a cubic quarter circle of radius 1.
constexpr double kappa = 0.5522847498307936;
} // namespace

void Path::addEllipse(const QRectF &r) {
    // Half a width of 50 puts the control points about 27.6 from the axis points, which is what
    // makes four cubics look round. A rectangle of zero size still yields all six elements.
    const double rx = r.width() / 2, ry = r.height() / 2;
    const double cx = r.x() + rx, cy = r.y() + ry;
    const double kx = rx * kappa, ky = ry * kappa;
    moveTo({cx + rx, cy});
    cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

void Path::addRect(const QRectF &r) {
    // Normalizing makes a negative width or height run round the corners in the same direction as
    // a positive one.
    const QRectF n = r.normalized();
    moveTo(n.topLeft());
    lineTo(n.topRight());
    lineTo(n.bottomRight());
    lineTo(n.bottomLeft());
    close();
}

void Path::addRoundedRect(const QRectF &r, double radius) {
    const QRectF n = r.normalized();
    // The radius gives way to the shorter side: 100 by 20 with radius 15 uses 10. The straight
    // edges on the short sides then have zero length but stay in the list.
    const double k = std::min({radius, n.width() / 2, n.height() / 2});
    // A zero or negative radius, or a flat rectangle, gives the five elements of a plain rectangle
    // instead of ten.
    if (!(k > 0)) {
        addRect(n);
        return;
    }
    const double l = n.left(), t = n.top(), rt = n.right(), b = n.bottom(), h = k * kappa;
    moveTo({l + k, t});
    lineTo({rt - k, t});
    cubicTo({rt - k + h, t}, {rt, t + k - h}, {rt, t + k});
    lineTo({rt, b - k});
    cubicTo({rt, b - k + h}, {rt - k + h, b}, {rt - k, b});
    lineTo({l + k, b});
    cubicTo({l + k - h, b}, {l, b - k + h}, {l, b - k});
    lineTo({l, t + k});
    cubicTo({l, t + k - h}, {l + k - h, t}, {l + k, t});
    close();
}

// Mapping the control points is enough, since an affine image of a Bézier curve is the curve of
// the mapped points. Unused control points are mapped too, which has no effect on drawing.
Path Path::transformed(const Affine &m) const {
    Path out;
    out.elements.reserve(elements.size());
    for (const Element &e : elements)
        out.elements.append({e.kind, m.map(e.p), m.map(e.c1), m.map(e.c2)});
    return out;
}

namespace {

// The control-polygon length of each element in turn, from the start of the path, until `f` says stop.
template <class F> void perLunghezza(const QList<Path::Element> &elements, F &&f) {
    // `f` is called once per element, moves included with length 0, so a callback can count
    // elements by counting calls.
    QPointF cur(0, 0);
    for (const Path::Element &e : elements) {
        double l = 0;
        const auto verso = [&](QPointF p) {
            l += QLineF(cur, p).length();
            cur = p;
        };
        switch (e.kind) {
        case Path::Kind::Move:
            cur = e.p;
            break;
        case Path::Kind::Line:
        case Path::Kind::Close:
            verso(e.p);
            break;
        case Path::Kind::Quad:
            verso(e.c1);
            verso(e.p);
            break;
        case Path::Kind::Cubic:
            verso(e.c1);
            verso(e.c2);
            verso(e.p);
            break;
        }
        if (!f(l)) return;
    }
}

} // namespace

double Path::lunghezza() const {
    double out = 0;
    perLunghezza(elements, [&](double l) {
        out += l;
        return true;
    });
    return out;
}

qsizetype Path::entro(double lunghezza) const {
    qsizetype n = 0;
    double spesa = 0;
    perLunghezza(elements, [&](double l) {
        spesa += l;
        // Written as a negation so that a NaN sum stops the count. With element lengths 0, 10, 10
        // and a limit of 15 the result is 2: the move and the first line.
        if (!(spesa <= lunghezza)) return false;
        ++n;
        return true;
    });
    return n;
}

Path Path::primi(qsizetype n) const {
    Path out;
    // QList::first needs a count within the list, hence the clamp at both ends.
    out.elements = elements.first(std::clamp(n, qsizetype(0), elements.size()));
    return out;
}

Path Path::translated(QPointF o) const {
    Path out;
    out.elements.reserve(elements.size());
    for (const Element &e : elements)
        out.elements.append({e.kind, e.p + o, e.c1 + o, e.c2 + o});
    return out;
}

namespace {

struct Extent {
    // Starts inside out, so the first point added sets all four bounds.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    bool any = false;
    void add(QPointF p) {
        // Written so that a NaN coordinate spreads into the bounds instead of being skipped.
        minX = p.x() < minX || std::isnan(p.x()) ? p.x() : minX;
        // Once a bound is NaN later comparisons with it are false, so it stays NaN and the caller
        // can detect it.
        minY = p.y() < minY || std::isnan(p.y()) ? p.y() : minY;
        maxX = p.x() > maxX || std::isnan(p.x()) ? p.x() : maxX;
        maxY = p.y() > maxY || std::isnan(p.y()) ? p.y() : maxY;
        any = true;
    }
};

// The parameters in (0, 1) where a·t² + b·t + c = 0.
int roots(double a, double b, double c, double out[2]) {
    int n = 0;
    const auto keep = [&](double t) {
        if (t > 0 && t < 1) out[n++] = t;
    };
    // A nearly zero square term would make the division below blow up, so the equation is solved
    // as linear; with b nearly zero too there is no root to report.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12) keep(-c / b);
        return n;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return n;
    const double sq = std::sqrt(disc);
    // A double root is reported twice, which fits the two slots and does no harm when the results
    // widen a box.
    keep((-b + sq) / (2 * a));
    keep((-b - sq) / (2 * a));
    return n;
}

double cubicAt(double p0, double p1, double p2, double p3, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

double quadAt(double p0, double p1, double p2, double t) {
    const double u = 1 - t;
    return u * u * p0 + 2 * u * t * p1 + t * t * p2;
}

} // namespace

std::optional<QRectF> Path::bounds() const {
    Extent e;
    QPointF cur(0, 0);
    for (const Element &el : elements) {
        switch (el.kind) {
        case Kind::Move:
        case Kind::Line:
            // A path whose first element is not a move is drawn from (0, 0), so that point has to
            // count as well.
            if (el.kind == Kind::Line && !e.any) e.add(cur);
            e.add(el.p);
            break;
        case Kind::Quad: {
            if (!e.any) e.add(cur);
            e.add(el.p);
            for (int axis = 0; axis < 2; ++axis) {
                const double p0 = axis ? cur.y() : cur.x(), p1 = axis ? el.c1.y() : el.c1.x(),
                             p2 = axis ? el.p.y() : el.p.x();
                // The derivative is zero at (p0 - p1) / den. For 0, 10, 0 that is -10 / -20 = 0.5,
                // where the curve reaches 5, not the control value 10.
                const double den = p0 - 2 * p1 + p2;
                // Here the derivative is constant along this axis, so the end points already hold
                // the extremes.
                if (std::abs(den) < 1e-12) continue;
                const double t = (p0 - p1) / den;
                if (t > 0 && t < 1)
                    e.add({quadAt(cur.x(), el.c1.x(), el.p.x(), t), quadAt(cur.y(), el.c1.y(), el.p.y(), t)});
            }
            break;
        }
        case Kind::Cubic: {
            if (!e.any) e.add(cur);
            e.add(el.p);
            for (int axis = 0; axis < 2; ++axis) {
                const double p0 = axis ? cur.y() : cur.x(), p1 = axis ? el.c1.y() : el.c1.x(),
                             p2 = axis ? el.c2.y() : el.c2.x(), p3 = axis ? el.p.y() : el.p.x();
                double ts[2];
                // The coefficients of the derivative divided by 3. For 0, 10, 10, 0 they are 0,
                // -20 and 10, giving t = 0.5 and a value of 7.5.
                const int n = roots(-p0 + 3 * p1 - 3 * p2 + p3, 2 * (p0 - 2 * p1 + p2), p1 - p0, ts);
                for (int i = 0; i < n; ++i)
                    e.add({cubicAt(cur.x(), el.c1.x(), el.c2.x(), el.p.x(), ts[i]),
                           cubicAt(cur.y(), el.c1.y(), el.c2.y(), el.p.y(), ts[i])});
            }
            break;
        }
        // The closing line joins two points that are already counted.
        case Kind::Close:
            break;
        }
        // Must follow the switch: the cases above read `cur` as the start of the element.
        cur = el.p;
    }
    if (!e.any) return std::nullopt;
    return QRectF(QPointF(e.minX, e.minY), QPointF(e.maxX, e.maxY));
}

QPainterPath Path::toPainterPath() const {
    QPainterPath out;
    out.reserve(int(elements.size()) * 2);
    for (const Element &e : elements) {
        switch (e.kind) {
        case Kind::Move:
            out.moveTo(e.p);
            break;
        case Kind::Line:
            out.lineTo(e.p);
            break;
        case Kind::Quad:
            out.quadTo(e.c1, e.p);
            break;
        case Kind::Cubic:
            out.cubicTo(e.c1, e.c2, e.p);
            break;
        case Kind::Close:
            out.closeSubpath();
            // Drawing goes on from the subpath start, as our own elements do.
            out.moveTo(e.p);
            break;
        }
    }
    return out;
}

std::optional<QRectF> unione(const std::optional<QRectF> &a, const std::optional<QRectF> &b) {
    // Two missing boxes give a missing box, so a union can be built up from nothing.
    if (!a) return b;
    if (!b) return a;
    const double l = std::min(a->left(), b->left()), t = std::min(a->top(), b->top());
    const double r = std::max(a->right(), b->right()), bt = std::max(a->bottom(), b->bottom());
    return QRectF(QPointF(l, t), QPointF(r, bt));
}
