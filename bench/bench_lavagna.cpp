// Board layout: a 40-panel lesson laid out whole (time per panel), and laid out again after one more panel
// is appended, continuing from the unfinished sheets. Prints both and their ratio; the re-layout should
// cost about one panel, not the lesson.
#include "board/Impagina.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>

namespace {

El panel(int i) {
    return {QJsonObject{
        {"tipo", "vignetta"}, {"id", QString("v%1").arg(i)}, {"titolo", QString("Panel %1").arg(i)}}};
}

El sketch(int i) {
    const QString svg =
        QString("<svg viewBox='0 0 400 200'><rect x='%1' y='20' width='120' height='80' class='blu'/>"
                "<circle cx='260' cy='90' r='50' class='rosso pieno-rosso'/>"
                "<path d='M 20 180 C 120 120 220 220 380 160' class='verde freccia'/>"
                "<text x='30' y='150'>label %2</text><text x='34' y='152'>another</text></svg>")
            .arg(20 + i % 30)
            .arg(i);
    return {QJsonObject{{"tipo", "schizzo"}, {"id", QString("s%1").arg(i)}, {"svg", svg}}};
}

std::vector<El> lesson(int panels) {
    std::vector<El> out;
    for (int i = 0; i < panels; ++i) {
        out.push_back(panel(i));
        out.push_back({QJsonObject{{"tipo", "testo"}, {"id", QString("t%1").arg(i)}, {"text", "Some text"}}});
        out.push_back(sketch(i));
        out.push_back(sketch(1000 + i)); // merges into the first
    }
    return out;
}

template <class F> double seconds(F &&f, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    constexpr int panels = 40, runs = 10;
    const std::vector<El> base = lesson(panels), longer = lesson(panels + 1);

    const double full = seconds([&] { impagina(base); }, runs);
    const double perPanel = full / panels;
    double again = 0;
    for (int i = 0; i < runs; ++i) {
        Impaginatore impaginatore;
        impaginatore.impagina(base);
        again += seconds([&] { impaginatore.impagina(longer); }, 1);
    }
    again /= runs;
    std::printf("layout of a %d-panel lesson: %.2f ms, %.3f ms per panel\n", panels, full * 1e3,
                perPanel * 1e3);
    std::printf("re-layout after one more panel: %.3f ms, %.2f x one panel\n", again * 1e3, again / perPanel);
    return 0;
}
