/*
 * Paints a closed outline whose corners can differ in radius. A setter that receives a different
 * value emits the one shared changed signal, which the constructor ties to update(), so a repaint
 * follows. paint() fills first and strokes on top, building both outlines with the same helper.
 */
#include "ChatView/Sagoma.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath shape(const QRectF &r, const QVariantList &radii) {
    const qreal cap = std::min(r.width(), r.height()) / 2;
    const auto at = [&](int i) {
        // Corners missing from the list are square. In a 100 by 30 item the cap is 15, so a radius
        // of 20 becomes 15 and neighbouring arcs cannot overlap.
        return std::clamp(i < radii.size() ? radii.at(i).toReal() : 0.0, 0.0, cap);
    };
    const qreal tl = at(0), tr = at(1), br = at(2), bl = at(3);
    QPainterPath p;
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    p.arcTo(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr, 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    p.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    p.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    p.arcTo(r.left(), r.top(), 2 * tl, 2 * tl, 180, -90);
    p.closeSubpath();
    return p;
}

} // namespace

Sagoma::Sagoma(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &Sagoma::changed, this, [this] { update(); });
}

void Sagoma::paint(QPainter *painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF r = boundingRect();
    const QPainterPath path = shape(r, m_radii);
    if (m_stops.size() >= 2) {
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        // A last position without its colour is ignored: five values give two stops.
        for (qsizetype i = 0; i + 1 < m_stops.size(); i += 2)
            gradient.setColorAt(m_stops.at(i).toReal(), m_stops.at(i + 1).value<QColor>());
        painter->fillPath(path, gradient);
    } else {
        painter->fillPath(path, m_fill);
    }
    if (m_strokeWidth > 0 && m_stroke.alpha() > 0) {
        // A pen is centred on its path, so the path moves in by half the width to keep the stroke
        // inside the item. With width 2, radius 20 becomes 19 and the stroke's outer edge still
        // follows the fill's corner.
        const qreal half = m_strokeWidth / 2;
        QVariantList inner;
        for (const QVariant &v : m_radii)
            inner.append(std::max(0.0, v.toReal() - half));
        painter->strokePath(shape(r.adjusted(half, half, -half, -half), inner),
                            QPen(m_stroke, m_strokeWidth));
    }
}

template <typename T> static bool assign(T &field, const T &v) {
    if (field == v) return false;
    field = v;
    return true;
}

void Sagoma::setRadii(const QVariantList &v) {
    if (assign(m_radii, v)) emit changed();
}
void Sagoma::setFill(const QColor &v) {
    if (assign(m_fill, v)) emit changed();
}
void Sagoma::setStops(const QVariantList &v) {
    if (assign(m_stops, v)) emit changed();
}
void Sagoma::setStroke(const QColor &v) {
    if (assign(m_stroke, v)) emit changed();
}
void Sagoma::setStrokeWidth(qreal v) {
    if (assign(m_strokeWidth, v)) emit changed();
}
