/*
 * Changes the thread's rows while keeping a running count of the local echoes among them. Every
 * path that alters m_rows also adjusts m_echoes, then emits changed() once the views have been
 * told. The backward search for an echo stops on that count, so a miscount would hide echoes or
 * lengthen the walk.
 */
#include "Chat/ChatRows.h"

ChatRows::ChatRows(QObject *parent) : QAbstractListModel(parent) {}

int ChatRows::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

void ChatRows::countEcho(const Row &row, int delta) {
    if (const Item *i = row.asItem(); i && i->isLocal()) m_echoes += delta;
}

void ChatRows::append(Row row) {
    const int n = int(m_rows.size());
    beginInsertRows({}, n, n);
    countEcho(row, +1);
    m_rows.append(std::move(row));
    endInsertRows();
    emit changed();
}

void ChatRows::insert(qsizetype i, QList<Row> rows) {
    if (rows.isEmpty()) return;
    beginInsertRows({}, int(i), int(i + rows.size() - 1));
    // Counted before the moves below, which take the rows' contents away.
    for (const Row &r : rows)
        countEcho(r, +1);
    if (i == m_rows.size()) {
        m_rows.append(std::move(rows));
    } else {
        // Opens the gap with blank rows, shifting the tail once: three rows at i = 2 fill
        // positions 2 to 4.
        m_rows.insert(i, rows.size(), Row{});
        std::move(rows.begin(), rows.end(), m_rows.begin() + i);
    }
    endInsertRows();
    emit changed();
}

void ChatRows::replace(qsizetype i, Row row) {
    // The old row is counted out before it is overwritten; a confirmed message replacing an echo
    // lowers m_echoes by one.
    countEcho(m_rows.at(i), -1);
    countEcho(row, +1);
    m_rows[i] = std::move(row);
    const QModelIndex idx = index(int(i));
    emit dataChanged(idx, idx);
    emit changed();
}

void ChatRows::removeAt(qsizetype i) {
    beginRemoveRows({}, int(i), int(i));
    countEcho(m_rows.at(i), -1);
    m_rows.removeAt(i);
    endRemoveRows();
    emit changed();
}

void ChatRows::assign(QList<Row> rows) {
    if (rows.isEmpty() && m_rows.isEmpty()) return;
    beginResetModel();
    m_rows = std::move(rows);
    m_echoes = 0;
    for (const Row &r : m_rows)
        countEcho(r, +1);
    endResetModel();
    emit changed();
}

qint64 ChatRows::lastConfirmedAt() const {
    // Echoes only ever sit near the end, so this walks a few rows at most.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        if (const Item *item = m_rows.at(i).asItem(); item && !item->isLocal()) return item->at;
    return 0;
}

qsizetype ChatRows::firstEcho(bool voice) const {
    // Walk back from the end until every echo has been seen: echoes sit near the end of the thread, so
    // this does not grow with its length.
    qsizetype found = -1, seen = 0;
    for (qsizetype i = m_rows.size() - 1; i >= 0 && seen < m_echoes; --i) {
        const Item *item = m_rows.at(i).asItem();
        if (!item || !item->isLocal()) continue;
        ++seen;
        // Later matches are overwritten by earlier ones: with text echoes at 7 and 9, found goes
        // from 9 to 7.
        if ((item->ev.type == u"voice") == voice) found = i;
    }
    return found;
}

qsizetype ChatRows::indexOf(const QString &id) const {
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        if (m_rows.at(i).id() == id) return i;
    return -1;
}
