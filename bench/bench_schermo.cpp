// One screen-helper step's local work under X: the picture of the primary screen without our own
// windows (XComposite), scaled and JPEG-encoded, and the AT-SPI walk of the fixture application with
// 100 buttons; next to the same picture taken plainly with QScreen::grabWindow. Prints p50/p95 in ms.
// Run: scripts/with_session.sh x11 build/bench/bench_schermo
#include "Platform/Desktop.h"
#include "Schermo/Schermo.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int rounds = 40;

struct Times {
    std::vector<double> ms;
    // Sorts the samples in place, then picks by rank without interpolating: with 40 samples, q 0.5
    // takes index 20 and q 0.95 index 38. The min keeps q = 1 on the last sample. There must be at
    // least one sample, or ms.at throws.
    double at(double q) {
        std::sort(ms.begin(), ms.end());
        return ms.at(std::min(ms.size() - 1, size_t(q * ms.size())));
    }
};

// Each round has its own clock, read before the sample is stored, so growing the vector is not
// counted. Dividing nanoseconds by 1e6 keeps fractions of a millisecond.
Times measure(const std::function<void()> &work) {
    Times t;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        t.ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    return t;
}

// Turns the asynchronous read into a blocking call, running the event loop while the future is
// pending. A read that yields no value becomes an empty list, so it counts as zero labels.
QList<Parola> walk(AccessibleWords &words, qint64 pid) {
    QFuture<std::optional<QList<Parola>>> future = words.read(pid, Schermo::primario(), std::nullopt);
    QTest::qWaitFor([&] { return future.isFinished(); }, 60000);
    return future.result().value_or(QList<Parola>());
}

// A window of this process in one flat colour, giving the picture something of our own to leave
// out.
class Ours : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::magenta);
    }
};

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (QGuiApplication::platformName() != u"xcb") {
        std::fprintf(stderr, "bench_schermo needs an X server\n");
        return 1;
    }
    Schermo::Parti parti;
    parti.desktop = x11Desktop();
    std::shared_ptr<AccessibleWords> words = atspiWords();
    words->enable();
    Schermo schermo(parti);

    QProcess fixture;
    fixture.start(QStringLiteral(FIXTURE_BIN), {"--at", "50,50,900,900", "--buttons", "100"});
    // The fixture's first output is taken as the sign that it is running.
    if (!fixture.waitForReadyRead(20000)) return 1;
    Ours ours; // the panel's place: over the fixture
    ours.setGeometry(600, 100, 400, 300);
    ours.show();
    // Without this wait the first rounds could be timed before the window is on screen.
    QTest::qWaitForWindowExposed(&ours);
    int found = 0;
    // Repeats the walk until 100 labels are found, at most 100 times. The timings go ahead even
    // with fewer, so the count printed below shows how much the walks really covered.
    for (int i = 0; i < 100 && found < 100; ++i) {
        found = int(walk(*words, fixture.processId()).size());
        QTest::qWait(100);
    }
    std::printf("fixture: %d labels read\n", found);

    const QRect area = Schermo::primario();
    Times composed = measure([&] { parti.desktop->picture(area); });
    Times grabbed = measure([&] { QGuiApplication::primaryScreen()->grabWindow(0).toImage(); });
    Times picture = measure([&] { schermo.cattura(); });
    Times labels = measure([&] { walk(*words, fixture.processId()); });
    // Timed as one piece because percentiles of separate runs do not add up.
    Times whole = measure([&] {
        schermo.cattura();
        walk(*words, fixture.processId());
    });
    // Takes the times by non-const reference because at() sorts them.
    const auto row = [](const char *name, Times &t) {
        std::printf("%-44s p50 %7.1f ms   p95 %7.1f ms\n", name, t.at(0.5), t.at(0.95));
    };
    std::printf("screen %dx%d, %d rounds\n", area.width(), area.height(), rounds);
    row("picture without own windows (XComposite)", composed);
    row("picture taken plainly (QScreen::grabWindow)", grabbed);
    std::printf("%-44s %.2f\n", "ratio XComposite / grabWindow (p50)", composed.at(0.5) / grabbed.at(0.5));
    row("picture, scaled and JPEG (cattura)", picture);
    row("AT-SPI walk, fixture of 100 buttons", labels);
    row("whole local work of a step", whole);
    // The goal is only reported: the exit code is 0 either way.
    std::printf("goal: whole p50 <= 300 ms: %s\n", whole.at(0.5) <= 300 ? "met" : "NOT met");
    fixture.kill();
    fixture.waitForFinished();
    return 0;
}
