#pragma once
// The study tab's workspace column: which screen shows, the bar and what it holds, the welcome box's
// question and a dropped file name. Every answer comes from the notebook's fields; the column keeps
// nothing of its own.
#include "Aulario/Quaderno.h"
#include "Core/Singleton.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

class Colonna : public QObject, public Singleton<Colonna> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // "lezione", "libreria", "base", "appunti", "codice" or "benvenuto" (any other screen name).
    Q_PROPERTY(QString schermo READ schermo NOTIFY changed)
    Q_PROPERTY(bool barra READ barra NOTIFY changed)
    // The code screen's Run button, or in its place the hint that only two languages run.
    Q_PROPERTY(bool esegui READ esegui NOTIFY changed)
    Q_PROPERTY(bool suggerimento READ suggerimento NOTIFY changed)
    // The lesson source's chip, its name, its detach button, and whether the notes lie beside the lesson.
    Q_PROPERTY(bool fonte READ fonte NOTIFY changed)
    Q_PROPERTY(QString nomeFonte READ nomeFonte NOTIFY changed)
    Q_PROPERTY(bool stacca READ stacca NOTIFY changed)
    Q_PROPERTY(bool accanto READ accanto NOTIFY changed)
    Q_PROPERTY(QString simboloFonte READ simboloFonte NOTIFY changed)
    Q_PROPERTY(bool elimina READ elimina NOTIFY changed)
    // The library page's address on the lesson server.
    Q_PROPERTY(QString libreria READ libreria CONSTANT)

public:
    explicit Colonna(Quaderno &q, QObject *parent = nullptr);

    // Whether a file of this name runs in the editor page; App hands over the code screen's rule.
    std::function<bool(const std::optional<QString> &)> eseguibile;

    QString schermo() const;
    bool barra() const;
    bool esegui() const;
    bool suggerimento() const;
    bool fonte() const;
    QString nomeFonte() const;
    bool stacca() const;
    bool accanto() const;
    bool elimina() const;
    QString simboloFonte() const;
    QString libreria() const;

    // The source's name as the chip shows it: the last non-empty piece of the path, without
    // ".lezione.json".
    static QString nomeBreve(const QString &nome);

    // The welcome box's question: a lesson on it, or a fresh one when it is blank.
    Q_INVOKABLE void chiedi(const QString &domanda);
    // The "Lesson" starter: a fresh lesson with no question.
    Q_INVOKABLE void nuovaLezione();
    Q_INVOKABLE void nuovo(const QString &tipo);
    Q_INVOKABLE void eliminaAperto();
    Q_INVOKABLE void staccaFonte();
    // A drop of texts onto the column: only the first counts, and only when it names a listed file
    // exactly and the source offers a copy (`offerte`, Qt::DropActions: a source told the text moved
    // deletes it). Whether the drop was taken.
    Q_INVOKABLE bool rilascia(const QStringList &testi, int offerte = Qt::CopyAction);

signals:
    void changed();
    // A listed file dropped onto the column, to attach as the lesson source (App connects it).
    void allega(const QString &nome);

private:
    friend Singleton<Colonna>;
    static Colonna *make() { return new Colonna(Quaderno::shared()); }

    Quaderno &m_q;
};
