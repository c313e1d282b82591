// The panel and the overlay under a window manager (openbox on Xvfb), driven from outside with xdotool
// as a user would: the shortcut, the handle, typing, a click through the overlay onto the fixture
// application, against the real stand-in.
#include "../Schermo/Fixture.h"

#include "Buddy/BuddyScheme.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "FakeServer.h"
#include "Impostazioni/Scorciatoia.h"
#include "Schermo/Schermo.h"
#include "SchermoDisegno/Disegno.h"
#include "StandinFixture.h"
#include "WebTest.h"

#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

namespace {

void xdotool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    QVERIFY2(p.waitForFinished(30000), "xdotool did not finish");
    QCOMPARE(p.exitCode(), 0);
}

QList<quint32> x11Property(quint32 window, const char *name) {
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_ATOM_ANY, 0, 16), nullptr);
    QList<quint32> out;
    if (r && r->format == 32) {
        const auto *v = static_cast<const quint32 *>(xcb_get_property_value(r));
        out = QList<quint32>(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return out;
}

QPoint defaultSpot() {
    const QRect v = QGuiApplication::primaryScreen()->availableGeometry();
    return QPoint(v.x() + v.width() / 2 - 240, v.y() + int(0.22 * v.height()));
}

std::optional<QPoint> saved() {
    const std::optional<double> x = Defaults::shared().number("pannelloX"),
                                y = Defaults::shared().number("pannelloTop");
    if (!x || !y) return std::nullopt;
    return QPoint(int(*x), int(*y));
}

// An item of the window's scene by its name (a repeater's items are not the window's children).
QQuickItem *inScena(QQuickItem *item, const QString &name) {
    if (item->objectName() == name) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = inScena(child, name)) return found;
    return nullptr;
}
QQuickItem *inScena(QQuickWindow *window, const QString &name) {
    return inScena(window->contentItem(), name);
}

} // namespace

// The thread's height each time its spring starts to run.
class Partenze : public QObject {
    Q_OBJECT
    QQuickItem *m_thread;

public:
    explicit Partenze(QQuickItem *thread) : m_thread(thread) {}
    QList<double> alte;

public slots:
    void corre(bool running) {
        if (running) alte.append(m_thread->height());
    }
};

class TstPannelloWm : public QObject {
    Q_OBJECT

    Standin standin;
    std::unique_ptr<Fixture> app;
    QQmlEngine *engine = nullptr;
    QQuickWindow *principale = nullptr;

    Schermo &s() { return Schermo::shared(); }
    void toggle() { xdotool({"key", "ctrl+alt+v"}); }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        QVERIFY(standin.start());
        qputenv("LUMETTO_SERVER", standin.base().toUtf8());
        qunsetenv("LUMETTO_SCHERMO");
        engine = new QQmlEngine(this);
        Finestre::shared().usa(*engine);
        s().setUmano([] { return Chat::shared().chiediUmano(); });
        s().pausaFatto = std::chrono::milliseconds(1200);
        s().avvia(); // the accessibility bus on before the fixture starts
        app = std::make_unique<Fixture>(QStringList{"--at", "100,100,700,500"});
        QVERIFY(app->start());
        QTRY_VERIFY_WITH_TIMEOUT(s().ultimaApp() && s().ultimaApp()->pid == app->pid(), 20000);

