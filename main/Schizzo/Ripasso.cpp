/*
 * Walks a tree of markup nodes and turns them into strokes appended to foglio.tratti. ripassa
 * carries the transform down the tree and sends shapes to contorno and icons to icona; labels and
 * copies it makes itself. New strokes go through aggiungi, which keeps the sheet within limits on
 * strokes, elements and drawn length. The random state in caso passes from shape to shape, so the
 * order of the nodes decides how each one wobbles. A group must be traced before it can be copied,
 * since a copy reuses the strokes already on the sheet.
 */
#include "Schizzo/Ripasso.h"

#include "Kit/Ink.h"
#include "Schizzo/Icone.h"

#include <QLineF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Builds an outline from points in the unit box. The indices in `spigoli` are not range-checked,
// so they must stay below the number of points.
std::vector<PuntoSagoma> sagoma(std::initializer_list<std::pair<double, double>> xy,
                                std::initializer_list<int> spigoli) {
    std::vector<PuntoSagoma> out;
    for (const auto &[x, y] : xy)
        out.push_back({{x, y}, false});
    for (int i : spigoli)
        out[std::size_t(i)].spigolo = true;
    return out;
}

// n points round the centre of the unit box, from the top, radius `pari` at even and `dispari` at odd
// indices.
std::vector<PuntoSagoma> raggiera(int n, double pari, double dispari, bool spigoliPari) {
    std::vector<PuntoSagoma> out;
    for (int i = 0; i < n; ++i) {
        // The quarter turn taken off puts index 0 at the top, as y points down.
        const double a = double(i) / n * 2 * M_PI - M_PI / 2;
        const double r = i % 2 == 0 ? pari : dispari;
        // Odd points are sharp in either case. With `spigoliPari` false the even ones are rounded,
        // which gives bumps with sharp dents between them.
        out.push_back({{0.5 + r * std::cos(a), 0.5 + r * std::sin(a)}, i % 2 == 1 || spigoliPari});
    }
    return out;
}

