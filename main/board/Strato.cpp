/*
 * Paints a card's hand-drawn lines and the tutor's marks, and collects the line being dragged.
 * Lines and marks are read by property name from the object in `m_mano`, keyed by panel id, unless
 * `m_foto` is set, which then replaces both. A drag grows `m_corrente` through `trascina` and ends
 * in `fine`, which hands the points to that object. Change signals from the object lead back to
 * `ridisegna`, which refreshes the empty flag and schedules a paint.
 */
#include "board/Strato.h"

#include "Kit/Ink.h"
#include "Schizzo/Gesso.h"

#include <QMetaProperty>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QColor colore(const char *nome) { return Ink::hex(Gesso::col.value(QLatin1String(nome))); }

// Accepts only values stored as numbers: the string "0.5" gives nullopt instead of being
// converted, and so does a missing key.
std::optional<double> numero(const QVariantMap &segno, const char *key) {
    const QVariant v = segno.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

QPen penna(const QColor &c) {
    QPen pen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

void polilinea(QPainter &painter, std::vector<QPointF> punti, const QColor &c) {
    if (punti.empty()) return;
    // A lone point gets a neighbour 0.1 to its right, so with the round cap it shows as a dot
    // about 3 wide.
    if (punti.size() == 1) punti.push_back(punti[0] + QPointF(0.1, 0));
    painter.setPen(penna(c));
    painter.drawPolyline(punti.data(), int(punti.size()));
}

// Words with their bottom-left corner at `at`, moved left as far as needed to end inside the card (a mark
// near the right edge would otherwise lose its words past it).
void scrivi(QPainter &painter, QSizeF card, QPointF at, const QString &testo, const QColor &c) {
    if (testo.isEmpty()) return;
    const QFont font = Gesso::mano(20, true);
    const QFontMetricsF metrica(font);
    // Keeps 8 free at the right: on a card 400 wide, words 100 wide start at 292 at most. Words
    // too wide for the card start at 0.
    at.setX(std::max(0.0, std::min(at.x(), card.width() - 8 - metrica.horizontalAdvance(testo))));
    painter.setFont(font);
    painter.setPen(c);
    // `drawText` places the baseline, so the descent is subtracted to put the bottom of the
    // letters at `at`.
    painter.drawText(at - QPointF(0, metrica.descent()), testo);
}

// Every mark is drawn in the tutor's one orange, with its words (when it has any) beside it: after the
// tip of a tick, to the right of a cross or a ring, by the tail of an arrow; a word mark is only words.
void segno(QPainter &painter, QSizeF card, const QVariantMap &s) {
    // Positions are fractions of the card: x 0.25 on a width of 400 falls at 100. Without both
    // numbers the mark is dropped, words included.
    const std::optional<double> x = numero(s, "x"), y = numero(s, "y");
    if (!x || !y) return;
    const QPointF p(*x * card.width(), *y * card.height());
    const QString tipo = s.value(QStringLiteral("tipo")).toString();
    const QVariant t = s.value(QStringLiteral("testo"));
    const QString testo = t.typeId() == QMetaType::QString ? t.toString() : QString();
    const QColor c = colore("arancio");
    painter.setBrush(Qt::NoBrush);
    painter.setPen(penna(c));
    const std::optional<double> x2 = numero(s, "x2"), y2 = numero(s, "y2");
    if (tipo == u"freccia" && x2 && y2) {
        const QPointF tip(*x2 * card.width(), *y2 * card.height());
        const double a = std::atan2(tip.y() - p.y(), tip.x() - p.x());
        painter.drawLine(p, tip);
        // Each barb is 12 long, turned 0.5 radians from the shaft. For an arrow pointing right `a`
        // is 0, so the barbs start about 10.5 behind the tip and 5.8 above and below it.
        const QPointF head[3]{tip - 12 * QPointF(std::cos(a - 0.5), std::sin(a - 0.5)), tip,
                              tip - 12 * QPointF(std::cos(a + 0.5), std::sin(a + 0.5))};
        painter.drawPolyline(head, 3);
        scrivi(painter, card, p + QPointF(6, -8), testo, c);
    } else if (tipo == u"spunta") {
        const QPointF tick[3]{p + QPointF(-14, 0), p + QPointF(-4, 12), p + QPointF(18, -14)};
        painter.drawPolyline(tick, 3);
        scrivi(painter, card, p + QPointF(24, -8), testo, c);
    } else if (tipo == u"croce") {
        painter.drawLine(p + QPointF(-12, -12), p + QPointF(12, 12));
        painter.drawLine(p + QPointF(12, -12), p + QPointF(-12, 12));
        scrivi(painter, card, p + QPointF(18, -8), testo, c);
    } else if (tipo == u"parola") {
        scrivi(painter, card, p, testo, c);
    } else {
        // Takes unknown kinds too, and an arrow that lacks an end coordinate.
        painter.drawEllipse(QRectF(p + QPointF(-34, -24), QSizeF(68, 48)));
        scrivi(painter, card, p + QPointF(38, -18), testo, c);
    }
}

} // namespace

// Marks go last so that they lie over the lines. The save and restore pair gives the caller its
// painter back unchanged.
void dipingiStrato(QPainter &painter, QSizeF card, const std::vector<Linea> &linee,
                   const std::vector<QPointF> &corrente, const QVariantList &segni) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Linea &l : linee)
        polilinea(painter, l.punti, l.visto ? Ink::lineaVista() : Ink::lineaNuova());
    polilinea(painter, corrente, Ink::lineaNuova());
    for (const QVariant &s : segni)
        segno(painter, card, s.toMap());
    painter.restore();
}

