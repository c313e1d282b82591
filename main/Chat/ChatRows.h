#pragma once
// The thread of the open conversation as a list model: rows keyed by their identity, changed one at a
// time with fine-grained signals so that views keep their scroll position.
#include "Chat/Records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class ChatRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The thread belongs to the chat session")

public:
    explicit ChatRows(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    // No view draws these rows themselves (the chat window's thread model reads them through rows()):
    // the model serves for its change signals and has no roles.
    QVariant data(const QModelIndex &, int) const override { return {}; }

    const QList<Row> &rows() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }
    const Row &at(qsizetype i) const { return m_rows.at(i); }

    // Room for n rows in all, so that a long conversation coming in slices is not moved as it grows.
    void reserve(qsizetype n) { m_rows.reserve(n); }
    void append(Row row);
    // Inserts rows at position i in one change (a slice of an opening conversation).
    void insert(qsizetype i, QList<Row> rows);
    void replace(qsizetype i, Row row);
    void removeAt(qsizetype i);
    // Replaces the whole thread (opening a conversation).
    void assign(QList<Row> rows);

    // The at of the last message that is not a local echo, or 0 when there is none.
    qint64 lastConfirmedAt() const;
    // Position of the first local echo whose voice-ness matches, or -1.
    qsizetype firstEcho(bool voice) const;
    // Position of the row with this id, or -1.
    qsizetype indexOf(const QString &id) const;

signals:
    void changed(); // any change of the rows

private:
    void countEcho(const Row &row, int delta);

    QList<Row> m_rows;
    qsizetype m_echoes = 0; // local echoes in the thread: arrivals skip the search while there are none
};