// Groups and copies both pass their id through here, so they match after cleaning: "casa 1!"
// becomes "casa1". Accented letters stay, and an id made up of other signs comes out empty.
QString pulito(const QString &id) {
    static const QRegularExpression other(QStringLiteral("[^\\w-]"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString out = id;
    out.remove(other);
    return out;
}

QColor rgba(quint32 rgb, double alpha = 1) {
    QColor c = Ink::hex(rgb);
    c.setAlphaF(float(alpha));
    return c;
}

// A NaN or infinite coordinate spreads into the bounds of a path, so testing the four edges covers
// the path as a whole.
bool finito(const QRectF &r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
           std::isfinite(r.bottom());
}

} // namespace

// Points are fractions of the width and height, listed in drawing order; the second list of each
// `sagoma` call holds the indices of the sharp corners, such as notch 0 and tip 5 of "cuore". The
// entry "uovo" has to stay, because the lookup for an unknown name dereferences it without a
// check.
const QHash<QString, std::vector<PuntoSagoma>> SAGOME{
    {"goccia", sagoma({{0.5, 0},
                       {0.75, 0.4},
                       {0.88, 0.68},
                       {0.75, 0.92},
                       {0.5, 1},
                       {0.25, 0.92},
                       {0.12, 0.68},
                       {0.25, 0.4}},
                      {0})},
    {"foglia", sagoma({{0, 0.5}, {0.3, 0.12}, {0.65, 0.08}, {1, 0.5}, {0.65, 0.92}, {0.3, 0.88}}, {0, 3})},
    {"uovo",
     sagoma(
         {{0.5, 0}, {0.82, 0.2}, {0.98, 0.58}, {0.82, 0.9}, {0.5, 1}, {0.18, 0.9}, {0.02, 0.58}, {0.18, 0.2}},
         {})},
    {"fagiolo", sagoma({{0.25, 0.05},
                        {0.6, 0.02},
                        {0.9, 0.2},
                        {1, 0.5},
                        {0.9, 0.8},
                        {0.6, 0.98},
                        {0.25, 0.95},
                        {0.05, 0.75},
                        {0.3, 0.5},
                        {0.05, 0.25}},
                       {})},
    {"cuore", sagoma({{0.5, 0.28},
                      {0.72, 0.02},
                      {0.95, 0.1},
                      {1, 0.35},
                      {0.85, 0.62},
                      {0.5, 1},
                      {0.15, 0.62},
                      {0, 0.35},
                      {0.05, 0.1},
                      {0.28, 0.02}},
                     {0, 5})},
    {"nuvola", raggiera(16, 0.5, 0.4, false)},
    {"mezzaluna",
     sagoma(
         {{0.6, 0}, {0.25, 0.15}, {0.05, 0.5}, {0.25, 0.85}, {0.6, 1}, {0.4, 0.75}, {0.32, 0.5}, {0.4, 0.25}},
         {0, 4})},
    {"fiamma", sagoma({{0.5, 0},
                       {0.68, 0.3},
                       {0.9, 0.6},
                       {0.8, 0.9},
                       {0.5, 1},
                       {0.2, 0.9},
                       {0.1, 0.62},
                       {0.3, 0.45},
                       {0.35, 0.25}},
                      {0})},
    {"sasso",
     sagoma(
         {{0.45, 0.02}, {0.8, 0.1}, {1, 0.45}, {0.88, 0.85}, {0.5, 1}, {0.15, 0.9}, {0, 0.55}, {0.12, 0.15}},
         {})},
    {"stella", raggiera(10, 0.5, 0.2, true)},
};

Path sagomaPronta(const Nodo &n) {
    const std::vector<PuntoSagoma> &shape = SAGOME.contains(n.attr.value(QStringLiteral("tipo")))
                                                ? *SAGOME.constFind(n.attr.value(QStringLiteral("tipo")))
                                                : *SAGOME.constFind(QStringLiteral("uovo"));
    const double x = n.n(QStringLiteral("x"), 0), y = n.n(QStringLiteral("y"), 0);
    const double w = n.n(QStringLiteral("w"), 60), h = n.n(QStringLiteral("h"), 60);
    const double angle = n.n(QStringLiteral("rot"), 0) * M_PI / 180;
    // The pivot needs exactly two numbers; otherwise the shape turns about the centre of its box.
    const std::vector<double> perno = numeri(n.attr.value(QStringLiteral("perno")));
    const double px = perno.size() == 2 ? perno[0] : x + w / 2;
    const double py = perno.size() == 2 ? perno[1] : y + h / 2;
    const double cs = std::cos(angle), sn = std::sin(angle);
    Corsa pts;
    QSet<int> spigoli;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // Scaling comes before the turn, so an uneven width and height do not skew the rotated
        // shape. In a 60 by 60 box at the origin with rot = 90, the top point (30, 0) lands at
        // (60, 30).
        const double qx = shape[i].p.x() * w + x, qy = shape[i].p.y() * h + y;
        pts.emplace_back(px + (qx - px) * cs - (qy - py) * sn, py + (qx - px) * sn + (qy - py) * cs);
        // Points are pushed in table order, so the table index is also the index liscia expects.
        if (shape[i].spigolo) spigoli.insert(int(i));
    }
    return liscia(pts, true, spigoli);
}

// An unknown pencil case name falls back to "matite", so `stile` does not depend on the markup
// being right.
Ripasso::Ripasso(quint32 seme, const std::optional<QString> &astuccio)
    : caso{seme},
      stile(ASTUCCI.value(astuccio.value_or(QString()), ASTUCCI.value(QStringLiteral("matite")))) {}

