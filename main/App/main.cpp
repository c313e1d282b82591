#include "Aggiorna/Aggiorna.h"
#include "App/LumettoApp.h"
#include "Buddy/BuddyScheme.h"
#include "Kit/Lampeggio.h"
#include "Platform/Istanza.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(LumettoPlugin)

int main(int argc, char *argv[]) {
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
