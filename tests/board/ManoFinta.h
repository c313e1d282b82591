/*
 * Keeps two maps by panel id that QML reads as properties: lines, each a record of punti and
 * visto, and marks, as the list last set. A line comes from QML through traccia() or from C++
 * through aggiungiLinea(); both append it to the panel's list and emit one signal for the whole
 * map, so bound views read all panels again.
 */
#pragma once
// Plays the lesson's part for the board until the lessons land: the student's lines and the tutor's marks
// per panel id, the line a drag hands over, the reported panel width.
#include <QObject>
#include <QPointF>
#include <QVariantMap>

class ManoFinta : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap linee READ linee NOTIFY lineeChanged)
    Q_PROPERTY(QVariantMap segni READ segni NOTIFY segniChanged)
    Q_PROPERTY(double larghezza READ larghezza WRITE setLarghezza NOTIFY larghezzaChanged)

public:
    using QObject::QObject;

    QVariantMap linee() const { return m_linee; }
    QVariantMap segni() const { return m_segni; }
    double larghezza() const { return m_larghezza; }
    void setLarghezza(double w) {
        // An unchanged width emits nothing, so a view that reports its width back cannot keep a
        // binding going round.
        if (w == m_larghezza) return;
        m_larghezza = w;
        emit larghezzaChanged();
    }

    Q_INVOKABLE void traccia(const QString &vignetta, const QVariantList &punti) {
        if (punti.isEmpty()) return;
        // toList() gives a copy, and an empty one for a new panel, so the longer list has to be
        // stored back.
        QVariantList lines = m_linee.value(vignetta).toList();
        // Drawn lines start with visto false; aggiungiLinea() is the way to add one with it set.
        lines.append(QVariantMap{{"punti", punti}, {"visto", false}});
        m_linee[vignetta] = lines;
        emit lineeChanged();
    }
    void aggiungiLinea(const QString &vignetta, const QList<QPointF> &punti, bool visto) {
        QVariantList points;
        for (const QPointF &p : punti)
            points.append(p);
        QVariantList lines = m_linee.value(vignetta).toList();
        lines.append(QVariantMap{{"punti", points}, {"visto", visto}});
        m_linee[vignetta] = lines;
        emit lineeChanged();
    }
    void setSegni(const QString &vignetta, const QVariantList &segni) {
        m_segni[vignetta] = segni;
        emit segniChanged();
    }

signals:
    void lineeChanged();
    void segniChanged();
    void larghezzaChanged();

private:
    QVariantMap m_linee, m_segni;
    double m_larghezza = 700;
};
