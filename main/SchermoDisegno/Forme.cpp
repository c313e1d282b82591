#include "SchermoDisegno/Forme.h"

#include <algorithm>

namespace Forme {

namespace {
// Every highlight grows by this much on each side of its control.
constexpr double crescita = 2;
// The pill's padding around its text and its distance from the view's edges.
constexpr double pillolaLargo = 24, pillolaAlto = 10, bordo = 8;
// The widest glow and its shadow reach this far beyond the outline.
constexpr double alone = 12 + 46;
} // namespace

QRectF rett(const Segno &segno, QSizeF view) {
    return QRectF(segno.x * view.width(), segno.y * view.height(), segno.w.value_or(0) * view.width(),
                  segno.h.value_or(0) * view.height());
}

QPointF punto(const Segno &segno, QSizeF view) {
    return QPointF(segno.x * view.width(), segno.y * view.height());
}

Evidenza evidenza(const QRectF &mark) {
    Evidenza e;
    e.r = mark.adjusted(-crescita, -crescita, crescita, crescita);
    const double w = e.r.width(), h = e.r.height();
    e.raggio = std::min({w / 2.5, h / 2.5, 10.0});
    // Both axes grow by about 28 points on the smaller side: a tall narrow control ripples tall.
    e.ondaX = 28 / std::max(20.0, w);
    e.ondaY = 28 / std::max(20.0, std::min(w, h));
    return e;
}

QRectF cornicePillola(QSizeF testo, QPointF p, QSizeF view) {
    const QSizeF size(testo.width() + pillolaLargo, testo.height() + pillolaAlto);
    const auto asse = [](double centro, double lato, double vista) {
        return std::min(std::max(centro - lato / 2, bordo), vista - lato - bordo);
    };
    return QRectF(QPointF(asse(p.x(), size.width(), view.width()), asse(p.y(), size.height(), view.height())),
                  size);
}

QList<Forma> forme(const QList<Segno> &segni, QSizeF view,
                   const std::function<QSizeF(const QString &)> &misura) {
    QList<Forma> out;
    for (const Segno &s : segni) {
        if (s.tipo == u"evidenzia") {
            out.append(evidenza(rett(s, view)));
        } else if (s.tipo == u"parola" && s.testo && !s.testo->isEmpty()) {
            out.append(Pillola{cornicePillola(misura(*s.testo), punto(s, view), view), *s.testo});
        }
    }
    return out;
}

QRectF ingombro(const Forma &forma) {
    if (const Evidenza *e = std::get_if<Evidenza>(&forma)) {
        // The ripples grow around the centre; the glows spread around the outline.
        const double dx = e->r.width() * e->ondaX / 2, dy = e->r.height() * e->ondaY / 2;
        return e->r.adjusted(-dx - alone, -dy - alone, dx + alone, dy + alone);
    }
    return std::get<Pillola>(forma).r.adjusted(-20, -20, 20, 20); // its shadow
}

} // namespace Forme
