/*
 * Computes the sky's colours and cloud shapes, and paints the clouds as one blurred texture. A
 * change of size or of `Ink` asks for a polish; `updatePolish` then makes the layer image if size
 * or appearance differ from the last one, and sets `m_newStrato`. `updatePaintNode` turns that
 * image into a texture node and clears the flag. `strato` does the blur and depends only on its
 * arguments and the cloud table.
 */
#include "Kit/Cielo.h"

#include "Kit/Ink.h"

#include <QJSEngine>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <array>
#include <cmath>

Cielo *Cielo::create(QQmlEngine *, QJSEngine *) {
    static Cielo *instance = new Cielo;
    // The one instance is kept in a static, so the QML engine must not delete it.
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
    // Centre, width and height are fractions of the backdrop. For 1000 × 500 the first cloud is
    // 1000 × 0.35 × 1.2 = 420 wide and 500 × 0.18 × 1.1 = 99 high, centred on (250, 150).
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

Nuvole::Nuvole(QQuickItem *parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    connect(&Ink::shared(), &Ink::changed, this, [this] { polish(); });
}

QImage Nuvole::strato(QSizeF size, bool scuro) {
    if (size.isEmpty()) return {};
    // Rounded up so that a partial pixel still covers the edge: 1000 points give 125 pixels, 1001
    // give 126.
    const int w = int(std::ceil(size.width() / scale)), h = int(std::ceil(size.height() / scale));
    // A Gaussian of 60 points, cut off 128 points (about two deviations) each side.
    constexpr double sigma = 60.0 / scale;
    // In layer pixels the deviation is 7.5 and the reach 16, so the kernel has 33 weights.
    constexpr int reach = 128 / scale;
    std::array<float, 2 * reach + 1> kernel{};
    double total = 0;
    for (int i = -reach; i <= reach; ++i)
        total += kernel[size_t(i + reach)] = float(std::exp(-i * i / (2 * sigma * sigma)));
    // Brings the sum of the weights to 1, so the blur keeps the overall strength: an evenly
    // covered area stays as it was.
    for (float &k : kernel)
        k = float(k / total);

    // The ellipses on a transparent margin as wide as the kernel's reach: clouds near an edge fade out
    // as on an unbounded layer.
    QImage ellissi(w + 2 * reach, h + 2 * reach, QImage::Format_Alpha8);
    ellissi.fill(0);
    {
        // The inner scope ends the painter before the pixels are read below.
        QPainter painter(&ellissi);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Translating before scaling keeps the margin in layer pixels, while the ellipses are then
        // drawn in backdrop points.
        painter.translate(reach, reach);
        painter.scale(w / size.width(), h / size.height());
        for (const Cielo::Nuvola &n : Cielo::nuvole(size)) {
            painter.setBrush(Ink::vetro(n.forza * 0.8, scuro));
            painter.drawEllipse(n.rect);
        }
    }

    // The clouds are white, so only the coverage is blurred: across each row first, then down.
    const int rows = ellissi.height();
    // Keeps the margin rows, which the pass down still needs, but drops the margin columns. Column
    // x + i with i = 16 is the layer's own column x, and the largest index, w - 1 + 32, is the
    // last column of the image.
    std::vector<float> across(size_t(w) * size_t(rows));
    for (int y = 0; y < rows; ++y) {
        const uchar *in = ellissi.constScanLine(y);
        float *out = &across[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (size_t i = 0; i < kernel.size(); ++i)
                sum += kernel[i] * in[size_t(x) + i];
            out[x] = sum;
        }
    }
    QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
    std::vector<float> sum(static_cast<size_t>(w));
    // Adds whole weighted rows instead of walking down each column, so memory is read in order.
    for (int y = 0; y < h; ++y) {
        std::fill(sum.begin(), sum.end(), 0.f);
        for (size_t i = 0; i < kernel.size(); ++i) {
            const float *in = &across[(size_t(y) + i) * size_t(w)];
            for (int x = 0; x < w; ++x)
                sum[size_t(x)] += kernel[i] * in[x];
        }
        auto *out = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Rounding errors in the weights could carry a full value past 255, hence the clamp.
            // Premultiplied white has its colour channels equal to its alpha.
            const int a = std::clamp(int(std::lround(sum[size_t(x)])), 0, 255);
            out[x] = qRgba(a, a, a, a);
        }
    }
    return layer;
}

void Nuvole::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the layer.
    if (newGeometry.size() != oldGeometry.size()) polish();
}

void Nuvole::updatePolish() {
    const bool scuro = Ink::shared().scuro();
    // `Ink` can signal a change that leaves the appearance as it was; the layer is then kept. The
    // stored size starts at zero, so an item without a size makes nothing.
    if (size() == m_stratoSize && scuro == m_stratoScuro) return;
    m_strato = strato(size(), scuro);
    m_stratoSize = size();
    m_stratoScuro = scuro;
    m_newStrato = true;
    // Requested for a null layer too, so that the old node is removed when the item becomes empty;
    // such a pass does not count as a render.
    update();
    if (m_strato.isNull()) return;
    ++m_renders;
    emit rendered();
}

// Qt Quick calls this while the GUI thread is blocked, so the members shared with `updatePolish`
// need no lock.
QSGNode *Nuvole::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_newStrato) {
        // A new layer gets a new node, which owns the texture made from it.
        delete node;
        node = nullptr;
        m_newStrato = false;
        if (!m_strato.isNull()) {
            node = window()->createImageNode();
            node->setTexture(window()->createTextureFromImage(m_strato));
            node->setOwnsTexture(true);
            node->setFiltering(QSGTexture::Linear);
        }
    }
    // Set on every pass, since a kept node must still follow the item's rectangle.
    if (node) node->setRect(boundingRect());
    return node;
}
