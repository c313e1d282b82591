#pragma once
// The pixel-grid art behind the sidebar card: one-point vertical stripes in red, green and blue from the
// leading edge, with faint scan lines every third point over them, fading in from 45 % strength at the
// top to full strength at 85 % of the height.
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

class Pixel : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // The art is clipped to a rounded rectangle of this radius.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit Pixel(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal r);

    void paint(QPainter *painter) override;
    static void disegna(QPainter &painter, QSizeF size, qreal radius, bool scuro);

    // Strength of the art at height y of h (the top-to-bottom mask).
    static double forza(double y, double h);

signals:
    void radiusChanged();

private:
    qreal m_radius = 0;
};