// Traces the children of `n`, not `n` itself. `t` takes their coordinates to the sheet, and
// recursion puts the inner transform before the outer one. Nodes with a name not handled here go
// to contorno, which ignores those it doesn't draw and does not descend into them.
void Ripasso::ripassa(const Nodo &n, const Affine &t, double s, const std::optional<QString> &gruppo) {
    for (const std::shared_ptr<Nodo> &child : n.figli) {
        const Nodo &c = *child;
        const QStringList classi = c.classi();
        std::optional<QString> colore;
        // The first colour word wins. "grafite" is passed over, so a shape with that word alone
        // keeps the colour of its pen or style.
        for (const QString &w : classi)
            if (w != u"grafite" && Gesso::col.contains(w)) {
                colore = w;
                break;
            }

        if (c.nome == u"svg") {
            const std::vector<double> vb = numeri(c.attr.value(QStringLiteral("viewBox")));
            // Without four numbers and a positive size there is no scale to work out, and the
            // children are traced with the outer transform alone.
            if (vb.size() == 4 && vb[2] > 0 && vb[3] > 0) {
                // Fits the view box into 400 by 300, keeping its proportions and centring it. For
                // "0 0 200 300" k is min(1, 2) = 1 and dx is 100, leaving equal margins left and
                // right.
                const double k = std::min(300 / vb[3], 400 / vb[2]);
                const double dx = (400 - vb[2] * k) * 0.5 - k * vb[0];
                const double dy = (300 - vb[3] * k) * 0.5 - k * vb[1];
                ripassa(c, Affine::scale(k, k).then(Affine::translation(dx, dy)).then(t), s * k, gruppo);
            } else {
                ripassa(c, t, s, gruppo);
            }
        } else if (c.nome == u"g") {
            const Affine gt = trasformazione(c.a(QStringLiteral("transform"))).then(t);
            const std::optional<QString> raw = c.a(QStringLiteral("id"));
            const std::optional<QString> id = raw ? std::optional(pulito(*raw)) : std::nullopt;
            // Strokes are only appended during the walk, so the two sizes taken before and after
            // the children mark exactly what the group drew.
            const std::size_t prima = foglio.tratti.size();
            // Counts copy depth for this group from 0, while the depth of what surrounds it is put
            // aside. Afterwards the larger of the two is restored, so the outer group knows the
            // deepest copy inside it.
            const int fuori = std::exchange(m_annidate, 0);
            ripassa(c, gt, s, id ? id : gruppo);
            const int dentro = std::exchange(m_annidate, std::max(fuori, m_annidate));
            if (id && !id->isEmpty()) {
                const std::size_t dopo = foglio.tratti.size();
                // Stored after the children are traced, so a copy inside a group can't find that
                // same group unless an earlier one had the id. A repeated id replaces the earlier
                // range.
                sotto[*id] = {prima, dopo};
                m_annidamento[*id] = dentro;
                std::optional<QRectF> box;
                for (std::size_t i = prima; i < dopo; ++i)
                    box = unione(box, scatolaDi(i));
                // A group in which no stroke has a box gets no entry here.
                if (box) foglio.gruppi[*id] = *box;
            }
        } else if (c.nome == u"icona") {
            icona(c, t, s, classi);
        } else if (c.nome == u"copia") {
            const QString id = pulito(c.attr.value(QStringLiteral("id")));
            const auto it = sotto.find(id);
            if (it == sotto.end()) continue;
            // Each level of copies of copies can double a sheet.
            const int annidate = m_annidamento[id] + 1;
            if (annidate > maxCopieAnnidate) continue;
            // Passes the depth on to the group that encloses this copy.
            m_annidate = std::max(m_annidate, annidate);
            // The shift is added to finished sheet coordinates and is not mapped through `t`.
            const QPointF d(c.n(QStringLiteral("dx"), 0), c.n(QStringLiteral("dy"), 0));
            // The end of the range was fixed when the group closed, so the strokes appended here
            // are not copied again. An index is used because appending can move the vector's
            // storage.
            for (std::size_t i = it->second.first; i < it->second.second && !pieno(); ++i) {
                // A copy repeats the finished stroke, wobble included, and takes no random draws.
                Tratto copy = foglio.tratti[i];
                copy.path = copy.path.translated(d);
                // Fill, clip, arrow head and label hold their own coordinates, so each must move
                // along with the path.
                if (copy.fill) copy.fill = copy.fill->translated(d);
                if (copy.fillClip) copy.fillClip = copy.fillClip->translated(d);
                if (copy.freccia) copy.freccia = {copy.freccia->first + d, copy.freccia->second + d};
                if (copy.testo) copy.testo->punto += d;
                aggiungi(std::move(copy));
            }
        } else if (c.nome == u"text") {
            const QString text = c.testo.trimmed();
            if (text.isEmpty()) continue;
            const bool titolo = classi.contains(QStringLiteral("titolo"));
            Tratto label;
            label.color = colore ? Ink::hex(Gesso::col.value(*colore)) : Gesso::ink;
            // Just the anchor point goes through the transform; the text size is fixed at 30 for a
            // title and 20 otherwise, whatever the scale.
            label.testo = Etichetta{text, t.map({c.n(QStringLiteral("x"), 0), c.n(QStringLiteral("y"), 0)}),
                                    titolo ? 30.0 : 20.0, titolo,
                                    c.a(QStringLiteral("text-anchor")).value_or(QStringLiteral("start"))};
            aggiungi(std::move(label));
        } else {
            contorno(c, t, colore);
        }
    }
}

