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
#include <QtWebEngineQuick/QtWebEngineQuick>

#include <functional>

using Scatti::wait;

// A small notebook for the study sidebar and the files panel.
static const QByteArray quaderno =
    R"([{"nome":"storia/rivoluzione.md","modificato":"2024-05-03T10:00:00Z","byte":120},)"
    R"({"nome":"lezioni/cuore.lezione.json","modificato":"2024-05-04T09:00:00Z","byte":900},)"
    R"({"nome":"java/Main.java","modificato":"2024-05-02T08:00:00Z","byte":300},)"
    R"({"nome":"idee.md","modificato":"2024-05-01T08:00:00Z","byte":10}])";
static const QByteArray ripasso =
    R"({"oggi":[{"concetto":"Bastiglia","argomento":"storia","viste":2,"giuste":1},)"
    R"({"concetto":"Robespierre","argomento":"storia","viste":1,"giuste":0}],)"
    R"("tutti":[{"concetto":"Bastiglia","argomento":"storia","viste":2,"giuste":1},)"
    R"({"concetto":"ventricolo","argomento":"biologia","viste":4,"giuste":4},)"
    R"({"concetto":"Robespierre","argomento":"storia","viste":1,"giuste":0}]})";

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
    // The study sidebar and the files panel list a small notebook.
    server.setDefault("GET", "/api/quaderno", {200, quaderno});
    server.setDefault("GET", "/api/ripasso", {200, ripasso});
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
    // The files panel beside the study tab, light and dark.
    auto pannello = [&](const char *name) {
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("finder") && w->isVisible()) {
                wait(900);
                if (!Scatti::salva(qobject_cast<QQuickWindow *>(w), out, name)) ++failures;
                return;
            }
        ++failures;
    };
    pannello("files-panel-light");
    shot("study-dark", {1100, 720}, [&] { d.set("aspetto", "scuro"); });
    pannello("files-panel-dark");
    d.set("aspetto", "chiaro");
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
        if (w->isVisible() && w != window && w->objectName() != QLatin1String("finder"))
            onboarding = qobject_cast<QQuickWindow *>(w);
    grab("onboarding", onboarding);
    return failures;
}
