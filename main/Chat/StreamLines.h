#pragma once
// Cuts a byte stream into lines ending at LF, CR or CR LF, however the stream is split into pieces. Each
// byte is looked at once: a long line arriving in many pieces costs what it costs in one piece.
#include <QByteArray>

#include <optional>

class StreamLines {
public:
    void append(QByteArray bytes);
    // The next complete line without its end, or nothing until more bytes come.
    std::optional<QByteArray> next();
    // What is left after the last line end: the unterminated last line when the stream has ended.
    QByteArray rest() const { return m_buffer.sliced(m_start); }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0;   // where the current line begins
    qsizetype m_scanned = 0; // the bytes before this hold no line end of the current line
    bool m_skipLF = false;   // the last line ended in CR: a LF right after it belongs to that end
};
