/*
 * Turns a traced sheet into pixels in two stages. The constructor converts the strokes to painter
 * paths once, measures their outlines for trimming and fixes the painting order; the const
 * painting methods then read that prepared data, frame after frame. Strokes, prepared paths and
 * order are tied together by index, so the three must come from the same sheet. A frame first fits
 * the box to the canvas, then paints fills, outlines, arrow heads and labels for the progress, and
 * lastly the pointer rings.
 */
#include "Schizzo/SchizzoPittore.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Outlines longer than this are stroked in pieces; an ordinary sketch's longest is about 2,100.
constexpr double maxLunghezzaPezzo = 2'500;

// Strokes a path in pieces of at most `maxElementi` elements and `maxLunghezza` of length, each starting
// where the last one ended. The rasteriser's work for one path grows with the square of the edges that
// cross each pixel row, so a huge path tangled over one spot costs far more than its length; in pieces
// its cost stays linear. A sketch's ordinary paths are well inside both limits and are stroked whole,
// exactly as before.
void tracciaAPezzi(QPainter &painter, const QPainterPath &path, const QPen &pen, double maxLunghezza) {
    constexpr int maxElementi = 4'096;
    // Either limit alone sends a path to the loop below. With INFINITY as the length limit the
    // element count alone decides, and a length that is not a number leaves the path whole.
    if (path.elementCount() <= maxElementi && !(path.length() > maxLunghezza)) {
        painter.strokePath(path, pen);
        return;
    }
    QPainterPath pezzo;
    double lunghezza = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF da = pezzo.currentPosition();
        if (e.isMoveTo()) {
            pezzo.moveTo(e);
        } else if (e.isLineTo()) {
            pezzo.lineTo(e);
            lunghezza += QLineF(da, e).length();
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF c2 = path.elementAt(i + 1), fine = path.elementAt(i + 2);
            pezzo.cubicTo(e, c2, fine);
            // A curve counts by its control polygon, which is never shorter than the curve itself,
            // so a piece may end early but not late.
            lunghezza += QLineF(da, e).length() + QLineF(e, c2).length() + QLineF(c2, fine).length();
            // A cubic takes three elements, two control points and the end, so the two just read
            // are skipped.
            i += 2;
        }
        // The check comes after a whole segment, so segments are not split: three lines of 1,000
        // reach 3,000 and go out as one piece.
        if (pezzo.elementCount() >= maxElementi || !(lunghezza < maxLunghezza)) {
            painter.strokePath(pezzo, pen);
            const QPointF fine = pezzo.currentPosition();
            pezzo.clear();
            pezzo.moveTo(fine);
            lunghezza = 0;
        }
    }
    // A piece holding one element is just the starting point left by the last cut and has nothing
    // to stroke.
    if (pezzo.elementCount() > 1) painter.strokePath(pezzo, pen);
}

} // namespace

SchizzoPittore::SchizzoPittore(Foglio foglio) : m_foglio(std::move(foglio)) {
    m_pronti.reserve(m_foglio.tratti.size());
    for (const Tratto &t : m_foglio.tratti) {
        Pronto pronto;
        pronto.path = t.path.toPainterPath();
        if (t.fill) pronto.fill = t.fill->toPainterPath();
        if (t.fillClip) pronto.clip = t.fillClip->toPainterPath();
        // The outline alone is measured, since fills fade in instead of growing.
        pronto.misura = misura(t.path);
        m_pronti.push_back(std::move(pronto));
    }
    // Two passes keep the sheet order inside both groups: if strokes 1 and 3 of 0 to 3 are
    // highlighters, the order is 1, 3, 0, 2.
    for (std::size_t i = 0; i < m_foglio.tratti.size(); ++i)
        if (m_foglio.tratti[i].evid) m_ordine.push_back(i);
    for (std::size_t i = 0; i < m_foglio.tratti.size(); ++i)
        if (!m_foglio.tratti[i].evid) m_ordine.push_back(i);
}

double SchizzoPittore::proporzione(const QRectF &box) { return box.width() / std::max(1.0, box.height()); }

// For example 0.75 gives 0.5; the clamp covers progress outside 0 to 1.
double SchizzoPittore::opacitaEtichette(double p) { return std::clamp((p - 0.5) * 2, 0.0, 1.0); }

double SchizzoPittore::opacitaAnello(double indica) {
    // Written as a negation so that a phase that is not a number also gives no ring.
    if (!(indica > 0 && indica < 2)) return 0;
    return indica <= 1 ? 0.85 : 2 - indica;
}

Path SchizzoPittore::anello(const QRectF &r) {
    Path ring;
    // One large side is enough: a target of 300 by 40 gets a rounded rectangle of 312 by 52, one
    // of 100 by 50 an ellipse of 120 by 70.
    if (r.width() > 240 || r.height() > 180)
        ring.addRoundedRect(r.adjusted(-6, -6, 6, 6), 14);
    else
        ring.addEllipse(r.adjusted(-10, -10, 10, 10));
    return ring;
}

