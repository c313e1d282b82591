#pragma once
// What the sky backdrop draws: the three-colour gradient of its palette (study, deep or ordinary) and
// three soft white clouds placed by fractions of the backdrop's size.
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

class QQmlEngine;
class QJSEngine;

class Cielo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Cielo *create(QQmlEngine *, QJSEngine *);

    struct Nuvola {
        QRectF rect;      // the ellipse's frame in the backdrop, before the blur
        double forza = 0; // the cloud's strength; its fill is the glass tint of strength × 0.8
    };

    // Top, middle and bottom colour. `verde` wins over `deep`.
    static QList<QColor> gradiente(bool deep, bool verde, bool scuro);
    static QList<Nuvola> nuvole(QSizeF size);

    // For views: the gradient colours.
    Q_INVOKABLE static QVariantList colori(bool deep, bool verde, bool scuro);

private:
    Cielo() = default;
};

// The cloud layer of the sky: three white ellipses in the glass tint, blurred by 60 points. The blurred
// layer is made once per size and appearance into a texture, at an eighth of the size (the blur leaves
// nothing finer), and stretched over the item; a frame of the window only draws that texture again.
class Nuvole : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // How many times the blurred layer was made.
    Q_PROPERTY(int renders READ renders NOTIFY rendered)

public:
    explicit Nuvole(QQuickItem *parent = nullptr);

    // Points of the backdrop per pixel of the layer.
    static constexpr int scale = 8;
    // The blurred layer of a backdrop of `size` points: ceil(size / scale) pixels of premultiplied white.
    static QImage strato(QSizeF size, bool scuro);

    int renders() const { return m_renders; }

signals:
    void rendered();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QImage m_strato;
    QSizeF m_stratoSize{0, 0};
    bool m_stratoScuro = false;
    bool m_newStrato = false; // the scene graph has yet to take m_strato
    int m_renders = 0;
};
