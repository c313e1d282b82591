#pragma once
// What the sky backdrop draws: the three-colour gradient of its palette (study, deep or ordinary) and
// three soft white clouds placed by fractions of the backdrop's size.
#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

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

// The cloud layer of the sky: three white ellipses in the glass tint (the view blurs the layer).

class Nuvole : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit Nuvole(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};
