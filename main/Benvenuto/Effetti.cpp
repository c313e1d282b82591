/*
 * Computes the backdrop's motion and the card's reveal from time, size and progress, keeping no
 * state between frames. For the reveal, each tile's fixed threshold is compared with the progress,
 * and the tiles that pass are merged into a region and cut to the rounded card. The class at the
 * end hands the same results to QML as maps.
 */
#include "Benvenuto/Effetti.h"

#include "Platform/Compositore.h"

#include <QDateTime>
#include <QPainterPath>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace Effetti {

double tempo() {
    static const qint64 epoca = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return double(QDateTime::currentMSecsSinceEpoch() - epoca) / 1000.0;
}

Lastra lastra(int i, double t, double W, double H) {
    const double n = i;
    // Slab 4 in a width of 1000 is 170 wide (0.05 + 0.12) and 102 high (0.6 of that).
    const double w = ((i % 3) * 0.05 + 0.12) * W;
    const double h = w * ((i % 2) * 0.15 + 0.6);
    return {w, h, 8 * std::sin(0.2 * t + n) + 9 * n,
            (0.08 + 0.14 * n) * W + 40 * std::sin(0.13 * t + 1.7 * n),
            (0.2 + 0.6 * (0.5 + 0.5 * std::sin(2.3 * n))) * H + 50 * std::cos(0.17 * t + n)};
}

Banda banda(double t, double W, double H) {
    const double s = std::fmod(t / 3.2, 1.0);
    // fmod keeps the sign of its input, so a time before the epoch is shifted back into the 0 to 1
    // range.
    const double fase = s < 0 ? s + 1 : s;
    const double w = 0.35 * W;
    // Before the tilt the strip spans x from -0.5 W + 2 W s, and y from -0.2 H to 1.4 H.
    return {w, 1.6 * H, -0.5 * W + 2 * W * fase + w / 2, 0.6 * H};
}

int colonne(double W) { return int(W / lato) + 1; }
int righe(double H) { return int(H / lato) + 1; }

double soglia(int r, int c, int rows) {
    // Unsigned arithmetic wraps by definition, where these products could overflow a signed int.
    std::uint32_t h = (std::uint32_t(r) * 19349663u) ^ (std::uint32_t(c) * 73856093u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    const double k = h % 1000;
    // The hash part stays below 0.75 and the row part below 0.25, so the threshold is always under
    // 1.
    return k / 1000 * 0.75 + double(r) / rows * 0.25;
}

// The factor brings every tile in by about p = 0.926. At p = 0 none shows, since even a threshold
// of 0 is not exceeded.
bool visibile(double p, int r, int c, int rows) { return p * 1.08 > soglia(r, c, rows); }

QRegion sagoma(QSizeF size, double radius, double p) {
    const int cols = colonne(size.width()), rows = righe(size.height());
    QRegion tiles;
    for (int r = 0; r < rows; ++r) {
        // A row's tiles as runs, so that a whole card is a few dozen rectangles rather than hundreds.
        for (int c = 0; c < cols;) {
            if (!visibile(p, r, c, rows)) {
                ++c;
                continue;
            }
            int end = c + 1;
            while (end < cols && visibile(p, r, end, rows))
                ++end;
            // QRect includes its bottom-right corner, hence the one subtracted. Tiles 0 and 1
            // cover pixels 0 to 36, one pixel into tile 2, so neighbouring runs overlap rather
            // than leave a gap.
            tiles += QRect(QPointF(lato * c, lato * r).toPoint(),
                           QPointF(lato * end + 0.5, lato * (r + 1) + 0.5).toPoint() - QPoint(1, 1));
            c = end;
        }
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    return tiles.intersected(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace Effetti

bool EffettiVista::trasparente() const { return Compositore::attivo(); }

QVariantMap EffettiVista::lastra(int i, double t, double W, double H) const {
    const Effetti::Lastra l = Effetti::lastra(i, t, W, H);
    return {{"w", l.w}, {"h", l.h}, {"angolo", l.angolo}, {"x", l.x}, {"y", l.y}};
}

QVariantMap EffettiVista::banda(double t, double W, double H) const {
    const Effetti::Banda b = Effetti::banda(t, W, H);
    return {{"w", b.w}, {"h", b.h}, {"cx", b.cx}, {"cy", b.cy}, {"angolo", b.angolo}};
}
