#include "Kit/GlassEdge.h"

#include "Kit/Ink.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPen>

GlassEdge::GlassEdge(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(&Ink::shared(), &Ink::changed, this, [this] { update(); });
}

void GlassEdge::setRadius(qreal r) {
    if (qFuzzyCompare(m_radius, r)) return;
    m_radius = r;
    emit radiusChanged();
    update();
}

QList<QPair<double, QColor>> GlassEdge::stops(bool scuro) {
    const QColor edge = Ink::vetro(0.75, scuro);
    const QColor pink = QColor::fromRgbF(1.0f, 0.27f, 0.67f, 0.5f);
    const QColor sky = QColor::fromRgbF(0.35f, 0.82f, 1.0f, 0.6f);
    const QColor violet = QColor::fromRgbF(0.6f, 0.47f, 1.0f, 0.45f);
    const QList<QColor> clockwise = {edge, pink, sky, edge, violet, edge};
    // Qt's conical gradient turns the other way: the stop at position p is the clockwise colour at 1 - p.
    QList<QPair<double, QColor>> out;
    for (qsizetype i = 0; i < clockwise.size(); ++i)
        out.append({double(i) / (clockwise.size() - 1), clockwise.at(clockwise.size() - 1 - i)});
    return out;
}

void GlassEdge::disegna(QPainter &painter, QSizeF size, qreal radius, bool scuro) {
    if (size.isEmpty()) return;
    const QRectF rect(QPointF(0, 0), size);
    QConicalGradient gradient(rect.center(), 0);
    for (const auto &[position, colour] : stops(scuro))
        gradient.setColorAt(position, colour);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QBrush(gradient), 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The line lies wholly inside the shape: half its width in from the edge.
    const qreal r = std::max<qreal>(0, std::min({radius, size.width() / 2, size.height() / 2}) - 0.5);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

void GlassEdge::paint(QPainter *painter) { disegna(*painter, size(), m_radius, Ink::shared().scuro()); }
