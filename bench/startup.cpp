// Start-up and memory of `lumetto` beside a minimal Qt Quick window with one web view
// (bench_baseline_window). Run under X: scripts/with_session.sh x11 build/bench/bench_startup [ROUNDS]
// (as root with QTWEBENGINE_DISABLE_SANDBOX=1).
//
// - First frame: from starting the process to the first frame one of its windows swapped, as the frame
//   probe logs it (the render loop's own log lines include frames that draw nothing). The main window
//   makes its content before it shows, so that frame already holds the sidebar, the thread and the
//   composer.
// - Cold: a fresh home, so no QML, shader or font cache and no web profile; warm: the home of an earlier
//   run of the same program. Each round runs both programs cold, then warm twice, taking turns and
//   alternating who goes first, so that the machine's drifting load reaches both alike.
// - Memory: PSS and its anonymous part summed over the process tree, read on warm runs once the program
//   has settled (the median of three readings a second apart). File-backed pages are shared with every
//   other process mapping the same libraries, so the anonymous part is the steadier figure.
// The ratios lumetto / baseline come last.
#include "Launch.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <map>

namespace {

constexpr int settleSeconds = 8;
constexpr int warmRuns = 2;

struct Figures {
    std::vector<double> cold, warm, pss, anonPss;
};

// One run: the first frame, and when asked the memory after settling.
bool run(const char *name, const QString &program, const QString &home, const QString &server, bool cold,
         Figures &out) {
    Launch launch(program, home, server);
    const double first = launch.waitFirstFrame(60000);
    if (first == 0) {
        std::fprintf(stderr, "%s: no frame\n%s\n", name, launch.errorOutput().constData());
        return false;
    }
    (cold ? out.cold : out.warm).push_back(first);
    std::printf("%-8s %s first frame %7.1f ms", name, cold ? "cold" : "warm", first);
    if (!cold) {
        QThread::sleep(settleSeconds);
        std::vector<double> pss, anon;
        for (int i = 0; i < 3; ++i) {
            if (i) QThread::sleep(1);
            const Launch::Memory m = launch.memory();
            pss.push_back(m.pssMb);
            anon.push_back(m.anonPssMb);
        }
        out.pss.push_back(median(pss));
        out.anonPss.push_back(median(anon));
        std::printf("   PSS %6.1f MB, anonymous %6.1f MB", out.pss.back(), out.anonPss.back());
    }
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

void row(const char *what, const std::vector<double> &v, const char *unit) {
    std::printf("  %-24s min %7.1f %s  median %7.1f %s  (%zu runs)\n", what, minimum(v), unit, median(v),
                unit, v.size());
}

void ratio(const char *what, double app, double base, double goal) {
    const double r = base > 0 ? app / base : 0;
    if (goal > 0)
        std::printf("  %-30s %5.2f   [goal <= %.1f: %s]\n", what, r, goal, r <= goal ? "holds" : "FAILS");
    else
        std::printf("  %-30s %5.2f\n", what, r);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    Standin standin;
    if (standin.base().isEmpty()) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 1;
    }
    const std::vector<Program> compared = programs();
    std::map<std::string, Figures> figures;

    for (int round = 0; round < rounds; ++round) {
        std::map<std::string, std::unique_ptr<QTemporaryDir>> homes; // fresh for this round's cold runs
        for (int pass = 0; pass <= warmRuns; ++pass)
            for (int k = 0; k < 2; ++k) {
                const auto &[name, path] = compared[size_t(round + k) % 2];
                auto &home = homes[name];
                if (!home) home = std::make_unique<QTemporaryDir>();
                if (!run(name, path, home->path(), standin.base(), pass == 0, figures[name])) return 1;
            }
    }

    for (const auto &[name, path] : compared) {
        const Figures &f = figures[name];
        std::printf("\n%s\n", name);
        row("first frame, cold", f.cold, "ms");
        row("first frame, warm", f.warm, "ms");
        row("PSS, settled", f.pss, "MB");
        row("anonymous PSS, settled", f.anonPss, "MB");
    }
    const Figures &l = figures["lumetto"], &b = figures["baseline"];
    std::printf("\nlumetto / baseline (the machine's other load adds noise)\n");
    ratio("first frame, warm, min", minimum(l.warm), minimum(b.warm), 0);
    ratio("first frame, cold, min", minimum(l.cold), minimum(b.cold), 0);
    ratio("first frame, warm, median", median(l.warm), median(b.warm), 1.5);
    ratio("first frame, cold, median", median(l.cold), median(b.cold), 2);
    ratio("PSS, median", median(l.pss), median(b.pss), 0);
    ratio("anonymous PSS, median", median(l.anonPss), median(b.anonPss), 1.3);
    return 0;
}
