/*
 * Defines the palette, pen and pen-case tables and works out how much room strokes take. A label
 * is measured in the font that mano builds, another stroke by the bounds of its path, and scatola
 * joins these boxes into the sheet's frame. Measuring a label therefore needs a running GUI
 * application, because the first call to mano registers the fonts.
 */
#include "Schizzo/Gesso.h"

#include "Kit/Ink.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>

namespace Gesso {

const QColor ink = Ink::gesso();
const QColor muted = Ink::gessoMuted();
const QColor puntatore = Ink::hex(0xE5484D);

const QHash<QString, quint32> col{
    {"blu", 0x1E7FD0},     {"arancio", 0xE67E22}, {"verde", 0x2F9E44},   {"rosso", 0xE03131},
    {"viola", 0x7048E8},   {"grigio", 0x868E96},  {"giallo", 0xF0B400},  {"rosa", 0xE64980},
    {"azzurro", 0x15AABF}, {"marrone", 0x8D5A3B}, {"grafite", 0x4A4F57},
};

const QHash<QString, double> penna{{"spesso", 3.6}, {"medio", 2.2}, {"fine", 1.2}, {"guida", 1.0}};

namespace {

// Registers the bundled faces once and gives their family name.
QString famiglia() {
    // The static initialiser runs on the first call only. The last face that loads gives the name,
    // and the literal stands in when neither does.
    static const QString name = [] {
        QString family;
        for (const char *face : {"ComicNeue-Light.otf", "ComicNeue-Bold.otf"}) {
            const int id = QFontDatabase::addApplicationFont(
                QStringLiteral(":/qt-project.org/imports/Lumetto/Schizzo/fonts/") + QLatin1String(face));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) family = families.first();
        }
        return family.isEmpty() ? QStringLiteral("Comic Neue") : family;
    }();
    return name;
}

} // namespace

QFont mano(double size, bool bold) {
    QFont font(famiglia());
    // Qt takes whole pixel sizes above zero: 20.5 becomes 21, and 0.3 rounds to 0 and is raised to
    // 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(bold ? QFont::Bold : QFont::Light);
    // Unhinted outlines: widths in fractions of a pixel that do not depend on the screen's settings.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace Gesso

const QHash<QString, Astuccio> ASTUCCI{
    {"matite", {0x3A3F47, "hachure", 1.0, 1.3, 5.5}},
    {"pennarello", {0x1D2733, "solid", 1.45, 0.7, 5.5}},
    {"biro", {0x1F3A8A, "cross-hatch", 0.75, 0.6, 9.0}},
};

double larghezza(const Etichetta &e) {
    return QFontMetricsF(Gesso::mano(e.size, e.bold)).horizontalAdvance(e.testo);
}

QRectF riquadro(const Etichetta &e, double larghezza) {
    // An anchor other than middle or end counts as start. With size 20, width 100 and a middle
    // anchor at (200, 50), the box starts at (150, 33) and is 22 high, reaching 5 below the
    // baseline.
    const double left = e.ancora == u"middle" ? e.punto.x() - 0.5 * larghezza
                        : e.ancora == u"end"  ? e.punto.x() - larghezza
                                              : e.punto.x();
    return QRectF(left, e.punto.y() - 0.85 * e.size, larghezza, 1.1 * e.size);
}

std::optional<QRectF> riquadro(const Tratto &t) {
    if (t.testo) return riquadro(*t.testo, larghezza(*t.testo));
    std::optional<QRectF> r = t.path.bounds();
    // Hatch lines do not widen the box; only a solid fill's outline does.
    if (t.fill && t.fillSolid) r = unione(r, t.fill->bounds());
    if (!r) return r;
    const double h = t.width / 2;
    return r->adjusted(-h, -h, h, h);
}

QRectF scatola(const std::vector<Tratto> &tratti) {
    std::optional<QRectF> all;
    for (const Tratto &t : tratti) {
        const std::optional<QRectF> r = riquadro(t);
        // One infinite or NaN edge would spoil the whole union, so such a box is left out.
        if (r && std::isfinite(r->left()) && std::isfinite(r->right()) && std::isfinite(r->top()) &&
            std::isfinite(r->bottom()))
            all = unione(all, r);
    }
    if (!all) return {0, 0, 400, 300};
    // A single box (10, 10, 100, 50) becomes (-2, -2, 124, 74).
    return all->adjusted(-12, -12, 12, 12);
}