        principale = new QQuickWindow;
        principale->setTitle("main");
        principale->setGeometry(900, 600, 400, 300);
        principale->show();
        QVERIFY(QTest::qWaitForWindowExposed(principale));
        Scorciatoia::shared().registra([this] {
            if (s().aperto())
                s().chiudi();
            else
                s().apri();
        });
    }
    void cleanupTestCase() { delete principale; }

    // The shortcut opens the panel at its default spot, focused, and hides the main window; the panel
    // grows downwards from its top-left corner.
    void theShortcutOpensThePanel() {
        QVERIFY(!saved());
        toggle();
        QTRY_VERIFY_WITH_TIMEOUT(s().aperto(), 20000);
        QQuickWindow *panel = s().pannello();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QTRY_COMPARE_WITH_TIMEOUT(panel->position(), defaultSpot(), 20000);
        QCOMPARE(panel->width(), 460);
        const QList<quint32> desktops = x11Property(quint32(panel->winId()), "_NET_WM_DESKTOP");
        QCOMPARE(desktops, QList<quint32>{0xFFFFFFFF}); // on every desktop
        QTRY_VERIFY_WITH_TIMEOUT(!principale->isVisible(), 20000);
        QCOMPARE(s().principale(), principale);
        auto *campo = panel->findChild<QQuickItem *>("campo");
        QVERIFY(campo);
        QTRY_VERIFY_WITH_TIMEOUT(campo->hasActiveFocus(), 20000);

        // The thread springs open: when the spring starts, the thread still has its old height.
        auto *thread = panel->findChild<QQuickItem *>("thread");
        QVERIFY(thread);
        QObject *molla = thread->property("molla").value<QObject *>();
        QVERIFY(molla);
        Partenze partenze(thread);
        QVERIFY(connect(molla, SIGNAL(runningChanged(bool)), &partenze, SLOT(corre(bool))));
        const int before = panel->height();
        Item it;
        it.at = 1;
        it.from = "ai";
        it.ev = Ev{"bubble", "a line that arrives\nand grows the panel\nby three lines", std::nullopt,
                   std::nullopt};
        Chat::shared().rowModel()->append(Row::item(it));
        QTRY_VERIFY_WITH_TIMEOUT(!partenze.alte.isEmpty() && !molla->property("running").toBool(), 20000);
        const double open = thread->height();
        QVERIFY2(
            open > 30 && partenze.alte.first() < open - 30,
            qPrintable(QStringLiteral("started at %1, ended at %2").arg(partenze.alte.first()).arg(open)));
        QTRY_VERIFY_WITH_TIMEOUT(panel->height() > before + 30, 20000);
        QTest::qWait(200); // the window manager's answer to the resize
        QTRY_COMPARE_WITH_TIMEOUT(panel->position(), defaultSpot(), 20000);
        QVERIFY(!saved());
    }

    // A program's move saves nothing; a drag by the handle saves where it ends.
    void aDragByTheHandleSaves() {
        QQuickWindow *panel = s().pannello();
        QVERIFY(panel && panel->isVisible());
        panel->setPosition(defaultSpot() + QPoint(37, 21));
        QTRY_COMPARE_WITH_TIMEOUT(panel->position(), defaultSpot() + QPoint(37, 21), 20000);
        QVERIFY(!saved());

        // The handle: the panel's bottom margin, under no control.
        const QPoint start = panel->position();
        QPoint pointer = start + QPoint(40, panel->height() - 4);
        const auto moveTo = [&](QPoint p) {
            pointer = p;
            xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        };
        moveTo(pointer);
        xdotool({"mousedown", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(s().trascinando(), 20000);
        for (int i = 0; i < 10; ++i) {
            moveTo(pointer + QPoint(12, 8));
            QTRY_COMPARE_WITH_TIMEOUT(panel->position(), start + QPoint(12, 8) * (i + 1), 20000);
        }
        xdotool({"mouseup", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(saved(), std::optional(panel->position()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!s().trascinando(), 20000);
        // The drag's spot is kept as the panel grows.
        const QPoint spot = panel->position();
        Item it;
        it.at = 2;
        it.from = "ai";
        it.ev = Ev{"bubble", "one more line", std::nullopt, std::nullopt};
        const int before = panel->height();
        Chat::shared().rowModel()->append(Row::item(it));
        QTRY_VERIFY_WITH_TIMEOUT(panel->height() > before, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(panel->position(), spot, 20000);
        QCOMPARE(saved(), std::optional(spot));
    }

    // The next start (a session of its own) opens the panel where the drag left it.
    void theNextStartOpensThere() {
        const std::optional<QPoint> spot = saved();
        QVERIFY(spot);
        Schermo::Parti parti;
        parti.chatServer = standin.base();
        parti.finestre = true;
        Schermo next(std::move(parti));
        next.apri();
        QVERIFY(next.pannello());
        QTRY_COMPARE_WITH_TIMEOUT(next.pannello()->position(), *spot, 20000);
        next.chiudi();
        QTRY_VERIFY_WITH_TIMEOUT(!next.pannello()->isVisible(), 20000);
        // Closing with no window of its own hidden brought back the first ordinary window: ours again.
        QTRY_VERIFY_WITH_TIMEOUT(principale->isVisible() && principale->isActive(), 20000);
        principale->hide();
        s().pannello()->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(s().pannello()->isActive(), 20000);
    }

    // The whole guided task: a typed request goes to the screen, the overlay marks the control, a click
    // on it reaches the fixture through the overlay and sends "fatto", and the stand-in ends the task.
    void aGuidedTaskEndToEnd() {
        QQuickWindow *panel = s().pannello();
        QTRY_VERIFY_WITH_TIMEOUT(panel->isActive(), 20000);
        xdotool({"type", "--delay", "20", "how do I press the Salva button?"});
        auto *campo = panel->findChild<QQuickItem *>("campo");
        QTRY_COMPARE_WITH_TIMEOUT(campo->property("text").toString(), "how do I press the Salva button?",
                                  20000);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isActive() && campo->hasActiveFocus(), 20000);
        xdotool({"key", "Return"});
        QTRY_VERIFY2_WITH_TIMEOUT(!s().voci().isEmpty(),
                                  qPrintable(QStringLiteral("field \"%1\", chat rows %2, routing %3")
                                                 .arg(campo->property("text").toString())
                                                 .arg(Chat::shared().rows().size())
                                                 .arg(s().smisto())),
                                  20000);
        QCOMPARE(s().voci().first().testo, "how do I press the Salva button?");
        QTRY_COMPARE_WITH_TIMEOUT(campo->property("text").toString(), QString(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!s().occupato() && s().voci().size() == 2, 60000);
        QCOMPARE(s().voci().last().testo, "click «Salva»");
        QVERIFY(s().bersaglio());
        QWindow *overlay = s().overlay();
        QVERIFY(overlay);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), 20000);
        QCOMPARE(overlay->geometry(), QGuiApplication::primaryScreen()->geometry());

        // The fixture's button: its window at (100, 100) in the frame the window manager gave it.
        const Riquadro r = *s().bersaglio();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint centre(int((r.x + r.w / 2) * screen.width()), int((r.y + r.h / 2) * screen.height()));
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
        QVERIFY(app->said("pressed"));
        QTRY_VERIFY_WITH_TIMEOUT(s().voci().size() >= 3, 20000);
        QCOMPARE(s().voci().at(2).testo, "fatto");
        QTRY_VERIFY_WITH_TIMEOUT(!s().occupato() && s().voci().size() == 4, 60000);
        QCOMPARE(s().voci().last().testo, "fatto! serve altro?");
        QVERIFY(!s().sessione());
    }

    // Esc in the field closes the panel; the shortcut opens it again with the field focused.
    void escCloses() {
        QQuickWindow *panel = s().pannello();
        auto *campo = panel->findChild<QQuickItem *>("campo");
        panel->requestActivate(); // the last step handed the focus back to the fixture
        QTRY_VERIFY_WITH_TIMEOUT(panel->isActive() && campo->hasActiveFocus(), 20000);
        xdotool({"key", "Escape"});
        QTRY_VERIFY_WITH_TIMEOUT(!s().aperto(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible() && principale->isVisible(), 20000);
        toggle();
        QTRY_VERIFY_WITH_TIMEOUT(s().aperto() && panel->isVisible(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(campo->hasActiveFocus(), 20000);
        QVERIFY(!principale->isVisible());
    }

    // A step the server holds for a human check: the check shows in the panel, which grows to take it;
    // a click on the widget's box lets the same step through, and the sheet goes.
    void theHumanCheckShowsInThePanel() {
        Standin checked({"--screen-check", "1"});
        QVERIFY(checked.start());
        qputenv("LUMETTO_SCHERMO", checked.base().toUtf8());
        qputenv("LUMETTO_TURNSTILE_HOST", checked.base().toUtf8()); // its widget issues the tokens it takes
        QQuickWindow *panel = s().pannello();
        QVERIFY(panel->isVisible());
        QVERIFY(!inScena(panel, "umano"));
        const qsizetype bubbles = s().voci().size();
        const int before = panel->height();

        QVERIFY(s().passo("press Salva"));
        QTRY_VERIFY_WITH_TIMEOUT(Chat::shared().needsHuman(), 30000);
        QQuickItem *umano = nullptr, *widget = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((umano = inScena(panel, "umano")) &&
                                     (widget = umano->findChild<QQuickItem *>("widget")) &&
                                     widget->isVisible(),
                                 20000);
        const double sheet = umano->height();
        QVERIFY(sheet > widget->height());
        QTRY_VERIFY_WITH_TIMEOUT(panel->height() >= before + sheet, 20000);
        const int tall = panel->height();
        QVERIFY(s().occupato());
        // The widget draws its box once its script has loaded.
        const QPoint frame = widget->mapToScene(QPointF(160, 1)).toPoint();
        const QColor blank = panel->grabWindow().pixelColor(frame);
        QTRY_VERIFY_WITH_TIMEOUT(panel->grabWindow().pixelColor(frame) != blank, 20000);
        const QPoint box = panel->position() + widget->mapToScene(QPointF(37, 40)).toPoint();
        xdotool({"mousemove", QString::number(box.x()), QString::number(box.y()), "click", "1"});

        QTRY_VERIFY_WITH_TIMEOUT(!Chat::shared().needsHuman(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!inScena(panel, "umano"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!s().occupato(), 60000);
        QCOMPARE(s().voci().size(), bubbles + 2);
        QCOMPARE(s().voci().last().testo, "click «Salva»"); // the step went through with the token
        QTRY_VERIFY_WITH_TIMEOUT(panel->height() < tall - sheet / 2, 20000);
        s().nuova();
        qunsetenv("LUMETTO_SCHERMO");
        qunsetenv("LUMETTO_TURNSTILE_HOST");
    }

    // Presses on the panel itself are not clicks on the target.
    void pressesOnThePanelDoNotCount() {
        QQuickWindow *panel = s().pannello();
        // Arm a target right under the panel's handle.
        FakeServer fake;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint handle = panel->position() + QPoint(40, panel->height() - 4);
        const QByteArray answer =
            QStringLiteral(R"({"id":"t9","bolle":["qui"],"passo":1,"fine":false,"segni":[],)"
                           R"("bersaglio":{"x":%1,"y":%2,"w":0,"h":0}})")
                .arg(double(handle.x()) / screen.width())
                .arg(double(handle.y()) / screen.height())
                .toUtf8();
        fake.setDefault("POST", Schermo::stepPath, FakeServer::Reply{200, answer});
        qputenv("LUMETTO_SCHERMO", fake.base().toUtf8());
        QVERIFY(s().passo("arm"));
        QTRY_VERIFY_WITH_TIMEOUT(!s().occupato() && s().bersaglio(), 60000);
        xdotool({"mousemove", QString::number(handle.x()), QString::number(handle.y()), "click", "1"});
        QTest::qWait(1500); // longer than the automatic "fatto" would take
        QVERIFY(s().bersaglio());
        QCOMPARE(fake.count(Schermo::stepPath), 1);
        s().nuova();
        qunsetenv("LUMETTO_SCHERMO");
    }

    // Closing while a step runs cancels it and brings the main window back; the answer that comes
    // later changes nothing.
    void closingMidStep() {
        FakeServer fake;
        fake.setDefault("POST", Schermo::stepPath,
                        FakeServer::Reply{200,
                                          R"({"id":"t2","bolle":["late"],"passo":1,"fine":false,"segni":[]})",
                                          "application/json", 1500});
        qputenv("LUMETTO_SCHERMO", fake.base().toUtf8());
        const qsizetype bubbles = s().voci().size();
        QVERIFY(s().passo("slow one"));
        QVERIFY(fake.waitFor(Schermo::stepPath, 1));
        toggle();
        QTRY_VERIFY_WITH_TIMEOUT(!s().aperto(), 20000);
        QVERIFY(!s().occupato());
        QTRY_VERIFY_WITH_TIMEOUT(principale->isVisible(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!s().pannello()->isVisible(), 20000);
        QVERIFY(!s().overlay()->isVisible());
        QTest::qWait(2500); // past the late answer
        QCOMPARE(s().voci().size(), bubbles + 1);
        QVERIFY(!s().sessione());
        qunsetenv("LUMETTO_SCHERMO");
    }
};

LUMETTO_WEB_TEST_MAIN(TstPannelloWm)
#include "tst_pannello_wm.moc"
