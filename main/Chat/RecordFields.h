#pragma once
// The fields of one object of parsed JSON, looked up one key at a time in its CBOR view, which scans the
// few keys of a record and gives each value without converting it to JSON's type. It counts the keys
// found: once every key of the object has been read, the fields still to come are absent without a
// look-up. A message from the stream has three or four keys and its record ten fields, and a key that is
// missing costs as much to look up as one that is there.
// Tuned for bench/bench_stream (applying an event costs at most 2x parsing its line).
#include <QCborMap>
#include <QCborValue>
#include <QLatin1String>

class RecordFields {
public:
    explicit RecordFields(QCborMap m) : m_m(std::move(m)), m_unread(m_m.size()) {}
    QCborValue operator[](const char *key) {
        if (m_unread == 0) return QCborValue(QCborValue::Undefined);
        QCborValue v = m_m.value(QLatin1String(key));
        if (!v.isUndefined()) --m_unread;
        return v;
    }

private:
    const QCborMap m_m;
    qsizetype m_unread; // keys of the object not looked up yet (parsed JSON holds each key once)
};
