#include "Kit/Cielo.h"

#include "Kit/Ink.h"

#include <QJSEngine>
#include <QPainter>

Cielo *Cielo::create(QQmlEngine *, QJSEngine *) {
    static Cielo *instance = new Cielo;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QList<QColor> Cielo::gradiente(bool deep, bool verde, bool scuro) {
    if (verde)
        return {Ink::dyn(0x9D8FE0, 0x150F33, scuro), Ink::dyn(0xC6BCEF, 0x20184A, scuro),
                Ink::dyn(0xEBE7F9, 0x2A2058, scuro)};
    if (deep)
        return {Ink::dyn(0xA99CE3, 0x1E1636, scuro), Ink::dyn(0xCBC2EF, 0x2A2050, scuro),
                Ink::dyn(0xECE8F8, 0x332A5C, scuro)};
    return {Ink::dyn(0x8FB4E3, 0x0E1A2C, scuro), Ink::dyn(0xB9D1EF, 0x15243B, scuro),
            Ink::dyn(0xE4EDF7, 0x1C2D48, scuro)};
}

QList<Cielo::Nuvola> Cielo::nuvole(QSizeF size) {
    struct Riga {
        double x, y, w, h, forza;
    };
    static constexpr Riga tabella[] = {
        {0.25, 0.3, 0.35, 0.18, 0.9},
        {0.7, 0.22, 0.3, 0.14, 0.8},
        {0.6, 0.7, 0.4, 0.2, 0.7},
    };
    QList<Nuvola> out;
    for (const Riga &r : tabella) {
        const double w = size.width() * r.w * 1.2;
        const double h = size.height() * r.h * 1.1;
        const QPointF centre(size.width() * r.x, size.height() * r.y);
        out.append({QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), r.forza});
    }
    return out;
}

QVariantList Cielo::colori(bool deep, bool verde, bool scuro) {
    QVariantList out;
    for (const QColor &c : gradiente(deep, verde, scuro))
        out.append(c);
    return out;
}

Nuvole::Nuvole(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(&Ink::shared(), &Ink::changed, this, [this] { update(); });
}

void Nuvole::paint(QPainter *painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const bool scuro = Ink::shared().scuro();
    for (const Cielo::Nuvola &n : Cielo::nuvole(size())) {
        painter->setBrush(Ink::vetro(n.forza * 0.8, scuro));
        painter->drawEllipse(n.rect);
    }
}