void Ripasso::contorno(const Nodo &c, const Affine &t, const std::optional<QString> &colore) {
    static const QSet<QString> outlines{"rect",    "circle", "ellipse", "line",  "polyline",
                                        "polygon", "path",   "sagoma",  "curva", "forma"};
    // Leaving here when the sheet is full saves building the shape and takes no draws. The call to
    // pieno also brings the totals up to date, and the limits worked out below rely on that.
    if (!outlines.contains(c.nome) || pieno()) return;
    const QStringList classi = c.classi();
    const auto has = [&](const char *word) { return classi.contains(QLatin1String(word)); };

    // The pen.
    const bool pennarello = has("pennarello"), biro = has("biro"), pastello = has("pastello"),
               matita = has("matita");
    // Pen words set the width here, then the fill style and the roughness. The three choices test
    // the words in different orders, so a shape with two pen words can mix them: "pastello
    // pennarello" has the marker's width but a hachure fill.
    const double f = pennarello ? 1.6 : biro ? 0.7 : stile.w;
    const QString riemp = pastello     ? QStringLiteral("hachure")
                          : pennarello ? QStringLiteral("solid")
                          : biro       ? QStringLiteral("cross-hatch")
                                       : stile.riemp;
    const double rho = matita ? 1.4 : pastello ? 1.2 : pennarello ? 0.6 : biro ? 0.5 : stile.rough;
    double w0 = 2.2;
    for (const QString &w : classi)
        if (Gesso::penna.contains(w)) {
            w0 = Gesso::penna.value(w);
            break;
        }
    // The shape's own colour comes first, then that of the pen, then that of the style.
    quint32 tinta = colore   ? Gesso::col.value(*colore)
                    : matita ? Gesso::col.value(QStringLiteral("grafite"))
                    : biro   ? 0x1F3A8A
                             : stile.ink;
    std::optional<quint32> riempimento;
    for (const QString &w : classi)
        if (w.startsWith(QLatin1String("pieno-")) && Gesso::col.contains(w.mid(6))) {
            riempimento = Gesso::col.value(w.mid(6));
            break;
        }

    // The exact outline, in markup coordinates. Points past what the budget can still take are not read.
    const qsizetype restano = maxElementi - m_elementi;
    // One more than the elements left, because n + 1 points make n segments.
    const std::size_t maxPunti = std::size_t(restano) + 1;
    Path outline;
    bool chiusa = false;
    // Decides which hand draws the shape: straight edges are listed here and drawn one by one,
    // while a shape that leaves the list empty has its whole outline sampled as a curve.
    std::vector<std::pair<QPointF, QPointF>> segmenti;
    const auto num = [&](const char *name, double fallback = 0) {
        return c.n(QLatin1String(name), fallback);
    };
    if (c.nome == u"rect") {
        const QRectF r(num("x"), num("y"), num("width"), num("height"));
        // "ry" alone rounds the corners too.
        const double rx = num("rx", num("ry"));
        chiusa = true;
        if (rx > 0) {
            outline.addRoundedRect(r, std::min({rx, r.width() / 2, r.height() / 2}));
        } else {
            outline.addRect(r);
            const QRectF n = r.normalized();
            const QPointF corners[] = {r.topLeft(),
                                       {n.right(), n.top()},
                                       {n.right(), n.bottom()},
                                       {n.left(), n.bottom()},
                                       r.topLeft()};
            for (int i = 0; i < 4; ++i)
                segmenti.emplace_back(corners[i], corners[i + 1]);
        }
    } else if (c.nome == u"circle") {
        const double r = num("r");
        outline.addEllipse(QRectF(num("cx") - r, num("cy") - r, 2 * r, 2 * r).normalized());
        chiusa = true;
    } else if (c.nome == u"ellipse") {
        const double rx = num("rx"), ry = num("ry");
        outline.addEllipse(QRectF(num("cx") - rx, num("cy") - ry, 2 * rx, 2 * ry).normalized());
        chiusa = true;
    } else if (c.nome == u"line") {
        const QPointF a(num("x1"), num("y1")), b(num("x2"), num("y2"));
        outline.moveTo(a);
        outline.lineTo(b);
        segmenti.emplace_back(a, b);
    } else if (c.nome == u"polyline" || c.nome == u"polygon") {
        const std::vector<QPointF> pts = punti(c, maxPunti);
        // A single point has no edge to draw.
        if (pts.size() < 2) return;
        chiusa = c.nome == u"polygon";
        outline.moveTo(pts[0]);
        for (std::size_t i = 1; i < pts.size(); ++i) {
            outline.lineTo(pts[i]);
            segmenti.emplace_back(pts[i - 1], pts[i]);
        }
        if (chiusa) {
            outline.close();
            // The edge back to the first point has to be listed, as the hand works from this list
            // and not from the close in the outline.
            segmenti.emplace_back(pts.back(), pts.front());
        }
    } else if (c.nome == u"path") {
        const QString d = c.attr.value(QStringLiteral("d"));
        outline = pathSVG(d);
        // One closing letter anywhere makes the whole path count as closed, which permits a fill.
        chiusa = d.contains(u'z') || d.contains(u'Z');
    } else if (c.nome == u"sagoma" || c.nome == u"curva") {
        chiusa = c.nome == u"sagoma";
        outline = liscia(punti(c, maxPunti), chiusa);
    } else { // forma
        outline = sagomaPronta(c);
        chiusa = true;
    }

    // What does not fit in the budget is not drawn, nor sampled by the hand.
    if (outline.size() > restano) outline = outline.primi(restano);
    if (qsizetype(segmenti.size()) > restano) segmenti.resize(std::size_t(restano));
    // Nor are segments past the length still free: the hand draws each at least as long as it is.
    double lunghezzaSegmenti = 0;
    for (std::size_t i = 0; i < segmenti.size(); ++i) {
        lunghezzaSegmenti += QLineF(t.map(segmenti[i].first), t.map(segmenti[i].second)).length();
        // The edge that crosses the limit is kept, so that aggiungi sees the excess and makes the
        // final cut. With 100 left and edges of 60, 60 and 60, two remain. A NaN sum also ends the
        // list.
        if (!(lunghezzaSegmenti <= maxLunghezza - m_lunghezza)) {
            segmenti.resize(i + 1);
            break;
        }
    }
    // The transform is applied before the hand draws, so the wobble has the same size on the sheet
    // however much the markup is scaled.
    const Path esatto = outline.transformed(t);
    if (esatto.isEmpty()) return;
    // Coordinates that overflowed draw nothing (and no random numbers).
    if (const std::optional<QRectF> b = esatto.bounds(); !b || !finito(*b)) return;

    Tratto tratto;
    const double W = f * w0;
    // A highlighter follows the exact outline and takes no draws for it.
    if (has("evidenziatore")) {
        tratto.path = esatto;
        tratto.width = 14;
        tratto.color =
            rgba(colore ? Gesso::col.value(*colore) : Gesso::col.value(QStringLiteral("giallo")), 0.44);
        tratto.evid = true;
    } else {
        // Strokes thinner than 1.5 shake half as much. A biro at the default width gives 0.7 * 2.2
        // = 1.54 and so keeps its full roughness.
        Mano mano{caso, W < 1.5 ? rho * 0.5 : rho * 1.0, 2.0};
        if (!segmenti.empty()) {
            for (const auto &[a, b] : segmenti)
                mano.linea(t.map(a), t.map(b), tratto.path, 2);
        } else {
            mano.curva(esatto, tratto.path, chiusa);
        }
        // Mano worked on a copy of the generator. Without this line the next shape would repeat
        // the same random values.
        caso = mano.caso;
        tratto.width = std::max(0.6, W);
        tratto.color = rgba(tinta);
    }
    if (has("guida")) tratto.dash = {6, 5};

    // Open shapes are not filled, whatever their classes say.
    if (riempimento && chiusa) {
        if (riemp == u"solid") {
            tratto.fill = esatto;
            // The fill uses the exact outline, so it does not follow the wobble of the stroke.
            tratto.fillColor = rgba(*riempimento, 0.36);
            tratto.fillSolid = true;
        } else {
            const bool incrociato = riemp == u"cross-hatch";
            const double gap = incrociato ? (biro ? 9 : stile.gap) : 5.5;
            // Hatching draws from the same generator after the outline, so this order is part of
            // the result. The two directions, -41 and 49 degrees, cross at a right angle.
            Path hatch = tratteggio(esatto, gap, -41, caso);
            if (incrociato) hatch.addPath(tratteggio(esatto, gap, 49, caso));
            tratto.fill = std::move(hatch);
            // The hatch covers the whole bounding box; this clip is what keeps it inside the
            // shape.
            tratto.fillClip = esatto;
            tratto.fillColor = rgba(*riempimento, incrociato ? 0.5 : 0.69);
            tratto.fillWidth = incrociato ? 1.0 : 1.3;
        }
    }

    static const QSet<QString> conFreccia{"line", "path", "polyline", "curva"};
    if (has("freccia") && conFreccia.contains(c.nome)) {
        // Samples the stroke as drawn, not the exact outline, so the arrow head sits on the
        // visible line. The last run belongs to the last pass of the hand.
        const std::vector<Corsa> runs = campiona(tratto.path, 3);
        if (!runs.empty() && runs.back().size() >= 2) {
            const Corsa &run = runs.back();
            const std::size_t n = run.size();
            // The direction is taken over the last three steps, about 9 units, which evens out the
            // wobble at the very end. A shorter run uses its first point.
            tratto.freccia = {run[n >= 4 ? n - 4 : 0], run[n - 1]};
        }
        // An arrow without its own colour takes the general ink, not the tint of its pen.
        if (!colore) tratto.color = Gesso::ink;
    }
    aggiungi(std::move(tratto));
}

