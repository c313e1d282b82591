/*
 * Keeps one grabbed screen picture in two static images shared by every item: as taken, and shrunk
 * and blurred. A capture fills both, and painting picks one and cuts out the part under the item.
 * A capture asks no item to repaint, so it belongs before the first paint; until then painting
 * draws nothing.
 */
#include "Benvenuto/Sfocato.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace {

QImage &cache() {
    static QImage image;
    return image;
}

QImage &raw() {
    static QImage image;
    return image;
}

// One box-blur pass along rows (or, with `columns`, along columns) of an RGB32 image.
void passata(QImage &image, int raggio, bool columns) {
    const int w = image.width(), h = image.height();
    const int lines = columns ? w : h, length = columns ? h : w;
    // Averages are read from this copy, since the pass writes in place and would otherwise blend
    // pixels it has already blurred.
    std::vector<QRgb> line(length);
    for (int l = 0; l < lines; ++l) {
        auto pixel = [&](int i) -> QRgb & {
            const int x = columns ? l : i, y = columns ? i : l;
            return reinterpret_cast<QRgb *>(image.scanLine(y))[x];
        };
        for (int i = 0; i < length; ++i)
            line[i] = pixel(i);
        for (int i = 0; i < length; ++i) {
            int r = 0, g = 0, b = 0, n = 0;
            // The window is cut at the edges and n counts what is left, so borders don't darken:
            // with raggio 3, pixel 0 averages 4 pixels, an inner one 7.
            for (int j = std::max(0, i - raggio); j <= std::min(length - 1, i + raggio); ++j, ++n) {
                r += qRed(line[j]);
                g += qGreen(line[j]);
                b += qBlue(line[j]);
            }
            pixel(i) = qRgb(r / n, g / n, b / n);
        }
    }
}

} // namespace

Sfocato::Sfocato(QQuickItem *parent) : QQuickPaintedItem(parent) {}

QImage Sfocato::sfoca(const QImage &image, int riduzione, int raggio) {
    if (image.isNull()) return {};
    QImage small =
        image
            .scaled(std::max(1, image.width() / riduzione), std::max(1, image.height() / riduzione),
                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    // Repeating the box blur brings it close to a Gaussian.
    for (int i = 0; i < 3; ++i) {
        passata(small, raggio, false);
        passata(small, raggio, true);
    }
    return small;
}

void Sfocato::cattura(QScreen *screen) {
    if (!screen) return;
    raw() = screen->grabWindow(0).toImage();
    cache() = sfoca(raw());
}

const QImage &Sfocato::immagine() { return cache(); }
const QImage &Sfocato::originale() { return raw(); }

void Sfocato::setNitido(bool nitido) {
    if (nitido == m_nitido) return;
    m_nitido = nitido;
    emit nitidoChanged();
    update();
}

void Sfocato::paint(QPainter *painter) {
    const QImage &image = m_nitido ? raw() : cache();
    if (image.isNull() || !window()) return;
    // The picture covers the screen; this item shows the part under its own place on the screen.
    const QRectF screen =
        window()->screen() ? QRectF(window()->screen()->geometry()) : QRectF(window()->geometry());
    const QPointF at = mapToGlobal(QPointF(0, 0)) - screen.topLeft();
    // Image pixels per screen unit, whatever the image's size: a 240-pixel blur of a 1920-wide
    // screen gives 0.125, so an item at 400 reads from 50.
    const double sx = image.width() / screen.width(), sy = image.height() / screen.height();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), image,
                       QRectF(at.x() * sx, at.y() * sy, width() * sx, height() * sy));
}

void Sfocato::geometryChange(const QRectF &now, const QRectF &before) {
    QQuickPaintedItem::geometryChange(now, before);
    update();
}

void Sfocato::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickPaintedItem::itemChange(change, value);
    // Moving the window changes what lies beneath without changing the item's own geometry.
    if (change == ItemSceneChange && value.window)
        connect(value.window, &QWindow::xChanged, this, [this] { update(); });
}
