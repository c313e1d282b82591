// Renders the screen helper over a real GTK application (mousepad) to PNG files: the screen as the user
// sees it while a step's marks are shown, and after a click on the marked control, first on a plain X11
// desktop (no compositor), then with picom. The answers come from the real stand-in. Run under X with a
// window manager through scripts/shots-overlay.
#include "Buddy/BuddyScheme.h"
#include "Core/Finestre.h"
#include "Platform/Compositore.h"
#include "Platform/Desktop.h"
#include "Scatti.h"
#include "Schermo/Schermo.h"
#include "SchermoDisegno/Disegno.h"
#include "StandinFixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <functional>

namespace {

// The whole screen as it shows.
QImage schermata() {
    xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t *r =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr);
    if (!r) return {};
    const QImage out =
        QImage(xcb_get_image_data(r), screen->width_in_pixels, screen->height_in_pixels, QImage::Format_RGB32)
            .copy();
    free(r);
    return out;
}

bool attendi(const char *what, const std::function<bool()> &ready, int ms = 60000) {
    for (int waited = 0; waited < ms; waited += 100) {
        if (ready()) return true;
        Scatti::wait(100);
    }
    qWarning() << "timed out waiting for" << what;
    return false;
}

void xdotool(const QStringList &args) { QProcess::execute(QStringLiteral("xdotool"), args); }

} // namespace

int main(int argc, char *argv[]) {
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    const QDir out = Scatti::cartella(argc, argv);
    Scatti::impostazioni(true);
    int failures = 0;

    if (qEnvironmentVariableIsEmpty("LUMETTO_STANDIN")) qputenv("LUMETTO_STANDIN", LUMETTO_STANDIN);
    Standin standin;
    if (!standin.start()) return 1;
    qputenv("LUMETTO_SERVER", standin.base().toUtf8());
    qunsetenv("LUMETTO_SCHERMO");

    QQmlEngine engine;
    Finestre::shared().usa(engine);
    Schermo &s = Schermo::shared();
    s.avvia(); // turns the accessibility bus on before the application starts

    QProcess mousepad;
    mousepad.start(QStringLiteral("mousepad"), {QStringLiteral("--disable-server")});
    if (!mousepad.waitForStarted(10000)) return 1;
    if (!attendi("mousepad in front",
                 [&] { return s.ultimaApp() && s.ultimaApp()->pid == mousepad.processId(); }))
        return 1;
    Scatti::wait(1500); // its controls on the accessibility bus

    QProcess picom;
    for (const char *giro : {"plain", "picom"}) {
        if (QByteArray(giro) == "picom") {
            picom.start(QStandardPaths::findExecutable(QStringLiteral("picom")),
                        {"--backend", "xrender", "--config", "/dev/null"});
            if (!attendi("picom", [] { return Compositore::attivo(); })) return 1;
        }
        s.apri();
        Scatti::wait(1000);
        const qsizetype prima = s.voci().size();
        s.passo(QStringLiteral("how do I open the File menu?"));
        if (!attendi("the answer", [&] { return !s.occupato() && s.voci().size() >= prima + 2; })) ++failures;
        Scatti::wait(1200);
        const QString marks = out.filePath(QStringLiteral("overlay-%1-marks.png").arg(giro));
        if (!schermata().save(marks)) ++failures;
        qInfo().noquote() << marks << s.voci().last().testo;

        // A click on the marked control: the menu opens and the step goes on by itself.
        if (const std::optional<Riquadro> b = s.bersaglio()) {
            const QRect screen = Schermo::primario();
            const QPoint centre(int((b->x + b->w / 2) * screen.width()),
                                int((b->y + b->h / 2) * screen.height()));
            xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
            if (!attendi("the next step", [&] { return !s.occupato() && s.voci().size() >= prima + 4; }))
                ++failures;
            Scatti::wait(800);
            const QString after = out.filePath(QStringLiteral("overlay-%1-after-click.png").arg(giro));
            if (!schermata().save(after)) ++failures;
            qInfo().noquote() << after << s.voci().last().testo;
            xdotool({"key", "Escape"});
        } else {
            qWarning() << "no target in the answer";
            ++failures;
        }
        s.chiudi();
        Scatti::wait(500);
    }
    picom.kill();
    picom.waitForFinished(5000);
    mousepad.kill();
    mousepad.waitForFinished(5000);
    return failures == 0 ? 0 : 1;
}
