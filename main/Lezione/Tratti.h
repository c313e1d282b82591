#pragma once
// The lesson's drawing sheet, the board's `mano`: the student's freehand lines and the tutor's marks per
// sheet (by its board key), the active sheet that holds the unsent lines, and the width the board last
// measured for a panel, at which a drawing is rendered for sending. The lesson owns it, sends its new
// lines and hands back the marks that come with the answer.
#include "board/Vignetta.h"

#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>
#include <vector>

class Tratti : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the drawing sheet belongs to the lesson")

    // Lines and marks per sheet key, the measured width, `traccia`: what the board draws on.
    Q_PROPERTY(QVariantMap linee READ lineeMappa NOTIFY lineeChanged)
    Q_PROPERTY(QVariantMap segni READ segniMappa NOTIFY segniChanged)
    Q_PROPERTY(QString attivo READ attivoTesto NOTIFY attivoChanged)
    Q_PROPERTY(double larghezza READ larghezza WRITE setLarghezza NOTIFY larghezzaChanged)
    // The active sheet has lines not sent yet: the drawing bar shows.
    Q_PROPERTY(bool nuovi READ nuovi NOTIFY nuoviChanged)

public:
    using QObject::QObject;

    // The lines of a sheet, oldest first.
    std::vector<Linea> linee(const QString &chiave) const;
    QVariantMap lineeMappa() const;
    const std::map<QString, QJsonArray> &segni() const { return m_segni; }
    QVariantMap segniMappa() const;
    const std::optional<QString> &attivo() const { return m_attivo; }
    QString attivoTesto() const { return m_attivo.value_or(QString()); }
    double larghezza() const { return m_larghezza; }
    void setLarghezza(double w);
    bool nuovi() const;

    Q_INVOKABLE void traccia(const QString &chiave, const QVariantList &punti);
    Q_INVOKABLE void annulla();
    Q_INVOKABLE void cancella();

    // --- for the lesson
    // The lines of a sheet that were not seen yet, and their serials, which tell them apart from lines
    // drawn while they are out.
    struct Invio {
        std::vector<Linea> linee;
        QSet<quint64> serie;
    };
    Invio daMandare(const QString &chiave) const;
    // The lines of these serials were in a drawing the lesson server answered.
    void viste(const QString &chiave, const QSet<quint64> &serie);
    void setSegni(const QString &chiave, QJsonArray segni);
    void setAttivo(std::optional<QString> v);
    // No lines and no marks (a new lesson; the active sheet is the lesson's to clear).
    void svuota();

signals:
    void lineeChanged();
    void segniChanged();
    void attivoChanged();
    void larghezzaChanged();
    void nuoviChanged();

private:
    // A freehand line with the serial that tells lines apart while a drawing is out.
    struct Tracciato {
        Linea linea;
        quint64 n = 0;
    };

    // Writes: an equal active sheet or width notifies nobody; lines and marks always notify.
    void setLinee(std::map<QString, std::vector<Tracciato>> v);
    void setSegni(std::map<QString, QJsonArray> v);
    void nuoviForse(bool prima);

    std::map<QString, std::vector<Tracciato>> m_linee;
    quint64 m_prossimoTracciato = 1;
    std::map<QString, QJsonArray> m_segni;
    std::optional<QString> m_attivo;
    double m_larghezza = 700;
};
