#include "SchermoDisegno/Disegno.h"

#include "Kit/Ink.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace {

// The pulses and cycles of the highlight, in seconds.
constexpr double respiroGlow = 1.4, respiroLinea = 1.1, ciclOnda = 2.4, giroCometa = 1.8;
constexpr double entraLinea = 0.45, entraPillola = 0.35;

// A value that goes 0 to 1 and back in `mezzo` seconds each way, eased in and out.
double avantiIndietro(double t, double mezzo) {
    const double fase = std::fmod(t / mezzo, 2.0);
    static const QEasingCurve curva(QEasingCurve::InOutQuad);
    return curva.valueForProgress(fase <= 1 ? fase : 2 - fase);
}

QColor conAlfa(QColor c, double a) {
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

// A line with a soft glow around it: wider, fainter strokes under it, as far as `alone` reaches.
void conAlone(QPainter &p, const QPainterPath &path, const QColor &colore, double largo, double alone,
              double forza, Qt::PenCapStyle cap = Qt::FlatCap) {
    // The faint halo is drawn without antialiasing: its edges are a few percent opaque, and a wide
    // antialiased stroke costs many times a plain one every frame.
    const bool liscio = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (double k : {1.0, 0.6, 0.3}) {
        if (alone <= 0) break;
        p.setPen(QPen(conAlfa(colore, colore.alphaF() * forza * 0.18), largo + alone * k, Qt::SolidLine, cap,
                      Qt::RoundJoin));
        p.drawPath(path);
    }
    p.setRenderHint(QPainter::Antialiasing, liscio);
    p.setPen(QPen(colore, largo, Qt::SolidLine, cap, Qt::RoundJoin));
    p.drawPath(path);
}

// What a highlight's frames share, made once for its outline: the outline as a polyline with the length
// run up to each corner (for parts of it), and its three glows painted at full strength (they only
// breathe, all together, so a frame draws the picture at the breath's opacity). An animation frame then
// strokes a handful of paths instead of a dozen wide ones.
struct Contorno {
    QRectF r;
    double raggio = 0, scala = 1;
    QPolygonF punti;
    std::vector<double> corsa; // length from the first point to each point
    QImage glow;
    QPointF glowDove;
    QRegion attorno; // where the highlight may paint: not inside the outline's outer half
};

// The glows' rows: line width, opacity and how far the soft edge reaches.
struct Riga {
    double largo, opacita, ombra;
};
constexpr Riga righeGlow[] = {{5, 0.45, 10}, {12, 0.2, 24}, {24, 0.09, 46}};

const Contorno &contorno(const Forme::Evidenza &e, double scala) {
    // Frames of the same marks ask again and again; a step shows a few highlights at most.
    static std::vector<Contorno> fatti;
    for (const Contorno &c : fatti)
        if (c.r == e.r && c.raggio == e.raggio && c.scala == scala) return c;
    if (fatti.size() >= 8) fatti.erase(fatti.begin());
    Contorno c;
    c.r = e.r;
    c.raggio = e.raggio;
    c.scala = scala;
    QPainterPath path;
    path.addRoundedRect(e.r, e.raggio, e.raggio);
    const QList<QPolygonF> poligoni = path.toSubpathPolygons();
    c.punti = poligoni.isEmpty() ? QPolygonF() : poligoni.first();
    double corsa = 0;
    for (qsizetype i = 0; i < c.punti.size(); ++i) {
        if (i > 0) corsa += QLineF(c.punti[i - 1], c.punti[i]).length();
        c.corsa.push_back(corsa);
    }
    // A region clips a frame's strokes far more cheaply than a path.
    constexpr double mezzaLinea = 1.25;
    QPainterPath dentro;
    dentro.addRoundedRect(e.r.adjusted(mezzaLinea, mezzaLinea, -mezzaLinea, -mezzaLinea), e.raggio, e.raggio);
    c.attorno = QRegion(Forme::ingombro(e).toAlignedRect()) - QRegion(dentro.toFillPolygon().toPolygon());
    const double fuori = (righeGlow[2].largo + righeGlow[2].ombra) / 2 + 2;
    const QRectF dove = e.r.adjusted(-fuori, -fuori, fuori, fuori);
    c.glowDove = dove.topLeft();
    c.glow = QImage((dove.size() * scala).toSize(), QImage::Format_ARGB32_Premultiplied);
    c.glow.setDevicePixelRatio(scala);
    c.glow.fill(Qt::transparent);
    QPainter p(&c.glow);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-dove.topLeft());
    for (const Riga &r : righeGlow)
        conAlone(p, path, conAlfa(Ink::glow(), r.opacita), r.largo, r.ombra, 1);
    p.end();
    fatti.push_back(std::move(c));
    return fatti.back();
}

