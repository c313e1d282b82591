#pragma once
// The chalk palette, pen widths and hand-lettering font; the pen-case presets; the stroke and sheet
// records that the tracer produces and the sketch painter paints.
#include "Schizzo/Path.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Gesso {

extern const QColor ink;       // the default chalk colour
extern const QColor muted;     // captions and secondary texts
extern const QColor puntatore; // the pointer ring
// The named colours, also the colour words of the markup's classes.
extern const QHash<QString, quint32> col;
// The pen widths in points, also class words.
extern const QHash<QString, double> penna;

// The hand-lettering font (Comic Neue Light, or Bold), bundled with the application so that label widths
// are the same on every machine. `size` is in logical pixels.
QFont mano(double size, bool bold);

} // namespace Gesso

// A pen case: the overall look of a sketch.
struct Astuccio {
    quint32 ink;   // default stroke colour
    QString riemp; // "hachure", "solid" or "cross-hatch"
    double w;      // width factor
    double rough;  // roughness of the chalk hand
    double gap = 5.5;
};

// "matite", "pennarello" and "biro".
extern const QHash<QString, Astuccio> ASTUCCI;

// A label: text, anchor point, size, bold, horizontal anchor ("start", "middle" or "end").
struct Etichetta {
    QString testo;
    QPointF punto;
    double size = 20;
    bool bold = false;
    QString ancora = QStringLiteral("start");
};

// One chalk stroke, colours resolved (transparency applied).
struct Tratto {
    Path path; // already roughened; empty for a label
    QColor color;
    double width = 0;
    std::vector<double> dash; // empty: continuous
    std::optional<Path> fill; // the exact outline of a solid fill, or the hatch lines
    std::optional<QColor> fillColor;
    bool fillSolid = false;
    double fillWidth = 1.3;
    std::optional<Path> fillClip;                       // the outline hatch lines are clipped to
    std::optional<std::pair<QPointF, QPointF>> freccia; // an arrow head at .second, pointing from .first
    std::optional<Etichetta> testo;
    bool base = false; // copied from an earlier sketch: drawn faded
    bool evid = false; // highlighter: drawn beneath all others
};

// A traced sketch.
struct Foglio {
    std::vector<Tratto> tratti;       // in drawing order
    std::map<QString, QRectF> gruppi; // group id → the union of its strokes' boxes
    QRectF box;                       // what the view fits into its frame
};

// The bounds of a stroke in sheet coordinates: a label's measured text box, else the path (with a solid
// fill's outline) grown by half the width. Nothing for a stroke whose path has no points.
std::optional<QRectF> riquadro(const Tratto &t);
// A label's box is its measured width placed at its anchor: measuring (a font and shaped text) is the
// costly part, so callers that only move a label measure it once.
double larghezza(const Etichetta &e);
QRectF riquadro(const Etichetta &e, double larghezza);

// The box a laid-out sheet shows: the union of its strokes' boxes grown by 12 on every side, or
// (0, 0, 400, 300) when nothing has a finite box.
QRectF scatola(const std::vector<Tratto> &tratti);
