#pragma once
// The thin border of a glass panel: a one-point line inside a rounded rectangle, its colour running
// round the panel through the edge white, pink, sky blue and violet. It is drawn as a strip of triangles
// with a colour at each corner, not as a picture: a panel the size of the window then costs a few
// thousand vertices instead of two window-sized images (the painted one and its texture).
#include <QColor>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

class GlassEdge : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit GlassEdge(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal r);

    // The colour stops of the turn as QConicalGradient takes them (angle 0, counter-clockwise), that is
    // the clockwise turn edge, pink, sky blue, edge, violet, edge read backwards.
    static QList<QPair<double, QColor>> stops(bool scuro);
    // The colour of the border at `point`, from the direction it lies in seen from the centre.
    static QColor colore(QPointF point, QPointF centre, bool scuro);

    // One vertex of the border: where it lies and its colour, not premultiplied.
    struct Vertice {
        QPointF punto;
        QColor colore;
    };
    // The border of a panel of `size` as triangles, three vertices each: a line `1` point wide lying
    // inside the shape, fading to nothing over `sfuma` points on either side (half a device pixel, so
    // that the line is as sharp as the screen allows).
    static QList<Vertice> triangoli(QSizeF size, qreal radius, bool scuro, qreal sfuma);

signals:
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    qreal m_radius = 0;
};
