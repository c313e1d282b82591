// What an idle main window costs: the CPU time of the app's whole process tree (the web engine's
// processes included) and the frames it draws per second, over windows of 10 seconds with the window
// shown and nothing happening (at its own size and filling a 1920x1080 screen), then with it minimised
// through the window manager when one runs; beside the same figures for a minimal Qt Quick window with
// one web view (bench_baseline_window), and for the app with its full-screen onboarding open on its
// first page. The runs take turns, so machine load drifts into all of them alike. Run under X:
// scripts/with_session.sh x11 build/bench/bench_idle [ROUNDS] [SECONDS] [onboarding]
// ("onboarding" measures the onboarding alone, for working on it)
// (as root with QTWEBENGINE_DISABLE_SANDBOX=1). Figures are percent of one core; the goals come last.
#include "Launch.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The page loaded, the chat opened, start-up work done, and the text cursor still: the focused field's
// cursor blinks for 10 s after the last input or change of focus, which the start-up is, then rests.
constexpr int settleSeconds = 12;

struct Sample {
    double cpuPercent = 0;
    double fps = 0;
};

Sample measure(Launch &run, int seconds) {
    const double cpu0 = run.cpuSeconds();
    const qsizetype frames0 = run.frames();
    const qint64 t0 = monotonicNs();
    QThread::sleep(seconds);
    const double elapsed = double(monotonicNs() - t0) / 1e9;
    return {100 * (run.cpuSeconds() - cpu0) / elapsed, double(run.frames() - frames0) / elapsed};
}

struct Series {
    std::vector<double> shownCpu, shownFps, minimisedCpu, minimisedFps;
};

// The onboarding over the whole screen, animating without end: the app started as on a first launch.
bool onboarding(const Program &app, const QString &home, const QString &server, int seconds,
                std::vector<double> &cpu, std::vector<double> &fps) {
    Launch run(app.path, home, server, {}, true);
    if (run.waitFirstFrame(60000) == 0) {
        std::fprintf(stderr, "onboarding: no frame\n%s\n", run.errorOutput().constData());
        return false;
    }
    QThread::sleep(settleSeconds);
    const Sample open = measure(run, seconds);
    std::printf("        onboarding open: %6.1f %% CPU %5.1f frames/s\n", open.cpuPercent, open.fps);
    std::fflush(stdout);
    cpu.push_back(open.cpuPercent);
    fps.push_back(open.fps);
    return true;
}

void summary(const char *what, const std::vector<double> &v, const char *unit) {
    std::printf("  %-22s median %7.2f%s  min %7.2f  max %7.2f\n", what, median(v), unit, minimum(v),
                v.empty() ? 0 : *std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    const bool onboardingOnly = argc > 3 && std::string(argv[3]) == "onboarding";

    Standin standin;
    if (standin.base().isEmpty()) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 1;
    }
    const std::vector<Program> compared = programs();
    // The window at its own size, and filling a 1920x1080 screen (as big as the session's screen allows).
    const std::vector<std::pair<std::string, QStringList>> sizes{
        {"own size", {}}, {"1920x1080", {"-qwindowgeometry", "1920x1080+0+0"}}};
    std::map<std::string, QTemporaryDir> homes; // one per program, warm after its first run
    std::map<std::string, Series> series;       // by program and size
    QTemporaryDir onboardingHome;
    std::vector<double> onboardingCpu, onboardingFps;

    for (int round = 0; round < rounds; ++round) {
        for (const auto &[size, arguments] : sizes) {
            for (int k = 0; k < 2 && !onboardingOnly; ++k) {
                const auto &[name, path] = compared[size_t(round + k) % 2];
                Launch run(path, homes[name].path(), standin.base(), arguments);
                if (run.waitFirstFrame(60000) == 0) {
                    std::fprintf(stderr, "%s: no frame\n%s\n", name, run.errorOutput().constData());
                    return 1;
                }
                QThread::sleep(settleSeconds);
                const Sample shown = measure(run, seconds);
                if (!run.minimise()) std::fprintf(stderr, "%s: no window to minimise\n", name);
                QThread::sleep(2);
                const Sample minimised = measure(run, seconds);
                std::printf("round %d %-8s %-9s shown: %6.1f %% CPU %5.1f frames/s   minimised: %6.2f %% CPU "
                            "%5.1f frames/s\n",
                            round + 1, name, size.c_str(), shown.cpuPercent, shown.fps, minimised.cpuPercent,
                            minimised.fps);
                std::fflush(stdout);
                Series &s = series[std::string(name) + " " + size];
                s.shownCpu.push_back(shown.cpuPercent);
                s.shownFps.push_back(shown.fps);
                s.minimisedCpu.push_back(minimised.cpuPercent);
                s.minimisedFps.push_back(minimised.fps);
            }
        }
        if (!onboarding(compared[0], onboardingHome.path(), standin.base(), seconds, onboardingCpu,
                        onboardingFps))
            return 1;
    }

    for (const auto &[key, s] : series) {
        std::printf("\n%s (%d windows of %d s each)\n", key.c_str(), rounds, seconds);
        summary("shown, CPU", s.shownCpu, " %");
        summary("shown, frames/s", s.shownFps, "  ");
        summary("minimised, CPU", s.minimisedCpu, " %");
        summary("minimised, frames/s", s.minimisedFps, "  ");
    }
    std::printf("\nidle CPU, percent of one core (median; the machine's other load adds noise):\n");
    for (const auto &[size, arguments] : sizes) {
        if (onboardingOnly) break;
        const Series &l = series["lumetto " + size], &b = series["baseline " + size];
        const double shown = median(l.shownCpu), minimised = median(l.minimisedCpu);
        const double shownGoal = size == "1920x1080" ? 3 : 10;
        std::printf(
            "  %-9s shown:     lumetto %.2f %% at %.1f frames/s, baseline %.2f %%  [goal <= %.0f %%: %s]\n",
            size.c_str(), shown, median(l.shownFps), median(b.shownCpu), shownGoal,
            shown <= shownGoal ? "holds" : "FAILS");
        std::printf(
            "  %-9s minimised: lumetto %.2f %% at %.1f frames/s, baseline %.2f %%  [goal <= 1 %%: %s]\n",
            size.c_str(), minimised, median(l.minimisedFps), median(b.minimisedCpu),
            minimised <= 1 ? "holds" : "FAILS");
    }
    const double open = median(onboardingCpu);
    std::printf("  onboarding open (1st page, full screen): lumetto %.2f %% at %.1f frames/s"
                "  [goal <= 30 %%: %s]\n",
                open, median(onboardingFps), open <= 30 ? "holds" : "FAILS");
    return 0;
}
