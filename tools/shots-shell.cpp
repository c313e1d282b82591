// Renders the shell's own windows to PNG files: the settings window's four tabs and the onboarding's
// three pages, light and dark, English and Italian. Run under X through scripts/shots-shell.
#include "Benvenuto/BenvenutoFinestra.h"
#include "Benvenuto/BenvenutoStato.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "FakeServer.h"
#include "Impostazioni/Impostazioni.h"
#include "Scatti.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(LumettoPlugin)

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QDir out = Scatti::cartella(argc, argv);

    FakeServer server;
    server.setDefault("GET", "/api/state", {200, R"({"items": [], "limit": 30, "left": 12})"});
    qputenv("LUMETTO_SERVER", server.base().toUtf8());
    Chat::shared().open(std::nullopt);

    Defaults &d = Defaults::shared();
    d.set("benvenuto-visto", true);
    QQmlApplicationEngine engine;
    Finestre::shared().usa(engine);

    int failures = 0;
    auto grab = [&](const QString &name, QQuickWindow *w) {
        QTest::qWait(600);
        const QString path = out.filePath(name + ".png");
        if (!w || !w->grabWindow().save(path))
            ++failures;
        else
            qInfo().noquote() << path;
    };

    for (const char *aspetto : {"chiaro", "scuro"})
        for (const char *lingua : {"en", "it"}) {
            d.set("aspetto", aspetto);
            d.set("lingua", lingua);
            const QString look = QStringLiteral("-%1-%2").arg(aspetto, lingua);
            for (const char *tab : {"generale", "tasti", "uso", "bug"}) {
                Impostazioni::shared().apri(QString::fromLatin1(tab));
                grab(QStringLiteral("settings-") + tab + look, Impostazioni::shared().finestra());
            }
            Impostazioni::shared().finestra()->hide();

            BenvenutoFinestra::shared().mostra();
            QQuickWindow *onboarding = BenvenutoFinestra::shared().finestra();
            auto *stato = onboarding ? onboarding->findChild<BenvenutoStato *>("stato") : nullptr;
            if (!stato) {
                ++failures;
                continue;
            }
            // The entrance: the backdrop fades in, the card builds up.
            for (int i = 0; i < 100 && onboarding->property("mosaico").toDouble() < 1; ++i)
                QTest::qWait(100);
            for (int page = 0; page < 3; ++page) {
                if (page > 0) stato->avanti();
                grab(QStringLiteral("onboarding-%1").arg(page + 1) + look, onboarding);
            }
            BenvenutoFinestra::shared().chiudi();
        }
    return failures;
}
