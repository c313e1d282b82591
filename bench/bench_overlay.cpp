// What the screen helper's overlay costs while open: the process's CPU time and the overlay's frames per
// second with no marks (the animation stopped: nothing should run) and with a highlight and a pill
// (animating), first without a compositor (the overlay cut to its strokes every frame), then with picom
// (or, when picom is missing, a stand-in that owns the compositor's selection).
// Run under X: scripts/with_session.sh x11 build/bench/bench_overlay
#include "Buddy/BuddyScheme.h"
#include "Core/Finestre.h"
#include "FakeServer.h"
#include "Platform/Compositore.h"
#include "Schermo/Schermo.h"
#include "SchermoDisegno/Disegno.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>
#include <xcb/xcb.h>

#include <cstdio>

namespace {

const QByteArray answer = R"({"id":"t1","bolle":["qui"],"passo":1,"fine":false,"segni":[)"
                          R"({"tipo":"evidenzia","x":0.4,"y":0.4,"w":0.1,"h":0.05},)"
                          R"({"tipo":"parola","x":0.45,"y":0.5,"testo":"Salva"}]})";

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU percent of one core and frames per second over `ms`.
std::pair<double, double> measure(Disegno *overlay, int ms) {
    int frames = 0;
    const QMetaObject::Connection c = QObject::connect(overlay, &Disegno::dipinto, [&] { ++frames; });
    const double cpu0 = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    wait(ms);
    const double elapsed = clock.elapsed() / 1000.0;
    QObject::disconnect(c);
    return {100 * (cpuSeconds() - cpu0) / elapsed, frames / elapsed};
}

void ownCompositorSelection() {
    xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_intern_atom_reply_t *a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WM_CM_S0"), nullptr);
    xcb_set_selection_owner(c, owner, a->atom, XCB_CURRENT_TIME);
    free(a);
    xcb_flush(c);
}

// Runs the three phases (no marks, marks, no marks again) and prints each one's median of 3.
void phases(Schermo &s, const char *title) {
    Disegno *overlay = s.overlay();
    std::printf("%s, percent of one core and frames per second of the overlay (median of 3):\n", title);
    for (bool marks : {false, true, false}) {
        if (marks) {
            s.passo(QStringLiteral("dove"));
            while (s.segni().isEmpty())
                wait(50);
        } else {
            s.nuova();
        }
        wait(1000);
        std::vector<std::pair<double, double>> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(measure(overlay, 3000));
        std::sort(runs.begin(), runs.end());
        std::printf("  %-10s %6.2f %% CPU %6.1f frames/s\n", marks ? "marks" : "no marks", runs[1].first,
                    runs[1].second);
    }
}

} // namespace

int main(int argc, char **argv) {
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    if (QGuiApplication::platformName() != u"xcb") {
        std::puts("needs an X server");
        return 1;
    }
    FakeServer fake;
    fake.setDefault("POST", Schermo::stepPath, FakeServer::Reply{200, answer});
    qputenv("LUMETTO_SERVER", fake.base().toUtf8());
    QQmlEngine engine;
    Finestre::shared().usa(engine);
    Schermo &s = Schermo::shared();
    s.apri();
    wait(2000);
    if (!s.overlay() || Compositore::attivo()) return 1;
    phases(s, "no compositor");
    s.chiudi();

    QProcess picom;
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("picom"));
    if (!exe.isEmpty()) picom.start(exe, {"--backend", "xrender", "--config", "/dev/null"});
    for (int i = 0; i < 100 && !Compositore::attivo(); ++i)
        wait(50);
    if (!Compositore::attivo()) ownCompositorSelection();
    s.apri();
    wait(2000);
    if (!s.overlay()->isVisible()) return 1;
    phases(s, exe.isEmpty() ? "a compositor's selection owned (picom is missing)" : "picom");
    picom.kill();
    picom.waitForFinished(5000);
    return 0;
}
