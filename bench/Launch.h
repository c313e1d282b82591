#pragma once
// One measured run of a program for the process-level benchmarks: started with the frame probe
// (frame_probe.cpp) and a private home, it reports when its Qt Quick windows swapped frames, the CPU time
// and memory of its process tree, and it can minimise its windows the way a window manager does.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// The programs compared: the app (BENCH_LUMETTO may name another build of it) and the baseline window.
struct Program {
    const char *name;
    QString path;
};
std::vector<Program> programs();

// CLOCK_MONOTONIC in nanoseconds: the clock the frame probe writes.
qint64 monotonicNs();

double median(std::vector<double> values);
double minimum(const std::vector<double> &values);

// The project's stand-in chat server on a free port, with its data in a temporary folder.
class Standin {
public:
    Standin();
    ~Standin();
    // Its address ("http://127.0.0.1:PORT"), empty when it did not start.
    QString base() const { return m_base; }

private:
    QProcess m_process;
    QTemporaryDir m_data;
    QString m_base;
};

class Launch {
public:
    struct Memory {
        double pssMb = 0;     // proportional set size, summed over the process tree
        double anonPssMb = 0; // its anonymous part: what the program itself allocated
    };

    // Starts `program` with `arguments`, XDG folders under `home` (made when it does not exist yet),
    // `server` as the chat server, and the onboarding only when asked for.
    Launch(const QString &program, const QString &home, const QString &server,
           const QStringList &arguments = {}, bool onboarding = false);
    ~Launch();
    Launch(const Launch &) = delete;
    Launch &operator=(const Launch &) = delete;

    // Milliseconds from the start to the first swapped frame; 0 when none came within `timeoutMs` or the
    // program ended.
    double waitFirstFrame(int timeoutMs);
    // Frames swapped so far.
    qsizetype frames();
    // CPU time (user and system) of the whole process tree so far, in seconds.
    double cpuSeconds() const;
    Memory memory() const;
    // The end of what the program wrote to its standard error, for a run that went wrong.
    QByteArray errorOutput() const;

    // Minimises the program's top-level windows: through the window manager when one runs, else by
    // unmapping them and marking them iconic as one would.
    bool minimise();

private:
    QList<qint64> tree() const;

    QProcess m_process;
    QTemporaryDir m_logDir;
    QString m_log;
    qint64 m_startNs = 0;
    std::vector<qint64> m_swaps;
    qint64 m_logOffset = 0;
};
