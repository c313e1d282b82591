#pragma once
// One rounded shape with its own radius at each corner, filled with a colour or a vertical gradient and
// optionally stroked inside its edge: the bubbles, the typing dots' bubble and the chips' capsules
// (Qt Quick's Rectangle has one radius for all four corners).
#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Sagoma : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Top left, top right, bottom right, bottom left; each capped at half the shorter side.
    Q_PROPERTY(QVariantList radii READ radii WRITE setRadii NOTIFY changed)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY changed)
    // A vertical gradient from top to bottom, as position, colour, position, colour …; empty: `fill`.
    Q_PROPERTY(QVariantList stops READ stops WRITE setStops NOTIFY changed)
    Q_PROPERTY(QColor stroke READ stroke WRITE setStroke NOTIFY changed)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)

public:
    explicit Sagoma(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    const QVariantList &radii() const { return m_radii; }
    void setRadii(const QVariantList &v);
    QColor fill() const { return m_fill; }
    void setFill(const QColor &v);
    const QVariantList &stops() const { return m_stops; }
    void setStops(const QVariantList &v);
    QColor stroke() const { return m_stroke; }
    void setStroke(const QColor &v);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal v);

signals:
    void changed();

private:
    QVariantList m_radii{0, 0, 0, 0};
    QColor m_fill = Qt::transparent;
    QVariantList m_stops;
    QColor m_stroke = Qt::transparent;
    qreal m_strokeWidth = 0;
};
