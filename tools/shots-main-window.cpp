// Renders the main window in each of its looks to PNG files, against a scripted chat and lesson server.
// Run under X (the effects need OpenGL) through scripts/shots-main-window.
#include "App/LumettoApp.h"
#include "App/RootLayout.h"
#include "Benvenuto/BenvenutoFinestra.h"
#include "Buddy/BuddyScheme.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "FakeServer.h"
#include "Impostazioni/Impostazioni.h"
#include "Lezione/Lezione.h"
#include "Scatti.h"
#include "Scene.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <QtWebEngineQuick/QtWebEngineQuick>

#include <functional>

Q_IMPORT_QML_PLUGIN(LumettoPlugin)

using Scatti::wait;

// Animations advance a frame at a time and a frame with blurs is slow under software rendering, so a
// look that moves is taken once it has arrived, not after a fixed time.
static void waitUntil(const std::function<bool()> &arrived) {
    for (int i = 0; i < 300 && !arrived(); ++i)
        wait(100);
}

int main(int argc, char *argv[]) {
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    const QDir out = Scatti::cartella(argc, argv);

    FakeServer server;
    server.setDefault("GET", "/api/state", {200, QByteArray::fromStdString(Scene::stato)});
    server.setDefault("GET", "/lezione", {404});
    qputenv("LUMETTO_SERVER", server.base().toUtf8());
    qunsetenv("LUMETTO_LAB");

    Scatti::impostazioni(false);
    Defaults &d = Defaults::shared();

    QQmlApplicationEngine engine;
    QQuickWindow *window = LumettoApp::shared().mostra(engine);
    if (!window) return 1;
    auto *frame = window->findChild<RootLayout *>("frame");
    wait(1500);

    int failures = 0;
    auto shot = [&](
                    const char *name, QSize size, const std::function<void()> &setup,
                    const std::function<bool()> &arrived = [] { return true; }) {
        window->resize(size);
        wait(300); // the new size reaches the content before the setup reads it
        setup();
        waitUntil(arrived);
        wait(900); // the sky's blur settles
        if (!Scatti::salva(window, out, name)) ++failures;
    };

    shot("wide-light", {1100, 720}, [] {});
    shot("wide-dark", {1100, 720}, [&] { d.set("aspetto", "scuro"); });
    auto *slideOver = window->findChild<QQuickItem *>("slideOver");
    auto *scrim = window->findChild<QQuickItem *>("scrim");
    shot(
        "narrow-slide-over", {420, 720},
        [&] {
            d.set("aspetto", "chiaro");
            frame->premiMenu();
        },
        [&] { return slideOver->x() == frame->slideOverRect().x() && scrim->opacity() == 1; });
    shot("deep-dive", {1100, 720}, [&] {
        frame->chiudiMenu();
        Chat::shared().open(QString::number(Scene::primoRamo));
    });
    shot("study-lessons-off", {1100, 720}, [&] {
        Chat::shared().open(std::nullopt);
        d.set("scheda", "aulario");
    });
    shot("study-lessons-on", {1100, 720}, [&] {
        server.setDefault("GET", "/lezione", {200});
        Lezione::shared().controlla();
    });
    shot("human-check", {1100, 720}, [&] {
        d.set("scheda", "chat");
        Chat::shared().setNeedsHuman(true);
    });
    shot("minimum-size", {380, 560}, [&] { Chat::shared().humanDone(std::nullopt); });

    // The stand-ins for the settings and onboarding windows.
    auto grab = [&](const char *name, QQuickWindow *w) {
        wait(900);
        if (!Scatti::salva(w, out, name)) ++failures;
    };
    Impostazioni::shared().apri(QStringLiteral("bug"));
    grab("settings", Impostazioni::shared().finestra());
    Impostazioni::shared().finestra()->hide();
    BenvenutoFinestra::shared().mostra();
    QQuickWindow *onboarding = nullptr;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w != window) onboarding = qobject_cast<QQuickWindow *>(w);
    grab("onboarding", onboarding);
    return failures;
}