// Flattens the path into runs of points, a run being one unbroken subpath. Curves become short
// chords, so lengths are sums of straight steps and trimming needs no curve arithmetic.
SchizzoPittore::Misura SchizzoPittore::misura(const Path &path) {
    Misura out;
    QPolygonF run;
    QPointF cur(0, 0), start(0, 0);
    const auto finish = [&] {
        // A lone point, as left by two moves in a row or after a close, has no length and is
        // dropped. Points and length are stored together, so both lists keep the same size.
        if (run.size() >= 2) {
            double length = 0;
            for (qsizetype i = 1; i < run.size(); ++i)
                length += QLineF(run[i - 1], run[i]).length();
            out.parti.push_back(run);
            out.lunghezze.push_back(length);
            out.totale += length;
        }
        run.clear();
    };
    const auto pieces = [](double length) {
        // About one chord for every two units, from 1 to 32: a length of 20 gives 10 chords, 100
        // gives 32. A length that is not finite must not reach the cast to int, which would be
        // undefined.
        return std::isfinite(length) ? std::clamp(int(length / 2), 1, 32) : 1;
    };
    for (const Path::Element &e : path.elements) {
        switch (e.kind) {
        case Path::Kind::Move:
            finish();
            run.append(e.p);
            start = e.p;
            break;
        case Path::Kind::Line:
            // A segment with no move before it starts from the current point, at first the origin.
            if (run.isEmpty()) run.append(cur);
            run.append(e.p);
            break;
        case Path::Kind::Quad: {
            if (run.isEmpty()) run.append(cur);
            const int n = pieces(QLineF(cur, e.c1).length() + QLineF(e.c1, e.p).length());
            // Starts at 1 because the curve's first point is already in the run; at i = n, t is 1
            // and the run lands on the end point.
            for (int i = 1; i <= n; ++i) {
                const double t = double(i) / n, u = 1 - t;
                run.append(u * u * cur + 2 * u * t * e.c1 + t * t * e.p);
            }
            break;
        }
        case Path::Kind::Cubic: {
            if (run.isEmpty()) run.append(cur);
            const int n =
                pieces(QLineF(cur, e.c1).length() + QLineF(e.c1, e.c2).length() + QLineF(e.c2, e.p).length());
            for (int i = 1; i <= n; ++i) {
                const double t = double(i) / n, u = 1 - t;
                run.append(u * u * u * cur + 3 * u * u * t * e.c1 + 3 * u * t * t * e.c2 + t * t * t * e.p);
            }
            break;
        }
        case Path::Kind::Close:
            // The closing edge is added as a real step so that it counts in the length. The new
            // run begins at the same start, for segments that follow without a move.
            if (!run.isEmpty()) run.append(start);
            finish();
            run.append(start);
            break;
        }
        cur = e.p;
    }
    finish();
    return out;
}

QPainterPath SchizzoPittore::tagliato(const Misura &m, double frazione) {
    QPainterPath out;
    // The length still to draw, spent run by run: with runs of 30 and 10 and a fraction of 0.8 it
    // is 32, so the first run is drawn whole and the second for 2.
    double left = m.totale * std::clamp(frazione, 0.0, 1.0);
    for (std::size_t i = 0; i < m.parti.size() && left > 0; ++i) {
        const QPolygonF &run = m.parti[i];
        out.moveTo(run[0]);
        for (qsizetype j = 1; j < run.size() && left > 0; ++j) {
            const double step = QLineF(run[j - 1], run[j]).length();
            // Steps of no length pass here, so the division below has a step greater than zero.
            if (step <= left) {
                out.lineTo(run[j]);
            } else {
                out.lineTo(run[j - 1] + (run[j] - run[j - 1]) * (left / step));
            }
            left -= step;
        }
    }
    return out;
}

void SchizzoPittore::dipingi(QPainter &painter, QSizeF size, double p, const QList<QRectF> &parti,
                             double indica) const {
    dipingiTratti(painter, size, p);
    dipingiAnelli(painter, size, parti, indica);
}

bool SchizzoPittore::adatta(QPainter &painter, QSizeF size) const {
    const QRectF &box = m_foglio.box;
    // The smaller ratio lets the whole box fit: a box of 200 by 100 in a canvas of 400 by 400 gets
    // k = 2 and a margin of 100 above and below.
    const double k = std::min(size.width() / box.width(), size.height() / box.height());
    // An empty canvas gives 0, and a box with neither width nor height gives infinity or no
    // number. The painter is still untouched then.
    if (!std::isfinite(k) || !(k > 0)) return false;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Points meet these transforms in reverse order: the box corner moves to the origin, then
    // comes the scale, then the centring. The caller saves and restores the painter around them.
    painter.translate((size.width() - box.width() * k) / 2, (size.height() - box.height() * k) / 2);
    painter.scale(k, k);
    painter.translate(-box.left(), -box.top());
    return true;
}

