#pragma once
// The thin border of a glass panel: a one-point line inside a rounded rectangle, its colour running
// round the panel through the edge white, pink, sky blue and violet.
#include <QColor>
#include <QList>
#include <QPair>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

class GlassEdge : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit GlassEdge(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal r);

    // The colour stops for QConicalGradient (angle 0, counter-clockwise), that is the clockwise turn
    // edge, pink, sky blue, edge, violet, edge read backwards.
    static QList<QPair<double, QColor>> stops(bool scuro);

    void paint(QPainter *painter) override;
    static void disegna(QPainter &painter, QSizeF size, qreal radius, bool scuro);

signals:
    void radiusChanged();

private:
    qreal m_radius = 0;
};
