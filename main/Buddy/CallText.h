#pragma once
// The text of a call of the mascot page, written by hand instead of through QJsonDocument and QString
// concatenation: every stream event the page hears becomes one such call, and going through the JSON
// document cost more than the rest of the delivery. A call is written straight into the buffer of the
// QString it becomes, string arguments are copied in runs of plain characters found eight at a time
// (SSE2), and values are written as QJsonDocument writes them compactly.
// Benchmark: bench/bench_stream. Goal: applying an event, with the mascot page told, costs at most 2x
// parsing its line, for every kind of event.
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <charconv>

// A text written straight into the buffer of the QString it becomes: one allocation when the first guess
// of its length holds (a guess that is short grows the buffer), no copy at the end.
class CallBuffer {
public:
    explicit CallBuffer(qsizetype room) { grow(room); }
    CallBuffer &operator+=(char16_t c) {
        room(1);
        *m_at++ = c;
        return *this;
    }
    CallBuffer &operator+=(QStringView s) {
        room(s.size());
        std::copy_n(s.utf16(), s.size(), m_at);
        m_at += s.size();
        return *this;
    }
    CallBuffer &operator+=(QLatin1String s) {
        room(s.size());
        for (const char c : s)
            *m_at++ = char16_t(uchar(c));
        return *this;
    }
    QString take() {
        m_text.truncate(m_at - begin());
        return std::move(m_text);
    }

private:
    char16_t *begin() { return reinterpret_cast<char16_t *>(m_text.data()); }
    void room(qsizetype n) {
        if (m_end - m_at < n) grow(n);
    }
    void grow(qsizetype n) {
        const qsizetype used = m_text.isNull() ? 0 : m_at - begin();
        m_text.resize(std::max(used + n, 2 * m_text.size()));
        m_at = begin() + used;
        m_end = begin() + m_text.size();
    }
    QString m_text;
    char16_t *m_at = nullptr;
    char16_t *m_end = nullptr;
};

// A JSON string literal, which is also a JavaScript one.
void appendJsonString(CallBuffer &out, QStringView text);
// The JSON text of a value, as QJsonDocument writes it compactly.
void appendJson(CallBuffer &out, const QJsonValue &value);

// The whole text of a call of the page, window.lb && lb.name(argument, …), built in one buffer.
class CallText {
public:
    // `room`: what the arguments are expected to take beyond a few short words.
    explicit CallText(QLatin1String name, qsizetype room = 0)
        : m_out(prefix.size() + name.size() + 40 + room) {
        m_out += prefix;
        m_out += name;
        m_out += u'(';
    }
    CallText &text(QStringView s) {
        return next([&] { appendJsonString(m_out, s); });
    }
    CallText &json(const QJsonValue &v) {
        return next([&] { appendJson(m_out, v); });
    }
    CallText &raw(QStringView s) {
        return next([&] { m_out += s; });
    }
    CallText &number(qint64 n) {
        return next([&] {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
            m_out += QLatin1String(digits, end);
        });
    }
    QString done() {
        m_out += u')';
        return m_out.take();
    }

private:
    template <typename F> CallText &next(F append) {
        if (m_args++) m_out += QLatin1String(", ");
        append();
        return *this;
    }
    static constexpr QStringView prefix = u"window.lb && lb.";
    CallBuffer m_out;
    int m_args = 0;
};
