#include "Kit/Pixel.h"

#include "Kit/Ink.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

Pixel::Pixel(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton); // clicks pass through to the card
    connect(&Ink::shared(), &Ink::changed, this, [this] { update(); });
}

void Pixel::setRadius(qreal r) {
    if (qFuzzyCompare(m_radius, r)) return;
    m_radius = r;
    emit radiusChanged();
    update();
}

double Pixel::forza(double y, double h) {
    if (h <= 0) return 1;
    return 0.45 + 0.55 * std::clamp(y / (0.85 * h), 0.0, 1.0);
}

// The art is meant to multiply what lies behind the card, which the scene graph cannot do. Over a known
// backdrop, multiplying by c equals painting c × backdrop: near white on a light card, the dark sky
// seen through the glass on a dark one.
static QColor sopra(double r, double g, double b, double alpha, bool scuro) {
    const double tone[3] = {scuro ? 0.144 : 1.0, scuro ? 0.2 : 1.0, scuro ? 0.283 : 1.0};
    return QColor::fromRgbF(float(r * tone[0]), float(g * tone[1]), float(b * tone[2]), float(alpha));
}

void Pixel::disegna(QPainter &painter, QSizeF size, qreal radius, bool scuro) {
    const double w = size.width(), h = size.height();
    if (w <= 0 || h <= 0) return;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    painter.setClipPath(clip);

    const QColor stripe[3] = {sopra(1.0, 0.16, 0.35, 0.1, scuro), sopra(0.16, 0.86, 0.47, 0.07, scuro),
                              sopra(0.24, 0.35, 1.0, 0.1, scuro)};
    QBrush brush[3];
    for (int i = 0; i < 3; ++i) {
        QLinearGradient fade(0, 0, 0, h);
        QColor top = stripe[i];
        top.setAlphaF(stripe[i].alphaF() * 0.45f);
        fade.setColorAt(0, top);
        fade.setColorAt(0.85, stripe[i]);
        fade.setColorAt(1, stripe[i]);
        brush[i] = QBrush(fade);
    }
    for (int x = 0; x < w; ++x)
        painter.fillRect(QRectF(x, 0, 1, h), brush[x % 3]);

    const QColor scan = sopra(0.08, 0.12, 0.2, 0.035, scuro);
    for (int y = 0; y < h; y += 3) {
        QColor line = scan;
        line.setAlphaF(float(scan.alphaF() * forza(y, h)));
        painter.fillRect(QRectF(0, y, w, 1), line);
    }
}

void Pixel::paint(QPainter *painter) { disegna(*painter, size(), m_radius, Ink::shared().scuro()); }
