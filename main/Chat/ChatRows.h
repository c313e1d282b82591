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
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        KindRole,   // "item" or "notice"
        TextRole,   // the message text or the notice text
        FromRole,   // "me", "ai" (items only)
        TypeRole,   // ev.type (items only)
        LocalRole,  // a local echo still being sent
        AtRole,     // the message time (items only)
        NumberRole, // the notice number (notices only)
    };
    Q_ENUM(Role)

    explicit ChatRows(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }
    const Row &at(qsizetype i) const { return m_rows.at(i); }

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
