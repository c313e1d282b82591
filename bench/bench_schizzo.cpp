// Chalk sketches: the cost of tracing one element of each common kind, of repainting a panel from its
// prepared strokes (finished, and mid-animation with trimmed paths), and of a sheet at 1×, 2× and 4× the
// elements, which must grow linearly.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_schizzo
#include "Schizzo/Ripasso.h"
#include "Schizzo/SVGLettore.h"
#include "Schizzo/SchizzoPittore.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Traces `markup` (read once) again and again from the same seed; reports time per element.
void traceEach(benchmark::State &state, const QString &markup) {
    const std::shared_ptr<const Nodo> root = SVGLettore::leggi(markup);
    if (!root) {
        state.SkipWithError("unreadable markup");
        return;
    }
    for (auto _ : state) {
        Ripasso tracer(1);
        tracer.ripassa(*root, Affine(), 1);
        benchmark::DoNotOptimize(tracer.foglio.tratti.data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(root->figli.size()));
}

void BM_TraceRectHatched(benchmark::State &state) {
    traceEach(state, "<rect x='20' y='30' width='160' height='90' class='blu pieno-azzurro'/>");
}
void BM_TraceEllipseHatched(benchmark::State &state) {
    traceEach(state, "<ellipse cx='200' cy='150' rx='120' ry='70' class='verde pieno-verde'/>");
}
void BM_TracePath(benchmark::State &state) {
    traceEach(state,
              "<path d='M20 200 C 80 120, 160 280, 220 200 S 340 120 380 200 Q 300 260 200 250 T 40 250' "
              "class='viola'/>");
}
void BM_TraceLabelledArrow(benchmark::State &state) {
    traceEach(state, "<line x1='40' y1='250' x2='260' y2='120' class='rosso freccia'/>"
                     "<text x='150' y='170' class='rosso'>evaporazione</text>");
}

// A panel's sketch: shapes with hatching and a cross-hatch, arrows, labels, an icon placeholder,
// a highlighter.
QString panel(int copies) {
    QString out;
    for (int i = 0; i < copies; ++i) {
        const QString dy = QString::number(i * 320);
        out += "<g transform='translate(0 " + dy +
               ")'>"
               "<rect x='20' y='20' width='120' height='80' class='pieno-blu'/>"
               "<circle cx='250' cy='70' r='45' class='rosso pieno-giallo biro'/>"
               "<ellipse cx='330' cy='200' rx='50' ry='30' class='pennarello pieno-verde'/>"
               "<line x1='30' y1='150' x2='180' y2='190' class='freccia'/>"
               "<path d='M40 250 Q 100 200 160 250 T 280 250' class='viola freccia spesso'/>"
               "<text x='80' y='130' text-anchor='middle'>Hello chalk</text>"
               "<text x='200' y='30' class='titolo rosso'>Titolo</text>"
               "<path d='M200 120 L 380 120' class='evidenziatore'/>"
               "<icona nome='manca' x='250' y='200' size='48'/>"
               "<forma tipo='stella' x='300' y='10' w='60' h='60' class='pieno-arancio'/></g>";
    }
    return out;
}

Foglio traced(int copies) {
    Ripasso tracer(1);
    tracer.ripassa(*SVGLettore::leggi(panel(copies)), Affine(), 1);
    tracer.foglio.box = scatola(tracer.foglio.tratti);
    return tracer.foglio;
}

// Tracing the panel at 1×, 2× and 4× its elements.
void BM_TraceSheet(benchmark::State &state) {
    const std::shared_ptr<const Nodo> root = SVGLettore::leggi(panel(int(state.range(0))));
    for (auto _ : state) {
        Ripasso tracer(1);
        tracer.ripassa(*root, Affine(), 1);
        benchmark::DoNotOptimize(tracer.foglio.tratti.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * qint64(root->figli.size()) * 10);
}

// One repaint of a prepared sheet into an 800-pixel-wide panel at progress p (per mille).
void BM_Repaint(benchmark::State &state) {
    const int copies = int(state.range(0));
    const double p = double(state.range(1)) / 1000;
    const SchizzoPittore pittore(traced(copies));
    const QSize size(800, int(800 / SchizzoPittore::proporzione(pittore.foglio().box)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        pittore.dipingi(painter, QSizeF(size), p);
    }
    state.SetComplexityN(copies);
    state.SetItemsProcessed(state.iterations() * qint64(pittore.foglio().tratti.size()));
}

// Preparing a sheet for painting (once per sheet).
void BM_Prepare(benchmark::State &state) {
    const Foglio foglio = traced(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(SchizzoPittore(foglio).foglio().tratti.data());
}

} // namespace

BENCHMARK(BM_TraceRectHatched)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TraceEllipseHatched)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TracePath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TraceLabelledArrow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TraceSheet)->Arg(1)->Arg(2)->Arg(4)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint)
    ->Args({1, 1000})
    ->Args({2, 1000})
    ->Args({4, 1000})
    ->Args({1, 500})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
