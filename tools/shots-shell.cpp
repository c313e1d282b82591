// Renders the shell's own windows to PNG files: the settings window's four tabs (the bug form empty and
// filled in), its two pickers open, two alerts one after the other in the kit's alert window, and the
// onboarding's three pages, light and dark, English and Italian. Run under X with a window manager
// through scripts/shots-shell.
#include "Benvenuto/BenvenutoFinestra.h"
#include "Benvenuto/BenvenutoStato.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "Core/L.h"
#include "Core/QmlModule.h"
#include "FakeServer.h"
#include "Impostazioni/Aspetto.h"
#include "Impostazioni/Impostazioni.h"
#include "Kit/Avviso.h"
#include "Kit/Ink.h"
#include "Scatti.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// Callers drop the returned task. A QCoro task starts running at once and is not cancelled when
// its handle goes, so a call returns at the first suspension and the question stays open until it
// is answered. The strings are taken by value because the coroutine must keep its own copies after
// the caller's temporaries are gone; `avviso` is only a pointer and has to outlive the wait.
QCoro::Task<> chiedi(Avviso *avviso, QString messaggio, QString dettaglio, QStringList bottoni) {
    co_await avviso->chiedi(messaggio, dettaglio, bottoni);
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QDir out = Scatti::cartella(argc, argv);

    FakeServer server;
    server.setDefault("GET", "/api/state", {200, R"({"items": [], "limit": 30, "left": 12})"});
    // Set before the first use of Chat below, so whatever reads the address from here on finds the
    // fake server.
    qputenv("LUMETTO_SERVER", server.base().toUtf8());
    Chat::shared().open(std::nullopt);

    // The palette follows the appearance setting, as the app wires it.
    Ink::shared().setScuro(Aspetto::shared().scuro());
    // The signal reports later changes only, which is why the starting palette is set by hand
    // first.
    QObject::connect(&Aspetto::shared(), &Aspetto::scuroChanged, &Ink::shared(), &Ink::setScuro);
    Defaults &d = Defaults::shared();
    d.set("benvenuto-visto", true);
    QQmlApplicationEngine engine;
    Finestre::shared().usa(engine);

    int failures = 0;
    // A null window or a failed save adds one to `failures` and the run goes on; the null test
    // comes first, so `picture` never gets a null window.
    auto grab = [&](const QString &name, QQuickWindow *w) {
        QTest::qWait(600);
        const QString path = out.filePath(name + ".png");
        if (!w || !Scatti::picture(w).save(path))
            ++failures;
        else
            qInfo().noquote() << path;
    };

    for (const char *aspetto : {"chiaro", "scuro"})
        for (const char *lingua : {"en", "it"}) {
            d.set("aspetto", aspetto);
            d.set("lingua", lingua);
            // Ends every file name of this pass: "settings-" + "uso" + "-scuro-it" becomes
            // settings-uso-scuro-it.png.
            const QString look = QStringLiteral("-%1-%2").arg(aspetto, lingua);
            for (const char *tab : {"generale", "tasti", "uso", "bug"}) {
                Impostazioni::shared().apri(QString::fromLatin1(tab));
                grab(QStringLiteral("settings-") + tab + look, Impostazioni::shared().finestra());
            }
            // "bug" is last in the list above, so its form is still the open tab when the text is
            // filled in.
            QQuickWindow *settings = Impostazioni::shared().finestra();
            if (auto *testo = settings->findChild<QQuickItem *>("testo")) {
                testo->setProperty("text", "The chat froze after I sent a picture.\nIt came back after a minute.");
                grab(QStringLiteral("settings-bug-filled") + look, settings);
                // Emptied again, or the next pass would take its plain bug picture with this text
                // in it.
                testo->setProperty("text", QString());
            }
            // Each picker open with its second entry under the pointer.
            Impostazioni::shared().apri("generale");
            for (const char *picker : {"aspetto", "lingua"}) {
                auto *scelta = settings->findChild<QQuickItem *>(picker);
                auto *popup = scelta ? scelta->property("popup").value<QObject *>() : nullptr;
                if (!popup) {
                    ++failures;
                    continue;
                }
                QMetaObject::invokeMethod(popup, "open");
                Scatti::wait(300);
                // While its popup is open, a ComboBox moves the highlight here and not the current
                // index, so the setting stays as it was; the popup must therefore be opened first.
                QMetaObject::invokeMethod(scelta, "incrementCurrentIndex");
                grab(QStringLiteral("settings-picker-") + picker + look, settings);
                QMetaObject::invokeMethod(popup, "close");
            }
            settings->hide();

            // A short alert, then a taller one in the same window.
            Avviso avviso(L::updOk());
            QQmlComponent alertComponent(&engine, qmlFile("Kit/AvvisoFinestra.qml"));
            std::unique_ptr<QQuickWindow> alert(qobject_cast<QQuickWindow *>(
                alertComponent.createWithInitialProperties({{"avviso", QVariant::fromValue(&avviso)}})));
            if (!alert) {
                ++failures;
            } else {
                // Both questions are asked before either is answered; the first answer below makes
                // way for the second.
                chiedi(&avviso, L::updLatest().arg("0.2.0"), {}, {});
                chiedi(&avviso, L::updAvailable().arg("0.3.0"),
                       "Faster lessons.\nA calmer screen helper.\n\n" + L::updQuestion(),
                       {L::updUpdate(), L::updLater(), L::updSkip()});
                grab(QStringLiteral("alert-1") + look, alert.get());
                avviso.rispondi(0);
                grab(QStringLiteral("alert-2") + look, alert.get());
                avviso.rispondi(1);
            }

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
                // Page one is taken as it opens; two steps forward give the other two.
                if (page > 0) stato->avanti();
                grab(QStringLiteral("onboarding-%1").arg(page + 1) + look, onboarding);
            }
            BenvenutoFinestra::shared().chiudi();
        }
    // The exit status is the count itself: at most 12 pictures in each of four passes, 48, which
    // fits an exit code.
    return failures;
}