// An entry without "punti" still yields a line, an empty one that `polilinea` skips; a missing
// "visto" reads as false.
std::vector<Linea> lineeDa(const QVariant &lista) {
    std::vector<Linea> out;
    for (const QVariant &v : lista.toList()) {
        const QVariantMap m = v.toMap();
        Linea l;
        for (const QVariant &p : m.value(QStringLiteral("punti")).toList())
            l.punti.push_back(p.toPointF());
        l.visto = m.value(QStringLiteral("visto")).toBool();
        out.push_back(std::move(l));
    }
    return out;
}

// The inverse of `lineeDa`: both must keep the same two keys.
QVariantMap variante(const Linea &linea) {
    QVariantList punti;
    for (const QPointF &p : linea.punti)
        punti.append(p);
    return {{QStringLiteral("punti"), punti}, {QStringLiteral("visto"), linea.visto}};
}

Strato::Strato(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void Strato::setMano(QObject *mano) {
    if (mano == m_mano) return;
    // Without this the previous object would go on triggering repaints here.
    for (const QMetaObject::Connection &c : m_connessioni)
        disconnect(c);
    m_connessioni.clear();
    m_mano = mano;
    if (mano) {
        // Repaint whenever the lesson's lines or marks change.
        const QMetaObject *meta = mano->metaObject();
        // The slot is looked up by its signature text, so renaming `ridisegna` breaks the
        // connection without a compile error.
        const int slot = metaObject()->indexOfMethod("ridisegna()");
        for (const char *name : {"linee", "segni"}) {
            const QMetaProperty property = meta->property(meta->indexOfProperty(name));
            // A property the object does not have comes back invalid, has no notify signal and is
            // skipped.
            if (property.hasNotifySignal())
                m_connessioni.append(
                    connect(mano, property.notifySignal(), this, metaObject()->method(slot)));
        }
    }
    emit manoChanged();
    emit disegnabileChanged();
    // A new object has not been told the width yet, and `geometryChange` reports it only when it
    // changes.
    riportaLarghezza();
    ridisegna();
}

void Strato::setVignetta(const QString &id) {
    if (id == m_vignetta) return;
    m_vignetta = id;
    emit vignettaChanged();
    ridisegna();
}

void Strato::setFoto(const QVariant &foto) {
    m_foto = foto;
    emit fotoChanged();
    ridisegna();
}

void Strato::setVeloce(bool veloce) {
    if (veloce == m_veloce) return;
    m_veloce = veloce;
    emit veloceChanged();
    emit disegnabileChanged();
}

void Strato::trascina(QPointF inizio, QPointF punto) {
    if (!disegnabile()) return;
    // Only the first call of a drag uses `inizio`; later ones ignore it until `fine` empties the
    // list.
    if (m_corrente.empty()) m_corrente.push_back(inizio);
    if (m_corrente.back() == punto) return; // the same spot reported twice as the drag starts
    m_corrente.push_back(punto);
    emit correnteChanged();
    ridisegna();
}

void Strato::fine() {
    if (m_mano && !m_corrente.empty()) {
        QVariantList punti;
        for (const QPointF &p : m_corrente)
            punti.append(p);
        // Called by name at run time: `traccia` must be invokable and take exactly these two
        // argument types.
        QMetaObject::invokeMethod(m_mano, "traccia", Q_ARG(QString, m_vignetta), Q_ARG(QVariantList, punti));
    }
    m_corrente.clear();
    emit correnteChanged();
    ridisegna();
}

void Strato::ridisegna() {
    bool vuoto = m_corrente.empty();
    // A photo that is set but holds an empty list still hides the object's lines and marks.
    // `paint` makes the same choice, and the two must agree or `m_vuoto` would not match what is
    // drawn.
    if (m_foto.isValid() && !m_foto.isNull()) {
        vuoto = vuoto && m_foto.toList().isEmpty();
    } else if (m_mano) {
        vuoto = vuoto && m_mano->property("linee").toMap().value(m_vignetta).toList().isEmpty() &&
                m_mano->property("segni").toMap().value(m_vignetta).toList().isEmpty();
    }
    if (vuoto != m_vuoto) {
        m_vuoto = vuoto;
        emit vuotoChanged();
    }
    // Needed even when the flag stays the same, since the lines themselves may have changed.
    update();
}

void Strato::paint(QPainter *painter) {
    std::vector<Linea> linee;
    QVariantList segni;
    if (m_foto.isValid() && !m_foto.isNull()) {
        linee = lineeDa(m_foto);
    } else if (m_mano) {
        linee = lineeDa(m_mano->property("linee").toMap().value(m_vignetta));
        segni = m_mano->property("segni").toMap().value(m_vignetta).toList();
    }
    dipingiStrato(*painter, size(), linee, m_corrente, segni);
}

void Strato::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) riportaLarghezza();
}

void Strato::riportaLarghezza() {
    // A width of 0 is not reported, and an equal one is not written again.
    if (m_mano && width() > 0 && m_mano->property("larghezza").toDouble() != width())
        m_mano->setProperty("larghezza", width());
}
