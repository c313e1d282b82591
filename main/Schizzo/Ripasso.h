#pragma once
// The sketch tracer: walks a markup tree and turns every element it knows into chalk strokes on a sheet.
// Classes choose colour, pen, width, fill and arrow; outlines go through the chalk hand, fills become
// solid areas or hatching, icons come from the icon cache as one clean stroke. Every random value comes
// from the sheet's one generator, in document order.
#include "Schizzo/Gesso.h"
#include "Schizzo/Mano.h"
#include "Schizzo/SVGLettore.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

struct Ripasso {
    Foglio foglio;
    Caso caso;
    Astuccio stile;
    // The strokes each identified group produced, as the range [first, second) of foglio.tratti: strokes
    // are only ever appended while tracing, so the range names exactly those strokes without copying them.
    std::map<QString, std::pair<std::size_t, std::size_t>> sotto;

    // A preset name the table lacks, or none, selects "matite".
    explicit Ripasso(quint32 seme, const std::optional<QString> &astuccio = std::nullopt);

    // Traces every child of `n` in document order under the transform `t`.
    void ripassa(const Nodo &n, const Affine &t, double s,
                 const std::optional<QString> &gruppo = std::nullopt);
    // Appends exactly one stroke for an `icona` element: the icon from the cache, or a dashed placeholder.
    void icona(const Nodo &n, const Affine &t, double s, const QStringList &classi);

    // A sheet's work budget. What tracing leaves on a sheet is what every frame of the view and every
    // off-screen picture of a panel paints, so tracing and painting are both bounded here, per sheet
    // (strokes it held before this tracer count too: a merged or copied sheet): strokes, path elements
    // (outlines, fills and clips), the length they paint, and how deep copies of copies go. Past the
    // budget a sheet stops growing: an outline that does not fit is cut where the budget ends (the hand
    // draws only that part), later strokes and copies are ignored. A sketch far inside the budget is traced
    // exactly as without one.
    static constexpr std::size_t maxTratti = 1'000;
    static constexpr qsizetype maxElementi = 50'000;
    // The lesson fixtures' fullest sheet paints about 38,000 (outlines and hatching); painting cost grows
    // with this length, so it sits a little above that.
    static constexpr double maxLunghezza = 50'000;
    static constexpr int maxCopieAnnidate = 8;

private:
    void contorno(const Nodo &c, const Affine &t, const std::optional<QString> &colore);
    bool pieno();
    bool aggiungi(Tratto tratto);
    std::optional<QRectF> scatolaDi(std::size_t i);

    qsizetype m_elementi = 0; // path elements of the first m_contati strokes
    double m_lunghezza = 0;   // and the length they paint
    std::size_t m_contati = 0;
    bool m_esaurito = false;              // a stroke was cut: nothing more fits
    std::map<QString, int> m_annidamento; // group id → how deep the copies inside it go
    int m_annidate = 0;                   // the same for the group being traced
    std::vector<std::optional<std::optional<QRectF>>> m_scatole; // riquadro of each stroke, once computed
};

// One point of a ready-made shape in the unit box; a corner makes a sharp tip.
struct PuntoSagoma {
    QPointF p;
    bool spigolo = false;
};

extern const QHash<QString, std::vector<PuntoSagoma>> SAGOME;

// The ready-made outline of a `forma` element, untransformed.
Path sagomaPronta(const Nodo &n);
