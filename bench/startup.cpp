// Start-up of `lumetto` to its first frame, and its memory (PSS summed over the process tree), side by
// side with a minimal Qt Quick window that shows one web view. Run under X (scripts/with_session.sh x11);
// the ratio lumetto / baseline is printed at the end.
//
// The first frame is the first "frame rendered" line that Qt's scene graph logs under
// qt.scenegraph.time.renderloop, so neither program needs a hook of its own.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <map>

namespace {

struct Measure {
    double firstFrameMs = 0;
    double pssMb = 0;
};

std::map<std::string, std::vector<Measure>> results;

// Pids of the process and all its descendants.
QList<qint64> tree(qint64 root) {
    QMultiMap<qint64, qint64> children;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok) continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) children.insert(fields.at(1).toLongLong(), pid);
    }
    QList<qint64> out{root};
    for (qsizetype i = 0; i < out.size(); ++i)
        out += children.values(out.at(i));
    return out;
}

double pssMb(qint64 root) {
    double kb = 0;
    for (qint64 pid : tree(root)) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:")) kb += line.mid(4).trimmed().split(' ').first().toDouble();
    }
    return kb / 1024;
}

Measure run(const QString &program, const QStringList &arguments, const QTemporaryDir &home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop=true");
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("LUMETTO_SERVER", "http://127.0.0.1:9"); // nothing listens: the chat shows it is offline
    env.insert("LUMETTO_LAB", "http://127.0.0.1:9");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    Measure m;
    QByteArray log;
    while (m.firstFrameMs == 0 && process.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
        process.waitForReadyRead(50);
        log += process.readAllStandardError();
        if (log.contains("frame rendered")) m.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
    }
    QThread::msleep(2000); // settled: the web view's processes are up, the first requests done
    m.pssMb = pssMb(process.processId());
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(5000);
    return m;
}

void startup(benchmark::State &state, const char *name, QString program) {
    QTemporaryDir home;
    QDir().mkpath(home.filePath("config/Lumetto"));
    QFile conf(home.filePath("config/Lumetto/Lumetto.conf"));
    if (conf.open(QIODevice::WriteOnly)) conf.write("[General]\nbenvenuto-visto=true\n"); // no onboarding
    conf.close();
    for (auto _ : state) {
        const Measure m = run(program, {}, home);
        if (m.firstFrameMs == 0) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(m.firstFrameMs / 1000);
        state.counters["pss_mb"] = m.pssMb;
        results[name].push_back(m);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("startup/lumetto", startup, "lumetto", QStringLiteral(LUMETTO_BIN))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("startup/baseline_webview", startup, "baseline",
                                 QStringLiteral(BASELINE_BIN))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto medians = [](const std::vector<Measure> &v) {
        std::vector<double> frame, pss;
        for (const Measure &m : v)
            frame.push_back(m.firstFrameMs), pss.push_back(m.pssMb);
        return std::pair(median(frame), median(pss));
    };
    if (results.count("lumetto") && results.count("baseline")) {
        const auto [lf, lp] = medians(results["lumetto"]);
        const auto [bf, bp] = medians(results["baseline"]);
        std::printf("\nmedian first frame: lumetto %.0f ms, baseline %.0f ms, ratio %.2f\n", lf, bf, lf / bf);
        std::printf("median PSS (process tree): lumetto %.1f MB, baseline %.1f MB, ratio %.2f\n", lp, bp,
                    lp / bp);
    }
    return 0;
}
