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

    // A sheet never holds more strokes than this; later ones (copies included) are ignored.
    static constexpr std::size_t maxTratti = 20'000;
    // Nor more path elements than this in all (outlines, fills and clips); once it is spent, outline
    // elements are skipped without drawing random numbers and further copies are ignored.
    static constexpr qsizetype maxElementi = 1'000'000;

private:
    void contorno(const Nodo &c, const Affine &t, const std::optional<QString> &colore);
    bool pieno();
    bool aggiungi(Tratto tratto);
    std::optional<QRectF> scatolaDi(std::size_t i);

    qsizetype m_elementi = 0; // path elements of the first m_contati strokes
    std::size_t m_contati = 0;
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
