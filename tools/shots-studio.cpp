// Renders the study tab through a whole lesson to PNG files, light and dark, at the window's minimum size
// and at a wide one: the welcome box, each new panel while it reveals, the chips, the drawing bar, the
// tutor's marks, the finished lesson, the save's name prompt and alert, and the lesson reopened from the
// notebook, a busy moment, a success and an error notice; then, in a second run of this program, the demo
// lesson in Italian. The real app against the real stand-in, driven through its views. Run under X (the
// effects need OpenGL) through scripts/shots-studio.
#include "App/LumettoApp.h"
#include "Aulario/Quaderno.h"
#include "Buddy/BuddyScheme.h"
#include "Core/Defaults.h"
#include "Lezione/Lezione.h"
#include "Scatti.h"
#include "StandinFixture.h"
#include "ViewTest.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <functional>

using Scatti::wait;
using ViewTest::named;
using ViewTest::shown;

namespace {

const QSize minima(380, 560), larga(1400, 860);

struct Look {
    QSize size;
    bool scuro;
    QString nome() const {
        return QString(size.width() < 500 ? "min" : "wide") + (scuro ? "-dark" : "-light");
    }
};
const Look looks[] = {{minima, false}, {minima, true}, {larga, false}, {larga, true}};

int failures = 0;

// Runs the event loop until `arrived` holds; false (and a note) after `ms`.
bool attendi(const char *cosa, const std::function<bool()> &arrived, int ms = 60000) {
    if (waitUntil(arrived, ms)) return true;
    std::fprintf(stderr, "shots-studio: gave up waiting for %s\n", cosa);
    ++failures;
    return false;
}

} // namespace

