#pragma once
// Sketch geometry: an affine transform and a path type of our own. The path keeps every element as it
// was written (quadratic curves and explicit closes included): the chalk hand samples these elements, so
// the number of samples, and therefore every later random draw, depends on them. QPainterPath would turn
// quads into cubics and drop explicit closes; it is made from a Path only for painting.
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine rotation(double radians);
    // This transform, then `next`.
    Affine then(const Affine &next) const;
    QPointF map(QPointF p) const;

    bool operator==(const Affine &) const = default;
};

struct Path {
    enum class Kind : quint8 { Move, Line, Quad, Cubic, Close };
    // `p` is the end point (the subpath start for Close); `c1` is the control point of a quad and the
    // first of a cubic, `c2` the second of a cubic.
    struct Element {
        Kind kind;
        QPointF p, c1, c2;
    };

    QList<Element> elements;

    bool isEmpty() const { return elements.isEmpty(); }
    qsizetype size() const { return elements.size(); }

    void moveTo(QPointF p);
    // A segment before any move starts at (0, 0).
    void lineTo(QPointF p);
    void quadTo(QPointF c, QPointF p);
    void cubicTo(QPointF c1, QPointF c2, QPointF p);
    void close();
    void addPath(const Path &other) { elements.append(other.elements); }

    // Four cubics from (maxX, midY) through (midX, maxY), (minX, midY), (midX, minY), then a close.
    void addEllipse(const QRectF &r);
    // Move to the top-left corner, lines round the other three, close.
    void addRect(const QRectF &r);
    // Straight edges joined by quarter-circle cubics of `radius` (at most half the width and height),
    // starting after the top-left corner and running clockwise.
    void addRoundedRect(const QRectF &r, double radius);

    Path transformed(const Affine &m) const;
    Path translated(QPointF offset) const;
    // The tight bounds of what the path draws (curve extrema, not control points), move points included;
    // nothing for a path without points.
    std::optional<QRectF> bounds() const;
    QPainterPath toPainterPath() const;
    // The length of the control polygon: never less than the length the path draws, and cheap.
    double lunghezza() const;
    // How many leading elements draw no more than `lunghezza`, measured the same way.
    qsizetype entro(double lunghezza) const;
    // The first `n` elements.
    Path primi(qsizetype n) const;

private:
    QPointF current() const;
    void ensureStart();
};

// The smallest rectangle holding both (a missing one is ignored). Unlike QRectF::united, a rectangle
// of zero size still counts.
std::optional<QRectF> unione(const std::optional<QRectF> &a, const std::optional<QRectF> &b);
