#include "Chat/StreamLines.h"

void StreamLines::append(QByteArray bytes) {
    // Lines already handed out are dropped before the buffer grows, so it holds one unfinished line.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_scanned -= m_start;
        m_start = 0;
    }
    if (m_buffer.isEmpty())
        m_buffer = std::move(bytes);
    else
        m_buffer.append(bytes);
}

std::optional<QByteArray> StreamLines::next() {
    if (m_skipLF && m_scanned < m_buffer.size()) {
        m_skipLF = false;
        if (m_buffer.at(m_scanned) == '\n') m_start = m_scanned = m_scanned + 1;
    }
    const char *data = m_buffer.constData();
    for (qsizetype i = m_scanned; i < m_buffer.size(); ++i) {
        if (data[i] != '\n' && data[i] != '\r') continue;
        QByteArray line = m_buffer.sliced(m_start, i - m_start);
        m_skipLF = data[i] == '\r';
        m_start = m_scanned = i + 1;
        return line;
    }
    m_scanned = m_buffer.size();
    return std::nullopt;
}