// The part of the outline between the fractions `da` and `a` of its length, as a line.
QPainterPath tratto(const Contorno &c, double da, double a) {
    QPainterPath out;
    if (c.punti.size() < 2) return out;
    const double totale = c.corsa.back();
    const auto punto = [&](double f) {
        const double l = std::clamp(f, 0.0, 1.0) * totale;
        const auto dopo = std::lower_bound(c.corsa.begin(), c.corsa.end(), l);
        const qsizetype i = std::clamp<qsizetype>(dopo - c.corsa.begin(), 1, c.punti.size() - 1);
        const double tratto = c.corsa[size_t(i)] - c.corsa[size_t(i - 1)];
        const double k = tratto > 0 ? (l - c.corsa[size_t(i - 1)]) / tratto : 0;
        return c.punti[i - 1] + (c.punti[i] - c.punti[i - 1]) * k;
    };
    out.moveTo(punto(da));
    const double lDa = std::clamp(da, 0.0, 1.0) * totale, lA = std::clamp(a, 0.0, 1.0) * totale;
    for (qsizetype i = 0; i < c.punti.size(); ++i)
        if (c.corsa[size_t(i)] > lDa && c.corsa[size_t(i)] < lA) out.lineTo(c.punti[i]);
    out.lineTo(punto(a));
    return out;
}

void evidenzia(QPainter &p, const Forme::Evidenza &e, double t, bool sagomato) {
    const QColor celeste = Ink::glow();
    const Contorno &c = contorno(e, p.device() ? p.device()->devicePixelRatioF() : 1);
    QPainterPath path;
    path.addRoundedRect(e.r, e.raggio, e.raggio);
    p.save();
    p.setBrush(Qt::NoBrush);
    // The faint fill, unless the window is cut to its strokes (there it would be a dark veil).
    if (!sagomato) p.fillPath(path, conAlfa(celeste, 0.12));
    // The glows and ripples that run inward would pile up over a small control (a menu's title) and
    // hide it, into an opaque patch without a compositor: nothing is drawn inside the outline's outer
    // half, and the control shows through.
    p.setClipRegion(c.attorno, Qt::IntersectClip);

    // Three glows that breathe together.
    const double respiro = 0.6 + 0.4 * avantiIndietro(t, respiroGlow);
    p.save();
    p.setOpacity(p.opacity() * respiro);
    p.drawImage(c.glowDove, c.glow);
    p.restore();

    // Two ripples half a cycle apart, growing from the centre and fading; none before its start.
    static const QEasingCurve fuori(QEasingCurve::OutQuad);
    for (int i = 0; i < 2; ++i) {
        const double dal = t - i * ciclOnda / 2;
        if (dal < 0) continue;
        const double k = fuori.valueForProgress(std::fmod(dal, ciclOnda) / ciclOnda);
        const QPointF c = e.r.center();
        const QSizeF s(e.r.width() * (1 + e.ondaX * k), e.r.height() * (1 + e.ondaY * k));
        QPainterPath onda;
        onda.addRoundedRect(QRectF(c - QPointF(s.width() / 2, s.height() / 2), s), e.raggio, e.raggio);
        conAlone(p, onda, conAlfa(celeste, 0.7 * (1 - k)), 2, 10, 1);
    }

    // The outline: drawn in once, its glow breathing.
    const double fiato = avantiIndietro(t, respiroLinea);
    const double entra = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(std::min(t / entraLinea, 1.0));
    const QPainterPath linea = entra < 1 ? tratto(c, 0, entra) : path;
    conAlone(p, linea, celeste, 2.5, 5 + 11 * fiato, 0.55 + 0.45 * fiato);

    // The comet: a bright twelfth of the outline running round it.
    static const QEasingCurve dentroFuori(QEasingCurve::InOutQuad);
    const double g = dentroFuori.valueForProgress(std::fmod(t, giroCometa) / giroCometa);
    conAlone(p, tratto(c, 0.88 * g, 0.12 + 0.88 * g), conAlfa(Qt::white, 0.95), 3, 4, 1, Qt::RoundCap);
    p.restore();
}

