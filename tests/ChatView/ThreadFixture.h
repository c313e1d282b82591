#pragma once
// Reading the thread model by role name, and message times on chosen local days.
#include "ChatView/ThreadModel.h"

#include <QDateTime>
#include <QMetaEnum>
#include <QStringList>
#include <QVariant>

namespace ThreadFixture {

inline QVariant value(const ThreadModel &model, int row, const QByteArray &role) {
    return model.data(model.index(row), model.roleNames().key(role));
}

// An entry's kind as a word: "day", "bubble", ...
inline QString kind(const ThreadModel &model, int row) {
    const char *key = QMetaEnum::fromType<ThreadModel::Kind>().valueToKey(value(model, row, "kind").toInt());
    return QString::fromLatin1(key ? key : "?").toLower();
}

// The kinds of the entries from `from` on, joined by spaces.
inline QString kinds(const ThreadModel &model, int from = 0) {
    QStringList out;
    for (int i = from; i < model.rowCount(); ++i)
        out << kind(model, i);
    return out.join(u' ');
}

// The first entry of a kind at or after `from`, or -1.
inline int find(const ThreadModel &model, const QString &kind, int from = 0) {
    for (int i = from; i < model.rowCount(); ++i)
        if (ThreadFixture::kind(model, i) == kind) return i;
    return -1;
}

// Milliseconds since 1970 of a local time, `daysAgo` days before today.
inline qint64 at(int daysAgo, int hour, int minute = 0) {
    return QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(hour, minute)).toMSecsSinceEpoch();
}

} // namespace ThreadFixture
