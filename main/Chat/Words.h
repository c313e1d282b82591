#pragma once
// A closed vocabulary (who wrote a message, its type, the chat server's error codes) matched against
// strings of parsed JSON where they lie: comparing a parsed value with each word costs less than making
// a string of it, and a known word's string is the table's own, shared by every record that keeps it.
#include <QCborValue>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class Words {
public:
    // Literal strings: copies of them share without counting references.
    Words(std::initializer_list<QString> words) {
        for (const QString &w : words)
            add(w);
    }
    template <typename Range> explicit Words(const Range &words) {
        for (const auto &w : words)
            add(QString(w));
    }

    // The position of the word `v` holds, or -1 for any other value.
    qsizetype indexOf(const QCborValue &v) const {
        for (size_t i = 0; i < m_words.size(); ++i)
            if (v == m_words[i].first) return qsizetype(i);
        return -1;
    }
    // The text of `string`, a string value: the table's own for a known word.
    QString of(const QCborValue &string) const {
        const qsizetype i = indexOf(string);
        return i < 0 ? string.toString() : m_words[size_t(i)].second;
    }

private:
    void add(const QString &w) { m_words.emplace_back(QCborValue(w), w); }
    std::vector<std::pair<QCborValue, QString>> m_words;
};
