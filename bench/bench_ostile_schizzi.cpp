// Hostile lessons against the board's work budget: a sketch of 10^6 points (too long to read) and one of
// 30,000 points, 2,000 arcs on one spot, 40 levels of nested copies, 2,000 labels, a reopened lesson of
// 10,000 panels and a reopened lesson of ordinary panels at the lesson's element cap, beside a normal
// 20-panel lesson. Each case runs in its own process (so its peak memory is its own) and prints the
// longest call on the GUI thread (layout, preparing a sheet for painting, painting it whole and one frame
// of its drawing at the size of a panel, or one turn of the event loop while a lesson reopens), the peak
// memory, and the longest call of each kind.
// Goals: every case within 200 ms and 300 MB.
#include "Lezione/Lezione.h"
#include "Schizzo/SchizzoPittore.h"
#include "board/Impagina.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

double ms(const std::function<void()> &f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

El schizzo(const QString &id, const QString &svg) {
    return {QJsonObject{{"tipo", "schizzo"}, {"id", id}, {"svg", svg}}};
}

const QString normale =
    QStringLiteral("<svg viewBox='0 0 400 200'><rect x='20' y='20' width='120' height='80' class='blu'/>"
                   "<circle cx='260' cy='90' r='50' class='rosso pieno-rosso'/>"
                   "<path d='M 20 180 C 120 120 220 220 380 160' class='verde freccia'/>"
                   "<text x='30' y='150'>label</text><text x='34' y='152'>another</text></svg>");

// Normal panels (an opener, a text, a sketch) up to `elementi` elements.
std::vector<El> lezioneNormale(int elementi = 60) {
    std::vector<El> out;
    for (int i = 0; int(out.size()) < elementi; ++i) {
        out.push_back({QJsonObject{{"tipo", "vignetta"}, {"id", QString("v%1").arg(i)}}});
        out.push_back({QJsonObject{{"tipo", "testo"}, {"id", QString("t%1").arg(i)}, {"text", "Some text"}}});
        out.push_back(schizzo(QString("s%1").arg(i), normale));
    }
    out.resize(std::size_t(elementi));
    return out;
}

// The longest call of each kind on the GUI thread: laying the lesson out (reading and tracing), and for
// every sheet preparing it for painting, painting it whole and painting one frame of its drawing, at a
// panel's size.
struct Tempi {
    double impagina = 0, prepara = 0, dipinge = 0;
    double peggiore() const { return std::max({impagina, prepara, dipinge}); }
};

Tempi lavagna(const std::vector<El> &elementi) {
    Tempi out;
    std::vector<Vignetta> vignette;
    out.impagina = ms([&] { vignette = impagina(elementi); });
    for (const auto &[id, foglio] : fogliDi(vignette)) {
        SchizzoPittore pittore;
        out.prepara = std::max(out.prepara, ms([&, f = foglio] { pittore = SchizzoPittore(*f); }));
        const QSizeF size(740, std::min(420.0, 740 / SchizzoPittore::proporzione(foglio->box)));
        out.dipinge = std::max(out.dipinge, ms([&] { pittore.immagine(size, 1); }));
        out.dipinge = std::max(out.dipinge, ms([&] { pittore.immagine(size, 0.5); }));
    }
    return out;
}

// A lesson file of these elements, reopened: the longest turn of the event loop until it is on the board.
Tempi riaperta(const std::vector<El> &contenuto) {
    QJsonArray elementi;
    for (const El &e : contenuto)
        elementi.append(e.d);
    const QByteArray file =
        QJsonDocument(QJsonObject{{"titolo", "t"}, {"elementi", elementi}}).toJson(QJsonDocument::Compact);
    Lezione lezione(QStringLiteral("http://127.0.0.1:9"));
    double peggiore = 0;
    std::optional<QCoro::Task<>> task;
    peggiore = ms([&] { task.emplace(lezione.riapri(file)); });
    while (!task->isReady())
        peggiore =
            std::max(peggiore, ms([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }));
    return {peggiore, 0, 0};
}

struct Caso {
    const char *nome;
    std::function<Tempi()> misura;
};

std::vector<Caso> casi() {
    return {
        {"normal 20-panel lesson", [] { return lavagna(lezioneNormale()); }},
        {"sketch of 10^6 points",
         [] {
             QString punti;
             punti.reserve(8'000'000);
             for (int i = 0; i < 1'000'000; ++i)
                 punti += QString::number(i * 37 % 400) + u',' + QString::number(i * 91 % 300) + u' ';
             return lavagna({schizzo("s", "<polyline points='" + punti + "'/>")});
         }},
        {"sketch of 30,000 points (readable)",
         [] {
             QString punti;
             for (int i = 0; i < 30'000; ++i)
                 punti += QString::number(i * 37 % 400) + u',' + QString::number(i * 91 % 300) + u' ';
             return lavagna({schizzo("s", "<polyline points='" + punti + "'/>")});
         }},
        {"2,000 arcs on one spot",
         [] {
             QString d = "M100 100";
             for (int i = 0; i < 2'000; ++i)
                 d += i % 2 ? " A50 50 0 1 1 100 100" : " A50 50 0 1 1 100.1 100";
             return lavagna({schizzo("s", "<path d='" + d + "'/>")});
         }},
        {"40 nested copies",
         [] {
             QString svg = "<g id='a0'><circle cx='50' cy='50' r='40' class='pieno-blu'/></g>";
             for (int i = 1; i <= 40; ++i)
                 svg +=
                     QString("<g id='a%1'><copia id='a%2'/><copia id='a%2' dx='1'/></g>").arg(i).arg(i - 1);
             return lavagna({schizzo("s", svg)});
         }},
        {"2,000 labels",
         [] {
             QString svg;
             for (int i = 0; i < 2'000; ++i)
                 svg +=
                     QString("<text x='%1' y='%2'>label %3</text>").arg(i % 40 * 10).arg(i % 30 * 10).arg(i);
             return lavagna({schizzo("s", svg)});
         }},
        {"reopened lesson of 10,000 panels",
         [] {
             std::vector<El> elementi;
             for (int i = 0; i < 10'000; ++i) {
                 elementi.push_back({QJsonObject{{"tipo", "vignetta"}, {"id", QString("v%1").arg(i)}}});
                 elementi.push_back(
                     {QJsonObject{{"tipo", "testo"}, {"id", QString("t%1").arg(i)}, {"text", "Some text"}}});
             }
             return riaperta(elementi);
         }},
        {"reopened normal lesson at the cap",
         [] { return riaperta(lezioneNormale(Lezione::maxElementiLezione)); }},
    };
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LUMETTO_ICONE", "http://127.0.0.1:9");
    std::printf("%-34s %18s %10s %10s %10s %10s\n", "case", "longest call (ms)", "peak (MB)", "layout",
                "prepare", "paint");
    for (const Caso &caso : casi()) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            QGuiApplication app(argc, argv);
            const Tempi tempi = caso.misura();
            rusage uso{};
            getrusage(RUSAGE_SELF, &uso);
            std::printf("%-34s %18.1f %10.1f %10.1f %10.1f %10.1f\n", caso.nome, tempi.peggiore(),
                        uso.ru_maxrss / 1024.0, tempi.impagina, tempi.prepara, tempi.dipinge);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("%-34s failed\n", caso.nome);
    }
    return 0;
}
