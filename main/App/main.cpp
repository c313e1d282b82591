#include "Aggiorna/Aggiorna.h"
#include "Aggiorna/Installazione.h"
#include "App/LumettoApp.h"
#include "Buddy/BuddyScheme.h"
#include "Kit/Lampeggio.h"
#include "Platform/Istanza.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char *argv[]) {
    // First of all, before anything that could fail: an update's swap, which the relaunch script runs
    // through this program, ends here; any other run first settles a swap that was cut short.
    if (const std::optional<int> fine = Installazione::avvio(argc, argv)) return *fine;
    // The scene graph packs small images into one shared texture, 1024 x 1024 unless told otherwise: 4 MB
    // that the window's few icons leave nearly empty. Anything larger than half of it gets a texture of its
    // own, drawn the same.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "256");
        qputenv("QSG_ATLAS_HEIGHT", "256");
    }
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lumetto"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lumetto"));
    Aggiorna::shared().setChiave(QByteArray::fromBase64(LUMETTO_UPDATE_KEY));

    // A second start hands its request to the running instance and ends.
    const bool alterna = QGuiApplication::arguments().contains(QStringLiteral("--toggle"));
    Istanza istanza;
    if (istanza.inoltra(alterna ? Istanza::Richiesta::Alterna : Istanza::Richiesta::Mostra)) return 0;
    istanza.ascolta();
    LumettoApp::shared().ascolta(istanza);

    // A focused field's cursor stops blinking once input is quiet: each blink redraws the window.
    Lampeggio lampeggio;

    QQmlApplicationEngine engine;
    const QQuickWindow *finestra = LumettoApp::shared().mostra(engine);
    if (!finestra) return 1;
    if (!finestra->isVisible()) return 0; // closed before it had opened whole
    return app.exec();
}