void SchizzoPittore::dipingiTratti(QPainter &painter, QSizeF size, double p) const {
    painter.save();
    if (!adatta(painter, size)) {
        painter.restore();
        return;
    }
    // setOpacity replaces the old value, so the caller's opacity is kept here and multiplied in
    // for each stroke.
    const double opacity = painter.opacity();

    for (std::size_t i : m_ordine) {
        const Tratto &t = m_foglio.tratti[i];
        const Pronto &pronto = m_pronti[i];
        const double own = t.base ? opacity * 0.4 : opacity;
        painter.setOpacity(own);

        if (t.testo) {
            const double visible = opacitaEtichette(p);
            if (visible <= 0) continue;
            painter.setOpacity(own * visible);
            const Etichetta &e = *t.testo;
            const QFont font = Gesso::mano(e.size, e.bold);
            const QFontMetricsF metrics(font);
            const double w = metrics.horizontalAdvance(e.testo), h = metrics.height();
            // The share of the text width that lies left of the point: a middle label 60 wide
            // starts 30 before it.
            const double ax = e.ancora == u"middle" ? 0.5 : e.ancora == u"end" ? 1 : 0;
            painter.setFont(font);
            painter.setPen(t.color);
            // drawText wants the baseline, while the label's top lies 0.8 of its height above the
            // point: with height 20 and ascent 15 the baseline is 1 above it.
            painter.drawText(QPointF(e.punto.x() - ax * w, e.punto.y() - 0.8 * h + metrics.ascent()),
                             e.testo);
            continue;
        }

        if (t.fill && t.fillColor && p > 0) {
            // The restore below drops both the clip and the fading opacity, so that the outline is
            // drawn unclipped and at its own opacity.
            painter.save();
            painter.setOpacity(own * std::min(p, 1.0));
            if (t.fillSolid) {
                painter.fillPath(pronto.fill, *t.fillColor);
            } else {
                if (t.fillClip) painter.setClipPath(pronto.clip, Qt::IntersectClip);
                // Hatching is many short parallel lines: long, but never many edges on one row.
                tracciaAPezzi(painter, pronto.fill,
                              QPen(*t.fillColor, t.fillWidth, Qt::SolidLine, Qt::FlatCap), INFINITY);
            }
            painter.restore();
        }

        // Strokes taken from an earlier sheet are there from the start, even at p = 0.
        if (t.width > 0 && (p > 0 || t.base)) {
            QPen pen(t.color, t.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            pen.setMiterLimit(10);
            if (!t.dash.empty()) {
                // QPen measures dashes in line widths; ours are in points.
                QList<qreal> pattern;
                // A dash pattern needs an even number of entries, so an odd list is written twice:
                // {6} at width 2 becomes 3, 3. The 0.01 keeps entries above zero.
                for (int repeat = t.dash.size() % 2 ? 2 : 1; repeat > 0; --repeat)
                    for (double d : t.dash)
                        pattern.append(std::max(d, 0.01) / t.width);
                pen.setDashPattern(pattern);
            }
            // Finished strokes use the true curves; growing ones use the flattened runs.
            if (t.base || p >= 1) {
                tracciaAPezzi(painter, pronto.path, pen, maxLunghezzaPezzo);
            } else {
                tracciaAPezzi(painter, tagliato(pronto.misura, p), pen, maxLunghezzaPezzo);
            }
        }

        // The head waits until the line has nearly reached its tip.
        if (t.freccia && p > 0.95) {
            const auto &[from, to] = *t.freccia;
            const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
            const double L = std::max(9.0, 4 * t.width);
            QPainterPath head;
            head.moveTo(to);
            // The sides run back from the tip at 0.45 radians to either side of the line: for an
            // arrow from (0, 0) to (100, 0) with L = 9 they end near (91.9, 3.9) and (91.9, -3.9).
            head.lineTo(to - L * QPointF(std::cos(a - 0.45), std::sin(a - 0.45)));
            head.lineTo(to - L * QPointF(std::cos(a + 0.45), std::sin(a + 0.45)));
            head.closeSubpath();
            painter.fillPath(head, t.color);
        }
    }

    painter.restore();
}

void SchizzoPittore::dipingiAnelli(QPainter &painter, QSizeF size, const QList<QRectF> &parti,
                                   double indica) const {
    const double ring = opacitaAnello(indica);
    if (!(ring > 0) || parti.isEmpty()) return;
    painter.save();
    if (adatta(painter, size)) {
        painter.setOpacity(ring);
        QPen pen(Gesso::puntatore, 3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        // The ring grows up to phase 1, half of it at 0.5, and stays whole while it fades.
        for (const QRectF &target : parti)
            painter.strokePath(tagliato(misura(anello(target)), std::min(indica, 1.0)), pen);
    }
    painter.restore();
}

QImage SchizzoPittore::immagine(QSizeF size, double p, qreal dpr, const QList<QRectF> &parti,
                                double indica) const {
    QImage image(qCeil(size.width() * dpr), qCeil(size.height() * dpr), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter begins, so that painting is in logical pixels.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    dipingi(painter, size, p, parti, indica);
    return image;
}
