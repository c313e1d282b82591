#include "Kit/GlassEdge.h"

#include "Kit/Ink.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <cmath>
#include <numbers>

GlassEdge::GlassEdge(QQuickItem *parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    connect(&Ink::shared(), &Ink::changed, this, &QQuickItem::update);
}

void GlassEdge::setRadius(qreal r) {
    if (qFuzzyCompare(m_radius, r)) return;
    m_radius = r;
    emit radiusChanged();
    update();
}

void GlassEdge::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
}

QList<QPair<double, QColor>> GlassEdge::stops(bool scuro) {
    const QColor edge = Ink::vetro(0.75, scuro);
    const QColor pink = QColor::fromRgbF(1.0f, 0.27f, 0.67f, 0.5f);
    const QColor sky = QColor::fromRgbF(0.35f, 0.82f, 1.0f, 0.6f);
    const QColor violet = QColor::fromRgbF(0.6f, 0.47f, 1.0f, 0.45f);
    const QList<QColor> clockwise = {edge, pink, sky, edge, violet, edge};
    // Qt's conical gradient turns the other way: the stop at position p is the clockwise colour at 1 - p.
    QList<QPair<double, QColor>> out;
    for (qsizetype i = 0; i < clockwise.size(); ++i)
        out.append({double(i) / (clockwise.size() - 1), clockwise.at(clockwise.size() - 1 - i)});
    return out;
}

QColor GlassEdge::colore(QPointF point, QPointF centre, bool scuro) {
    // As QConicalGradient with angle 0: counter-clockwise from the right, on a screen whose y runs down.
    double turn = std::atan2(centre.y() - point.y(), point.x() - centre.x()) / (2 * std::numbers::pi);
    if (turn < 0) turn += 1;
    const QList<QPair<double, QColor>> s = stops(scuro);
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (turn > s.at(i).first) continue;
        const auto &[p0, c0] = s.at(i - 1);
        const auto &[p1, c1] = s.at(i);
        const double t = p1 > p0 ? (turn - p0) / (p1 - p0) : 0;
        auto mix = [t](float a, float b) { return a + float(t) * (b - a); };
        return QColor::fromRgbF(mix(c0.redF(), c1.redF()), mix(c0.greenF(), c1.greenF()),
                                mix(c0.blueF(), c1.blueF()), mix(c0.alphaF(), c1.alphaF()));
    }
    return s.constLast().second;
}

QList<GlassEdge::Vertice> GlassEdge::triangoli(QSizeF size, qreal radius, bool scuro, qreal sfuma) {
    QList<Vertice> out;
    if (size.isEmpty()) return out;
    // The middle of the line runs half its width in from the edge.
    const QRectF rect = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = std::max<qreal>(0, std::min({radius, size.width() / 2, size.height() / 2}) - 0.5);
    const QPointF centre = QRectF(QPointF(0, 0), size).center();

    // The middle line, clockwise from the top left, each point with the way out of the shape: a unit
    // normal, or on a square corner the sum of its two sides' normals, which meets both offset sides.
    struct Passo {
        QPointF punto, fuori;
    };
    QList<Passo> linea;
    constexpr qreal tratto = 6; // the longest straight piece: the colour turns smoothly along a side
    auto lato = [&](QPointF from, QPointF to, QPointF fuori) {
        const int pezzi = std::max(1, int(std::ceil(QLineF(from, to).length() / tratto)));
        for (int i = 0; i < pezzi; ++i) // the end is the next piece's start
            linea.append({from + (to - from) * (qreal(i) / pezzi), fuori});
    };
    auto angolo = [&](QPointF corner, QPointF centro, double da) {
        if (r <= 0) {
            const QPointF fuori(corner.x() < centre.x() ? -1 : 1, corner.y() < centre.y() ? -1 : 1);
            linea.append({corner, fuori});
            return;
        }
        const int pezzi = std::max(2, int(std::ceil(r * std::numbers::pi / 2 / 2)));
        for (int i = 0; i < pezzi; ++i) {
            const double a = da + (std::numbers::pi / 2) * i / pezzi;
            const QPointF fuori(std::cos(a), std::sin(a));
            linea.append({centro + fuori * r, fuori});
        }
    };
    const qreal L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();
    const double pi = std::numbers::pi;
    angolo({L, T}, {L + r, T + r}, pi);
    lato({L + r, T}, {R - r, T}, {0, -1});
    angolo({R, T}, {R - r, T + r}, 1.5 * pi);
    lato({R, T + r}, {R, B - r}, {1, 0});
    angolo({R, B}, {R - r, B - r}, 0);
    lato({R - r, B}, {L + r, B}, {0, 1});
    angolo({L, B}, {L + r, B - r}, 0.5 * pi);
    lato({L, B - r}, {L, T + r}, {-1, 0});

    // Four rings round the middle line: clear outside, full strength for the line's width less the
    // fading, clear inside; two triangles for each piece of each band between two rings.
    const qreal pieno = std::max<qreal>(0, 0.5 - sfuma), vuoto = 0.5 + sfuma;
    const qreal scarti[4] = {vuoto, pieno, -pieno, -vuoto};
    const qreal forze[4] = {0, 1, 1, 0};
    const qsizetype n = linea.size();
    QList<QColor> colori(n);
    for (qsizetype i = 0; i < n; ++i)
        colori[i] = colore(linea.at(i).punto, centre, scuro);
    auto vertice = [&](qsizetype i, int ring) {
        const Passo &p = linea.at(i % n);
        QColor c = colori.at(i % n);
        c.setAlphaF(c.alphaF() * float(forze[ring]));
        return Vertice{p.punto + p.fuori * scarti[ring], c};
    };
    out.reserve(n * 3 * 6);
    for (qsizetype i = 0; i < n; ++i)
        for (int ring = 0; ring < 3; ++ring) {
            const Vertice a = vertice(i, ring), b = vertice(i + 1, ring), c = vertice(i, ring + 1),
                          d = vertice(i + 1, ring + 1);
            out << a << b << c << c << b << d;
        }
    return out;
}

QSGNode *GlassEdge::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QList<Vertice> vertici = triangoli(size(), m_radius, Ink::shared().scuro(), 0.5 / dpr);
    if (vertici.isEmpty()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(vertici.size()));
    QSGGeometry::ColoredPoint2D *v = geometry->vertexDataAsColoredPoint2D();
    for (const Vertice &x : vertici) {
        // The material takes premultiplied colours.
        const float a = x.colore.alphaF();
        auto byte = [](float f) { return uchar(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
        (v++)->set(float(x.punto.x()), float(x.punto.y()), byte(x.colore.redF() * a),
                   byte(x.colore.greenF() * a), byte(x.colore.blueF() * a), byte(a));
    }
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