// Draws an icon as one clean stroke: its shapes are merged into a single path and no random values
// are taken, so adding an icon does not change how later shapes wobble.
void Ripasso::icona(const Nodo &n, const Affine &t, double, const QStringList &classi) {
    // "size" goes before "lato", and icons smaller than 24 are enlarged to 24.
    const double side = std::max(24.0, n.n(QStringLiteral("size"), n.n(QStringLiteral("lato"), 70)));
    const double x = n.n(QStringLiteral("x"), 0), y = n.n(QStringLiteral("y"), 0);
    QColor tinta = Gesso::ink;
    // Unlike in shapes, "grafite" counts as a colour here.
    for (const QString &w : classi)
        if (Gesso::col.contains(w)) {
            tinta = Ink::hex(Gesso::col.value(w));
            break;
        }
    double width = 2.6;
    for (const QString &w : classi)
        if (Gesso::penna.contains(w)) {
            width = Gesso::penna.value(w);
            break;
        }
    // Icons are laid out on a grid of 24, so a side of 48 doubles them. Their top-left corner goes
    // to (x, y) before the outer transform applies.
    const Affine m = Affine::scale(side / 24, side / 24).then(Affine::translation(x, y)).then(t);

    Tratto tratto;
    tratto.color = tinta;
    const std::optional<std::shared_ptr<const Nodo>> entry =
        Icone::cache(n.attr.value(QStringLiteral("nome")).toLower());
    // Both a missing entry and an entry holding a null pointer lead to the placeholder below.
    if (entry && *entry) {
        Path path;
        for (const std::shared_ptr<Nodo> &child : (*entry)->figli) {
            const Nodo &e = *child;
            const auto num = [&](const char *name, double fallback = 0) {
                return e.n(QLatin1String(name), fallback);
            };
            if (e.nome == u"path") {
                path.addPath(pathSVG(e.attr.value(QStringLiteral("d"))));
            } else if (e.nome == u"circle") {
                const double r = num("r");
                path.addEllipse(QRectF(num("cx") - r, num("cy") - r, 2 * r, 2 * r).normalized());
            } else if (e.nome == u"ellipse") {
                const double rx = num("rx"), ry = num("ry");
                path.addEllipse(QRectF(num("cx") - rx, num("cy") - ry, 2 * rx, 2 * ry).normalized());
            } else if (e.nome == u"rect") {
                // "ry" alone rounds both ways, as for a sketch rect.
                path.addRoundedRect(QRectF(num("x"), num("y"), num("width"), num("height")),
                                    num("rx", num("ry")));
            } else if (e.nome == u"line") {
                path.moveTo({num("x1"), num("y1")});
                path.lineTo({num("x2"), num("y2")});
            } else if (e.nome == u"polyline" || e.nome == u"polygon") {
                const std::vector<QPointF> pts = punti(e);
                // Skips this one shape; the rest of the icon is still drawn.
                if (pts.size() < 2) continue;
                path.moveTo(pts[0]);
                for (std::size_t i = 1; i < pts.size(); ++i)
                    path.lineTo(pts[i]);
                if (e.nome == u"polygon") path.close();
            }
        }
        tratto.path = path.transformed(m);
        // The stroke width is not scaled with the icon.
        tratto.width = width;
    } else {
        // A thin dashed square stands in for an icon that can't be drawn, one unit in from the
        // edges of the grid, so its place and size still show.
        Path square;
        square.addRoundedRect(QRectF(1, 1, 22, 22), 3);
        tratto.path = square.transformed(m);
        tratto.width = 1;
        tratto.dash = {4, 4};
    }
    aggiungi(std::move(tratto));
}