int main(int argc, char *argv[]) {
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    const QDir out = Scatti::cartella(argc, argv);

    if (qEnvironmentVariableIsEmpty("LUMETTO_STANDIN")) qputenv("LUMETTO_STANDIN", LUMETTO_STANDIN);
    Standin standin;
    if (!standin.start()) {
        std::fprintf(stderr, "shots-studio: the stand-in did not start\n");
        return 1;
    }
    for (const char *name : {"LUMETTO_SERVER", "LUMETTO_LAB", "LUMETTO_ICONE"})
        qputenv(name, standin.base().toUtf8());
    // The second run: the demo lesson, which a process loads once, at its start.
    const bool demo = argc > 2 && QByteArray(argv[2]) == "demo";
    if (demo) qputenv("LUMETTO_GESSO_DEMO", LUMETTO_SOURCE_DIR "/data/demo/lezione.json");
    Scatti::impostazioni(false);
    Defaults &d = Defaults::shared();
    d.set("scheda", demo ? "chat" : "aulario"); // the demo brings the study tab by itself
    if (demo) d.set("lingua", "it");
    Lezione &lezione = Lezione::shared();

    QQmlApplicationEngine engine;
    QQuickWindow *window = LumettoApp::shared().mostra(engine);
    if (!window) return 1;
    LumettoApp::shared().lancia();

    auto item = [&](const char *name) { return named(window->contentItem(), QString::fromLatin1(name)).value(0); };
    auto tutti = [&](const char *name) { return named(window->contentItem(), QString::fromLatin1(name)); };
    auto aspetto = [&](const Look &look) {
        window->resize(look.size);
        d.set("aspetto", look.scuro ? "scuro" : "chiaro");
    };
    auto salva = [&](QQuickWindow *w, const QString &name) {
        if (!Scatti::salva(w, out, name.toUtf8().constData())) ++failures;
    };
    // A still moment in every look. A resize leaves the lists where they were, so the board goes to its
    // last panel and the conversation to its end, as when the moment arrived; they settle before the
    // picture.
    auto fermo = [&](const QString &name) {
        for (const Look &look : looks) {
            aspetto(look);
            wait(300);
            if (QQuickItem *tavola = item("tavola")) QMetaObject::invokeMethod(tavola, "versoUltima");
            if (QQuickItem *lista = item("conversazione")) QMetaObject::invokeMethod(lista, "allaFine");
            wait(900);
            salva(window, name + "-" + look.nome());
        }
    };
    // A moment that moves (a panel revealing): one look, taken while it moves.
    auto mosso = [&](const QString &name, const Look &look, int dopo) {
        wait(dopo);
        salva(window, name + "-" + look.nome());
    };
    auto clicca = [&](QQuickItem *i) {
        if (!i) return ++failures, void();
        QTest::mouseClick(window, Qt::LeftButton, {}, i->mapToScene({i->width() / 2, i->height() / 2}).toPoint());
    };
    // Types into the lesson's field and sends with Return.
    auto scrivi = [&](const QString &testo) {
        QQuickItem *campo = item("campoLezione");
        if (!campo) return ++failures, void();
        campo->forceActiveFocus();
        campo->setProperty("text", testo);
        QTest::keyClick(window, Qt::Key_Return);
    };
    auto attesa = [&](const char *stato) {
        return attendi(stato, [&] { return !lezione.impegnata() && lezione.attesa() == Lezione::attesaDi(QLatin1String(stato)); });
    };
    auto pannelli = [&] { return int(tutti("vignetta").size()); };

    if (demo) {
        if (!attendi("the demo lesson", [&] { return shown(item("lezioneView")) && pannelli() == 3; }))
            return failures;
        wait(4000); // every panel revealed
        fermo("demo");
        return failures;
    }

    if (!attendi("the lessons", [&] { return lezione.acceso() && shown(item("domanda")); })) return failures;
    fermo("benvenuto");

    // A question from the welcome box; the first panel reveals, wide and light.
    aspetto(looks[2]);
    wait(600);
    QQuickItem *domanda = item("domanda");
    domanda->forceActiveFocus();
    domanda->setProperty("text", QStringLiteral("Perché piove?"));
    QTest::keyClick(window, Qt::Key_Return);
    if (attendi("the first panel", [&] { return pannelli() > 0; })) mosso("rivela-1", looks[2], 700);
    if (!attesa("avanti")) return failures;
    fermo("chips");

    // The chip "avanti": the second panel reveals, at the minimum size and dark.
    aspetto(looks[1]);
    wait(600);
    QQuickItem *chip = named(item("lezioneView"), QStringLiteral("chip")).value(0);
    if (chip) QMetaObject::invokeMethod(chip, "tap");
    else ++failures;
    if (attendi("the second panel", [&] { return pannelli() > 1; })) mosso("rivela-2", looks[1], 900);
    if (!attesa("risposta")) return failures;

    // A typed answer, held by the stand-in: the busy lesson with its controls off.
    standin.pause();
    scrivi(QStringLiteral("100 gradi"));
    if (attendi("the busy lesson", [&] { return lezione.impegnata(); })) fermo("occupata");
    standin.resume();

    // The third panel reveals, wide and dark.
    aspetto(looks[3]);
    if (attendi("the third panel", [&] { return pannelli() > 2; })) mosso("rivela-3", looks[3], 900);
    if (!attesa("risposta")) return failures;
    fermo("risposta");

    // The code answer brings the memory sheet; two strokes on it show the drawing bar.
    aspetto(looks[2]);
    scrivi(QStringLiteral("def f(c): return c * 9 / 5 + 32"));
    if (!attesa("disegno")) return failures;
    wait(1200); // the board scrolls to the sheet
    QList<QQuickItem *> strati = tutti("strato");
    QQuickItem *foglio = strati.isEmpty() ? nullptr : strati.last();
    if (!foglio) return ++failures;
    auto tratto = [&](QPointF da, QPointF a) {
        for (int i = 1; i <= 12; ++i)
            QMetaObject::invokeMethod(foglio, "trascina", Q_ARG(QPointF, da), Q_ARG(QPointF, da + (a - da) * i / 12.0));
        QMetaObject::invokeMethod(foglio, "fine");
    };
    const qreal w = foglio->width(), h = foglio->height();
    tratto({w * 0.2, h * 0.3}, {w * 0.45, h * 0.6});
    tratto({w * 0.5, h * 0.35}, {w * 0.8, h * 0.4});
    if (!attendi("the drawing bar", [&] { return shown(item("barraDisegno")); })) return failures;
    fermo("disegno");

    // The drawing sent: the tutor's marks.
    aspetto(looks[2]);
    wait(600);
    clicca(item("mandaDisegno"));
    if (!attesa("avanti")) return failures;
    fermo("segni");

    // "avanti" typed: the end of the lesson.
    scrivi(QStringLiteral("avanti"));
    if (!attesa("fine")) return failures;
    fermo("finita");

    // Save: the name prompt; the saved lesson goes into the notebook and its recent files.
    aspetto(looks[2]);
    wait(600);
    QMetaObject::invokeMethod(item("salva"), "clicked");
    QQuickWindow *dialogo = nullptr;
    auto cercaDialogo = [&] {
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w != window && w->isVisible() && w->findChild<QQuickItem *>("colonna"))
                dialogo = qobject_cast<QQuickWindow *>(w);
        return dialogo != nullptr;
    };
    if (!attendi("the name prompt", cercaDialogo)) return failures;
    for (const bool scuro : {false, true}) {
        d.set("aspetto", scuro ? "scuro" : "chiaro");
        wait(600);
        salva(dialogo, scuro ? "nome-dark" : "nome-light");
    }
    d.set("aspetto", "chiaro");
    QMetaObject::invokeMethod(dialogo, "rispondi", Q_ARG(QVariant, 0)); // the default button
    if (attendi("the saved notice", [&] {
            return !lezione.battute().isEmpty() && lezione.battute().back().testo.startsWith("salvata");
        }))
        fermo("salvata");

    // The saved lesson opened again from the sidebar's recent files.
    QQuickItem *recente = nullptr;
    if (!attendi("the saved lesson among the recent files", [&] {
            for (QQuickItem *i : named(item("aularioLato"), QString()))
                if (!recente && i->property("text").toString() == QStringLiteral("Perché piove")) recente = i;
            return recente != nullptr;
        }))
        return failures;
    QMetaObject::invokeMethod(recente, "clicked");
    if (!attendi("the reopened lesson", [&] { return lezione.avanzamento() == QLatin1String("dal quaderno"); }))
        return failures;
    fermo("dal-quaderno");

    // An alert: a notebook file that is not there, attached as the lesson's source.
    Quaderno::shared().allega(QStringLiteral("appunti/sparito.md"));
    dialogo = nullptr;
    if (!attendi("the alert", cercaDialogo)) return failures;
    for (const bool scuro : {false, true}) {
        d.set("aspetto", scuro ? "scuro" : "chiaro");
        wait(600);
        salva(dialogo, scuro ? "avviso-dark" : "avviso-light");
    }
    QMetaObject::invokeMethod(dialogo, "rispondi", Q_ARG(QVariant, 0));

    // The lesson server gone: a new question, confirmed, fails with a notice.
    standin.kill();
    lezione.startInvia(QStringLiteral("e la neve?"));
    if (attendi("the question to confirm", [&] { return lezione.attesa() == Lezione::Attesa::Conferma; }))
        lezione.azione(0);
    if (attendi("the error notice", [&] {
            return !lezione.battute().isEmpty() && lezione.battute().back().testo.startsWith("errore");
        }))
        fermo("errore");

    // The demo lesson, in a run of its own.
    QProcess figlio;
    figlio.setProcessChannelMode(QProcess::ForwardedChannels);
    figlio.start(QCoreApplication::applicationFilePath(), {out.path(), QStringLiteral("demo")});
    if (!figlio.waitForFinished(300000) || figlio.exitCode() != 0) ++failures;
    return failures;
}