// The pill, drawn once into a picture of its own (with its soft shadow): it only fades in, and laying
// out its text every frame would cost more than all the rest of the frame.
QImage fotoPillola(const Forme::Pillola &f, double scala, QPointF &dove) {
    struct Fatta {
        QRectF r;
        QString testo;
        double scala;
        QImage foto;
    };
    static std::vector<Fatta> fatte;
    constexpr double ombraMax = 20;
    dove = f.r.topLeft() - QPointF(ombraMax / 2, ombraMax / 2);
    for (const Fatta &x : fatte)
        if (x.r == f.r && x.testo == f.testo && x.scala == scala) return x.foto;
    if (fatte.size() >= 8) fatte.erase(fatte.begin());
    const QColor celeste = Ink::glow();
    const QRectF dentro = f.r.adjusted(-ombraMax / 2, -ombraMax / 2, ombraMax / 2, ombraMax / 2);
    QImage foto((dentro.size() * scala).toSize(), QImage::Format_ARGB32_Premultiplied);
    foto.setDevicePixelRatio(scala);
    foto.fill(Qt::transparent);
    QPainter p(&foto);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-dentro.topLeft());
    QPainterPath capsula;
    const double raggio = f.r.height() / 2;
    capsula.addRoundedRect(f.r, raggio, raggio);
    for (double k : {ombraMax, 12.0, 6.0}) {
        QPainterPath ombra;
        ombra.addRoundedRect(f.r.adjusted(-k / 2, -k / 2, k / 2, k / 2), raggio + k / 2, raggio + k / 2);
        p.fillPath(ombra, conAlfa(celeste, 0.8 * 0.15));
    }
    p.fillPath(capsula, celeste);
    p.setFont(Disegno::carattere());
    p.setPen(Qt::white);
    p.drawText(f.r.translated(0, -1), Qt::AlignCenter, f.testo);
    p.end();
    fatte.push_back(Fatta{f.r, f.testo, scala, foto});
    return foto;
}

void pillola(QPainter &p, const Forme::Pillola &f, double t) {
    QPointF dove;
    const QImage foto = fotoPillola(f, p.device() ? p.device()->devicePixelRatioF() : 1, dove);
    p.save();
    p.setOpacity(p.opacity() * std::min(t / entraPillola, 1.0));
    p.drawImage(dove, foto);
    p.restore();
}

} // namespace

Disegno::Disegno(QWindow *parent) : QRasterWindow(parent) {
    // A see-through ground where a compositor blends it; without one, the shape keeps it unseen.
    QSurfaceFormat format = QRasterWindow::format();
    format.setAlphaBufferSize(8);
    setFormat(format);
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
             Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    m_battito.setTimerType(Qt::PreciseTimer);
    connect(&m_battito, &QTimer::timeout, this, &Disegno::fotogramma);
}

void Disegno::setSegni(const QList<Segno> &segni) {
    m_segni = segni;
    rifai();
}

QRegion Disegno::ingombro() const {
    QRegion out;
    for (const Forme::Forma &f : m_forme)
        out += Forme::ingombro(f).toAlignedRect();
    return out;
}

void Disegno::setAperto(bool aperto) {
    m_aperto = aperto;
    mostra();
}

void Disegno::setSagomato(bool sagomato) {
    if (sagomato == m_sagomato) return;
    m_sagomato = sagomato;
    m_forma = QRegion();
    m_tela = QImage();
    if (!sagomato) setMask(QRegion());
    m_battito.stop(); // its rate depends on the mode
    mostra();
    update(m_area);
}

void Disegno::resizeEvent(QResizeEvent *) {
    m_tutto = true;
    rifai();
}

void Disegno::exposeEvent(QExposeEvent *) {
    if (!isExposed()) {
        m_tutto = true; // unmapped: the server keeps none of its pixels
        return;
    }
    // Once mapped, the window has a ground to clear. Afterwards an exposure mostly comes from a change of
    // the shape, which each frame makes before it sends its pixels: a running animation's next frame
    // shows the area anyway, and repainting for every exposure would paint most frames twice.
    if (m_tutto) {
        m_tutto = false;
        update();
    } else if (!m_battito.isActive()) {
        update(m_area);
    }
}

