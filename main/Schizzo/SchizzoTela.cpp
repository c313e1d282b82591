/*
 * Shows one sheet in the scene at the progress and pointer phase its properties hold; a changed
 * property asks for a repaint. While p is below 1 the strokes are painted afresh in each frame;
 * from 1 on they come from a kept image, and the rings are painted over either.
 */
#include "Schizzo/SchizzoTela.h"

#include <QPainter>
#include <QQuickWindow>
#include <QtMath>

SchizzoTela::SchizzoTela(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setOpaquePainting(false);
    connect(this, &QQuickItem::widthChanged, this, &SchizzoTela::adatta);
}

void SchizzoTela::adatta() { setImplicitHeight(std::min(420.0, width() / proporzione())); }

void SchizzoTela::setFoglio(const QVariant &foglio) {
    m_pittore = SchizzoPittore(foglio.value<Foglio>());
    // The kept image is checked by size and pixel ratio alone, so a new sheet has to discard it
    // here.
    m_finito = QImage();
    adatta();
    emit foglioChanged();
    update();
}

QVariantList SchizzoTela::parti() const {
    QVariantList out;
    for (const QRectF &r : m_parti)
        out.append(r);
    return out;
}

void SchizzoTela::setParti(const QVariantList &parti) {
    QList<QRectF> rects;
    for (const QVariant &v : parti)
        rects.append(v.toRectF());
    if (rects == m_parti) return;
    m_parti = rects;
    emit partiChanged();
    update();
}

void SchizzoTela::setP(double p) {
    if (p == m_p) return;
    m_p = p;
    emit pChanged();
    update();
}

void SchizzoTela::setIndica(double indica) {
    if (indica == m_indica) return;
    m_indica = indica;
    emit indicaChanged();
    update();
}

void SchizzoTela::paint(QPainter *painter) {
    if (m_p >= 1) {
        const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
        const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
        // A resize or a screen with another pixel ratio makes the picture stale.
        if (m_finito.size() != pixels || m_finito.devicePixelRatio() != dpr)
            m_finito = m_pittore.immagine(size(), 1, dpr);
        painter->drawImage(QPointF(0, 0), m_finito);
    } else {
        m_pittore.dipingiTratti(*painter, size(), m_p);
    }
    m_pittore.dipingiAnelli(*painter, size(), m_parti, m_indica);
}
