/*
 * Runs pulseaudio as a child process, loops a generated tone into it with pacat, and records with
 * parec until bytes come out. Each child gets its environment from ambiente(), which points it at
 * the temporary folder. start() depends on its order: the server answers, the defaults are set,
 * the tone file is written, the feeder runs, audio is heard, and only then does this process get
 * its PULSE_SERVER.
 */
#include "MicrofonoFinto.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

constexpr int RATE = 44100;

// Ten seconds of a 440 Hz tone at half scale, mono 16-bit little-endian; the feeder plays it in a loop.
QByteArray tono() {
    // 44100 samples x 10 s x 2 bytes is 882000 bytes, which the loop fills completely. Ten seconds
    // hold exactly 4400 cycles of 440 Hz, so the end of the tone meets its start without a jump.
    QByteArray out(RATE * 10 * 2, Qt::Uninitialized);
    for (int i = 0; i < RATE * 10; ++i) {
        const auto v = qint16(std::lround(16384 * std::sin(2 * std::numbers::pi * 440 * i / RATE)));
        qToLittleEndian(v, out.data() + 2 * i);
    }
    return out;
}

} // namespace

QProcessEnvironment MicrofonoFinto::ambiente() const {
    // Starting from the inherited environment keeps PATH, so the programs are still found by name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("pulse")));
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("PULSE_SERVER"),
               QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("pulse/native")));
    return env;
}

bool MicrofonoFinto::comando(const QString &program, const QStringList &args, QByteArray *out) {
    QProcess p;
    p.setProcessEnvironment(ambiente());
    p.start(program, args);
    // A program still running after 10 seconds is killed, which counts as a crash exit and so
    // gives false.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool MicrofonoFinto::start() {
    if (!m_dir.isValid()) return errore = QStringLiteral("no temporary folder"), false;
    m_server.setProcessEnvironment(ambiente());
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("pulse.log")));
    // "-n" skips the default start-up script. The modules load in the order given, so mic_feed has
    // to come before the source that remaps its monitor.
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                    QStringLiteral("module-native-protocol-unix auth-anonymous=1"), QStringLiteral("-L"),
                    QStringLiteral("module-null-sink sink_name=virt_speaker"), QStringLiteral("-L"),
                    QStringLiteral("module-null-sink sink_name=mic_feed"), QStringLiteral("-L"),
                    QStringLiteral("module-remap-source master=mic_feed.monitor source_name=virt_mic")});
    if (!m_server.waitForStarted(10000)) return errore = QStringLiteral("pulseaudio did not start"), false;

    const QDeadlineTimer limit(30000);
    while (!comando(QStringLiteral("pactl"), {QStringLiteral("info")})) {
        // A server that has already exited ends the wait at once instead of using up the 30
        // seconds. The same limit also covers the wait for audio below.
        if (limit.hasExpired() || m_server.state() != QProcess::Running)
            return errore = QStringLiteral("pulseaudio did not answer"), false;
        QThread::msleep(50);
    }
    if (!comando(QStringLiteral("pactl"),
                 {QStringLiteral("set-default-source"), QStringLiteral("virt_mic")}) ||
        !comando(QStringLiteral("pactl"),
                 {QStringLiteral("set-default-sink"), QStringLiteral("virt_speaker")}))
        return errore = QStringLiteral("pactl could not set the defaults"), false;

    const QString tone = m_dir.filePath(QStringLiteral("tone.raw"));
    QFile f(tone);
    if (!f.open(QIODevice::WriteOnly) || f.write(tono()) <= 0)
        return errore = QStringLiteral("no tone file"), false;
    // Closing writes out the buffered samples before pacat opens the file.
    f.close();
    // The tone runs for the whole test: each time the file ends it starts again.
    m_feeder.setProcessEnvironment(ambiente());
    m_feeder.setProgram(QStringLiteral("pacat"));
    m_feeder.setArguments({QStringLiteral("--playback"), QStringLiteral("--raw"),
                           QStringLiteral("--device=mic_feed"), QStringLiteral("--format=s16le"),
                           QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                           QStringLiteral("--latency-msec=20"), tone});
    QObject::connect(&m_feeder, &QProcess::finished, &m_feeder, [this](int, QProcess::ExitStatus status) {
        // The exit code is not looked at, only that pacat was not killed.
        if (status == QProcess::NormalExit) m_feeder.start();
    });
    m_feeder.start();

    // The source is silent for a moment after the server starts: wait until it delivers audio.
    while (true) {
        QByteArray got;
        comando(QStringLiteral("timeout"),
                {QStringLiteral("0.5"), QStringLiteral("parec"), QStringLiteral("--raw"),
                 QStringLiteral("--device=virt_mic"), QStringLiteral("--latency-msec=20")},
                &got);
        // `timeout` cuts parec off and then reports failure itself, so the result of comando()
        // says nothing here; the bytes received decide.
        if (got.size() > 0) break;
        if (limit.hasExpired()) return errore = QStringLiteral("the source gave no audio"), false;
    }
    qputenv("PULSE_SERVER", ambiente().value(QStringLiteral("PULSE_SERVER")).toLocal8Bit());
    return true;
}

MicrofonoFinto::~MicrofonoFinto() {
    // Must come before terminate(): a pacat that exits normally on the signal would otherwise be
    // started again by the handler.
    QObject::disconnect(&m_feeder, nullptr, nullptr, nullptr);
    for (QProcess *p : {&m_feeder, &m_server}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished();
        }
    }
}
