#pragma once
// Paints a traced sheet for a drawing progress p (0 nothing, 1 complete) and a pointer phase (0 none,
// rising to 1 as the ring is drawn round the targets, then to 2 as it fades). Every stroke is drawn to the
// same fraction of its length, so all strokes grow together; labels fade in during the second half;
// fills fade in with p. Paths are prepared once per sheet; a frame builds only the trimmed paths, arrow
// heads and rings. Shared by the sketch view on screen and off-screen renders of panels.
#include "Schizzo/Gesso.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <vector>

class QPainter;

class SchizzoPittore {
public:
    SchizzoPittore() = default;
    explicit SchizzoPittore(Foglio foglio);

    const Foglio &foglio() const { return m_foglio; }

    // Paints the sheet's box fitted and centred into a canvas of `size` (the painter's current coordinates),
    // then the pointer ring round `parti` (sheet coordinates) at phase `indica`.
    void dipingi(QPainter &painter, QSizeF size, double p, const QList<QRectF> &parti = {},
                 double indica = 0) const;
    // The two layers on their own: the strokes, and the rings above them.
    void dipingiTratti(QPainter &painter, QSizeF size, double p) const;
    void dipingiAnelli(QPainter &painter, QSizeF size, const QList<QRectF> &parti, double indica) const;
    // The same into a transparent image of `size` logical pixels (rounded up) at `dpr` device pixels
    // per pixel.
    QImage immagine(QSizeF size, double p = 1, qreal dpr = 1, const QList<QRectF> &parti = {},
                    double indica = 0) const;

    // The view's width-to-height ratio: box width over the box height (at least 1).
    static double proporzione(const QRectF &box);
    // Label opacity at progress p: 0 during the first half, rising to 1 at the end.
    static double opacitaEtichette(double p);
    // The pointer ring's opacity: 0 (no ring) unless 0 < indica < 2; 0.85 up to 1, then fading.
    static double opacitaAnello(double indica);
    // The ring round one target: a rounded rectangle round a large target, else an ellipse.
    static Path anello(const QRectF &target);

    // A path measured for trimming: flattened subpaths with their lengths.
    struct Misura {
        std::vector<QPolygonF> parti;
        std::vector<double> lunghezze;
        double totale = 0;
    };
    static Misura misura(const Path &path);
    // The first `frazione` of the path's length, as lines.
    static QPainterPath tagliato(const Misura &misura, double frazione);

private:
    // Fits the box into the canvas; false when nothing can be drawn.
    bool adatta(QPainter &painter, QSizeF size) const;

    struct Pronto {
        QPainterPath path, fill, clip;
        Misura misura; // for trimmed frames
    };

    Foglio m_foglio;
    std::vector<Pronto> m_pronti;
    std::vector<std::size_t> m_ordine; // highlighters first, others in sheet order
};
