#pragma once
// The overlay's marks as a painted item: the shapes of the current marks on a view of size `vista`,
// painted at the animation time `tempo` (seconds since the marks were set), which the view animates
// while there is something to draw. The item itself covers only `area`, where the shapes paint, so a
// frame repaints that much and not the whole screen. Every assignment of the marks restarts the time;
// with no shapes nothing runs.
#include "SchermoDisegno/Forme.h"

#include <QFont>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QPainter;

class Disegno : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // The marks, as the session gives them (maps with tipo, x, y, w, h, testo).
    Q_PROPERTY(QVariantList segni READ segniList WRITE setSegniList NOTIFY segniChanged)
    Q_PROPERTY(double tempo READ tempo WRITE setTempo NOTIFY tempoChanged)
    Q_PROPERTY(QSizeF vista READ vista WRITE setVista NOTIFY segniChanged)
    // Where the shapes paint, in the view's coordinates (the item's place in the view).
    Q_PROPERTY(QRectF area READ area NOTIFY segniChanged)
    // There is a shape to draw (the view runs the animation only then).
    Q_PROPERTY(bool vivo READ vivo NOTIFY segniChanged)

public:
    explicit Disegno(QQuickItem *parent = nullptr);

    QVariantList segniList() const { return m_lista; }
    void setSegniList(const QVariantList &segni);
    const QList<Forme::Forma> &forme() const { return m_forme; }
    double tempo() const { return m_tempo; }
    void setTempo(double t);
    bool vivo() const { return !m_forme.isEmpty(); }
    QSizeF vista() const { return m_vista; }
    void setVista(QSizeF vista);
    QRectF area() const { return m_area; }
    // The area the shapes can paint on (for the overlay's shape without a compositor); empty without shapes.
    QRegion ingombro() const;

    void paint(QPainter *painter) override;

    // The pill's font and a text's size in it.
    static QFont carattere();
    static QSizeF misura(const QString &testo);
    // Paints `forme` at animation time `tempo` (seconds).
    static void dipingi(QPainter &p, const QList<Forme::Forma> &forme, double tempo);

signals:
    void segniChanged();
    void tempoChanged();

private:
    void rifai();

    QVariantList m_lista;
    QList<Segno> m_segni;
    QList<Forme::Forma> m_forme;
    double m_tempo = 0;
    QSizeF m_vista;
    QRectF m_area;
};
