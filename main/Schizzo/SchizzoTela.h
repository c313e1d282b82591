#pragma once
// The canvas of the sketch view: paints a sheet for the drawing progress `p` and the pointer phase
// `indica`, which the view animates. Its implicit height suits its width to the sheet's proportions.
#include "Schizzo/SchizzoPittore.h"

#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

Q_DECLARE_METATYPE(Foglio)

class SchizzoTela : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // A Foglio in a QVariant.
    Q_PROPERTY(QVariant foglio READ foglio WRITE setFoglio NOTIFY foglioChanged)
    // Pointer targets in sheet coordinates: a list of rects.
    Q_PROPERTY(QVariantList parti READ parti WRITE setParti NOTIFY partiChanged)
    Q_PROPERTY(double p READ p WRITE setP NOTIFY pChanged)
    Q_PROPERTY(double indica READ indica WRITE setIndica NOTIFY indicaChanged)
    // Width over height of the sheet's box.
    Q_PROPERTY(double proporzione READ proporzione NOTIFY foglioChanged)
    // Whether there is a pointer to show.
    Q_PROPERTY(bool indicabile READ indicabile NOTIFY partiChanged)

public:
    explicit SchizzoTela(QQuickItem *parent = nullptr);

    QVariant foglio() const { return QVariant::fromValue(m_pittore.foglio()); }
    void setFoglio(const QVariant &foglio);
    QVariantList parti() const;
    void setParti(const QVariantList &parti);
    double p() const { return m_p; }
    void setP(double p);
    double indica() const { return m_indica; }
    void setIndica(double indica);
    double proporzione() const { return SchizzoPittore::proporzione(m_pittore.foglio().box); }
    bool indicabile() const { return !m_parti.isEmpty(); }

    void paint(QPainter *painter) override;

signals:
    void foglioChanged();
    void partiChanged();
    void pChanged();
    void indicaChanged();

private:
    // The implicit height follows the width at the sheet's proportions, at most 420.
    void adatta();

    SchizzoPittore m_pittore;
    // The finished strokes at the item's size in device pixels: while only the pointer ring moves, a
    // frame is this picture and the ring.
    QImage m_finito;
    QList<QRectF> m_parti;
    double m_p = 0;
    double m_indica = 0;
};