namespace {

qsizetype elementi(const Tratto &t) {
    // The clip counts as elements here, though not as drawn length below.
    return t.path.size() + (t.fill ? t.fill->size() : 0) + (t.fillClip ? t.fillClip->size() : 0);
}

double lunghezza(const Tratto &t) { return t.path.lunghezza() + (t.fill ? t.fill->lunghezza() : 0); }

} // namespace

bool Ripasso::pieno() {
    // Every stroke counts, also those the sheet held before this tracer (a merged or copied sheet).
    for (; m_contati < foglio.tratti.size(); ++m_contati) {
        m_elementi += elementi(foglio.tratti[m_contati]);
        m_lunghezza += lunghezza(foglio.tratti[m_contati]);
    }
    // The length test is negated so that a NaN total counts as full.
    return m_esaurito || foglio.tratti.size() >= maxTratti || m_elementi >= maxElementi ||
           !(m_lunghezza < maxLunghezza);
}

// Stores a stroke if the limits allow and returns whether it did. Its size is added to the totals
// by the next call to pieno, not here.
bool Ripasso::aggiungi(Tratto tratto) {
    if (pieno()) return false;
    // Subtracting from the limit is sound because pieno has just counted every stroke on the
    // sheet.
    if (elementi(tratto) > maxElementi - m_elementi || !(lunghezza(tratto) <= maxLunghezza - m_lunghezza)) {
        // The last stroke that fits: its outline as far as the budget goes, without fill or arrow head.
        tratto.fill.reset();
        tratto.fillClip.reset();
        tratto.freccia.reset();
        // Marks the sheet as full for good: a stroke cut to fit may leave a little room, and later
        // strokes must not slip into it.
        m_esaurito = true;
        // The tighter limit decides: with 50 elements left but length for only the first 20, 20
        // are kept.
        tratto.path = tratto.path.primi(
            std::min(maxElementi - m_elementi, tratto.path.entro(maxLunghezza - m_lunghezza)));
        // A label has an empty path of its own, so emptiness alone is no reason to drop the
        // stroke.
        if (tratto.path.isEmpty() && !tratto.testo) return false;
    }
    foglio.tratti.push_back(std::move(tratto));
    return true;
}

// The cache has two levels: an empty outer value means not yet measured, an empty inner one means
// the stroke has no box. Nested groups ask for the same strokes again, and those answers come from
// here. `i` must be a valid stroke index.
std::optional<QRectF> Ripasso::scatolaDi(std::size_t i) {
    if (m_scatole.size() < foglio.tratti.size()) m_scatole.resize(foglio.tratti.size());
    if (!m_scatole[i]) m_scatole[i] = riquadro(foglio.tratti[i]);
    return *m_scatole[i];
}
