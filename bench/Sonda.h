#pragma once
// The longest block of the GUI thread: the longest gap between two ticks of a 1 ms timer, less the
// interval, in wall time and in the thread's own CPU time (the same block without the time other
// programs took the CPU, which on a busy machine can be most of it). Watching runs between avvia() and
// ferma(), as often as wanted; the longest gap is over all of them.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>

class Sonda {
public:
    Sonda() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed(), cpu = threadCpuNs();
            m_longest = std::max(m_longest, now - m_last);
            m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
            m_last = now;
            m_lastCpu = cpu;
        });
    }
    void avvia() {
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    void ferma() { m_timer.stop(); }
    double longestMs() const { return std::max<qint64>(0, m_longest - 1000000) / 1e6; }
    double longestCpuMs() const { return m_longestCpu / 1e6; }

    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1000000000LL + now.tv_nsec;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestCpu = 0;
};
