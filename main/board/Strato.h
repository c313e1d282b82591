#pragma once
// The drawing layer over a panel's card: the student's freehand lines (sent ones paler, the line being
// drawn on top) and the tutor's marks. Painting is a plain function, so a lesson can render a panel off
// screen at a width of its choosing; the item reads the lines and marks of its panel from the lesson,
// hands each finished line to it and reports the card's width.
//
// The lesson (`mano`) is any object with the properties `linee` and `segni` (maps from panel id to lists:
// a line is {"punti": [points], "visto": bool}, a mark the JSON object the tutor sent), a writable
// `larghezza`, and the method `traccia(panel id, points)`.
#include "board/Vignetta.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QPainter;

void dipingiStrato(QPainter &painter, QSizeF card, const std::vector<Linea> &linee,
                   const std::vector<QPointF> &corrente, const QVariantList &segni);

// A lesson's lines as it stores them, and back.
std::vector<Linea> lineeDa(const QVariant &lista);
QVariantMap variante(const Linea &linea);

class Strato : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject *mano READ mano WRITE setMano NOTIFY manoChanged)
    // The panel's id, under which the lesson keeps its lines and marks.
    Q_PROPERTY(QString vignetta READ vignetta WRITE setVignetta NOTIFY vignettaChanged)
    // When set (a list of lines), exactly these lines are drawn and no marks.
    Q_PROPERTY(QVariant foto READ foto WRITE setFoto NOTIFY fotoChanged)
    Q_PROPERTY(bool veloce READ veloce WRITE setVeloce NOTIFY veloceChanged)
    // Whether the student can draw: a lesson is there and the board is not a fast render.
    Q_PROPERTY(bool disegnabile READ disegnabile NOTIFY disegnabileChanged)
    // The points of the line being drawn.
    Q_PROPERTY(int punti READ punti NOTIFY correnteChanged)
    // Nothing to draw (no lines, no marks, no line being drawn): the panel-sized layer need not be drawn
    // at all, which a board scrolling past many panels notices.
    Q_PROPERTY(bool vuoto READ vuoto NOTIFY vuotoChanged)

public:
    explicit Strato(QQuickItem *parent = nullptr);

    QObject *mano() const { return m_mano; }
    void setMano(QObject *mano);
    QString vignetta() const { return m_vignetta; }
    void setVignetta(const QString &id);
    QVariant foto() const { return m_foto; }
    void setFoto(const QVariant &foto);
    bool veloce() const { return m_veloce; }
    void setVeloce(bool veloce);
    bool disegnabile() const { return m_mano && !m_veloce; }
    int punti() const { return int(m_corrente.size()); }
    bool vuoto() const { return m_vuoto; }

    // A drag that passed its threshold moved from `inizio` to `punto` (card coordinates).
    Q_INVOKABLE void trascina(QPointF inizio, QPointF punto);
    // The drag ended: the line goes to the lesson.
    Q_INVOKABLE void fine();

    void paint(QPainter *painter) override;

signals:
    void manoChanged();
    void vignettaChanged();
    void fotoChanged();
    void veloceChanged();
    void disegnabileChanged();
    void correnteChanged();
    void vuotoChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private slots:
    // Something to draw changed: works out `vuoto` and repaints.
    void ridisegna();

private:
    void riportaLarghezza();

    QPointer<QObject> m_mano;
    QString m_vignetta;
    QVariant m_foto;
    bool m_veloce = false;
    std::vector<QPointF> m_corrente;
    QList<QMetaObject::Connection> m_connessioni;
    bool m_vuoto = true;
};