void Disegno::rifai() {
    const QRect prima = m_area;
    m_forme = Forme::forme(m_segni, QSizeF(size()), &Disegno::misura);
    m_area = ingombro().boundingRect().intersected(QRect(QPoint(0, 0), size()));
    m_orologio.start(); // every assignment starts the animations again
    m_tempo = 0;
    if (m_sagomato) rendi();
    update(prima.united(m_area));
    mostra();
    emit segniChanged();
}

void Disegno::mostra() {
    const bool visibile = m_aperto && (!m_sagomato || vivo());
    // Shaped before it maps: the first frame never shows the black ground.
    if (visibile && m_sagomato && m_tela.isNull()) rendi();
    setVisible(visibile);
    const bool anima = visibile && vivo();
    if (anima && !m_battito.isActive()) {
        // One frame per refresh of the screen at most. A shaped window's every frame also reshapes it,
        // which has the X server clip again and the windows under the strokes repaint what they uncover:
        // there, every other refresh.
        const qreal hz = screen() ? screen()->refreshRate() : 60;
        const int refresh = std::max(16, int(std::ceil(1000 / std::max<qreal>(hz, 1))));
        m_battito.start(m_sagomato ? 2 * refresh : refresh);
    } else if (!anima) {
        m_battito.stop();
    }
}

void Disegno::fotogramma() {
    m_tempo = m_orologio.elapsed() / 1000.0;
    if (m_sagomato) rendi();
    update(m_area);
}

void Disegno::rendi() {
    if (m_area.isEmpty()) {
        m_tela = QImage();
        m_forma = QRegion();
        return;
    }
    if (m_tela.size() != m_area.size()) m_tela = QImage(m_area.size(), QImage::Format_ARGB32_Premultiplied);
    m_tela.fill(Qt::transparent);
    {
        QPainter p(&m_tela);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-m_area.topLeft());
        dipingi(p, m_forme, m_tempo, true);
    }
    m_forma = ritaglia(m_tela).translated(m_area.topLeft());
    // An empty mask would show the whole window: a pixel off the window shows none of it.
    setMask(m_forma.isEmpty() ? QRegion(-2, -2, 1, 1) : m_forma);
}

QRegion Disegno::ritaglia(QImage &tela) {
    Q_ASSERT(tela.format() == QImage::Format_ARGB32_Premultiplied);
    // Runs of kept pixels, row by row; a row with the same runs as the one above widens that band.
    std::vector<QRect> rects;
    QList<std::pair<int, int>> sopra, riga;
    qsizetype banda = 0; // where the band of `sopra` starts in `rects`
    for (int y = 0; y < tela.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(tela.scanLine(y));
        riga.clear();
        int da = -1;
        for (int x = 0; x < tela.width(); ++x) {
            if (qAlpha(px[x]) >= soglia) {
                px[x] = qUnpremultiply(px[x]) | 0xff000000u;
                if (da < 0) da = x;
            } else {
                px[x] = 0;
                if (da >= 0) riga.append({da, x});
                da = -1;
            }
        }
        if (da >= 0) riga.append({da, tela.width()});
        if (!riga.isEmpty() && riga == sopra) {
            for (qsizetype i = banda; i < qsizetype(rects.size()); ++i)
                rects[size_t(i)].setBottom(y);
            continue;
        }
        banda = qsizetype(rects.size());
        for (const auto &[a, b] : riga)
            rects.emplace_back(a, y, b - a, 1);
        sopra = riga;
    }
    QRegion out;
    if (!rects.empty()) out.setRects(rects.data(), int(rects.size()));
    return out;
}

void Disegno::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(event->rect(), Qt::transparent);
    if (m_sagomato) {
        if (!m_tela.isNull()) p.drawImage(m_area.topLeft(), m_tela);
    } else {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(m_area);
        dipingi(p, m_forme, m_tempo);
    }
    p.end();
    emit dipinto();
}

QFont Disegno::carattere() {
    QFont f;
    f.setPixelSize(15);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSizeF Disegno::misura(const QString &testo) {
    return QFontMetricsF(carattere()).size(Qt::TextSingleLine, testo);
}

void Disegno::dipingi(QPainter &p, const QList<Forme::Forma> &forme, double tempo, bool sagomato) {
    for (const Forme::Forma &f : forme) {
        if (const Forme::Evidenza *e = std::get_if<Forme::Evidenza>(&f))
            evidenzia(p, *e, tempo, sagomato);
        else
            pillola(p, std::get<Forme::Pillola>(f), tempo);
    }
}
