#pragma once
// A closed vocabulary (the kinds of stream events, who wrote a message, its type, the chat server's error
// codes) matched against strings of parsed JSON where they lie: comparing a parsed value with a word
// costs less than making a string of it, and a known word's string is the table's own, shared by every
// record that keeps it.
#include <QCborValue>
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <vector>

class Words {
public:
    // Literal strings: copies of them share without counting references.
    Words(std::initializer_list<QString> words) : Words(std::vector<QString>(words)) {}
    template <typename Range> explicit Words(const Range &words) {
        for (const auto &w : words)
            m_sorted.push_back({QCborValue(QString(w)), QString(w), qsizetype(m_sorted.size())});
        std::sort(m_sorted.begin(), m_sorted.end(),
                  [](const Entry &a, const Entry &b) { return a.cbor.compare(b.cbor) < 0; });
        Q_ASSERT(std::adjacent_find(m_sorted.begin(), m_sorted.end(), [](const Entry &a, const Entry &b) {
                     return a.cbor == b.cbor;
                 }) == m_sorted.end()); // each word once
    }

    // The position of the word `v` holds, in the order the words were given, or -1 for any other value.
    qsizetype indexOf(const QCborValue &v) const {
        const Entry *e = find(v);
        return e ? e->position : -1;
    }
    // The text of `string`, a string value: the table's own for a known word.
    QString of(const QCborValue &string) const {
        const Entry *e = find(string);
        return e ? e->text : string.toString();
    }

private:
    struct Entry {
        QCborValue cbor;
        QString text;
        qsizetype position;
    };

    // A binary search in CBOR's own order that stops at the word: a few comparisons, whichever it is.
    const Entry *find(const QCborValue &v) const {
        size_t low = 0, high = m_sorted.size();
        while (low < high) {
            const size_t middle = (low + high) / 2;
            const int c = m_sorted[middle].cbor.compare(v);
            if (c == 0) return &m_sorted[middle];
            if (c < 0)
                low = middle + 1;
            else
                high = middle;
        }
        return nullptr;
    }

    std::vector<Entry> m_sorted; // by their CBOR values
};
