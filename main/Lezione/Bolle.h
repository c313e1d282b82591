#pragma once
// The lesson's conversation: `Battuta` is one line (its identity a fresh UUID, so two equal lines are two
// lines), `Bolle` the lines as a list model that inserts appended lines row by row.
#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

struct Battuta {
    QUuid id;
    QString chi; // "v" the assistant, "u" the student, "sistema" a notice
    QString testo;

    Battuta(QString chi, QString testo)
        : id(QUuid::createUuid()), chi(std::move(chi)), testo(std::move(testo)) {}
};

class Bolle : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the lesson's conversation belongs to the lesson")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // `studente`: the student's own line (right, blue); `avviso`: a notice (red text); `riuscita`: a notice
    // that reports a success (the lesson saved), which does not look like a failure.
    enum Ruolo { Id = Qt::UserRole + 1, Chi, Testo, Studente, Avviso, Riuscita };
    Q_ENUM(Ruolo)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Battuta> &righe() const { return m_righe; }
    void aggiungi(const QList<Battuta> &nuove); // one insert
    void sostituisci(QList<Battuta> righe);     // one reset

signals:
    void countChanged();

private:
    QList<Battuta> m_righe;
};
