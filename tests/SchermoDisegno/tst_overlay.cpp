// The overlay on a real X server under a window manager, without a compositor and with picom: it is
// click-through and over the primary screen; while a mark is shown, the marked control's middle shows the
// control itself (without a compositor the window is cut to the marks' strokes, so the screen never goes
// black behind it), the strokes show, and the panel stays above the overlay.
#include "../Schermo/Fixture.h"

#include "Buddy/BuddyScheme.h"
#include "Core/Finestre.h"
#include "FakeServer.h"
#include "Platform/Compositore.h"
#include "Schermo/Schermo.h"
#include "SchermoDisegno/Disegno.h"
#include "WebTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

namespace {

// The screen as it shows (with a compositor: what it composed).
QColor onScreen(QPoint p) {
    xcb_get_image_reply_t *r = xcb_get_image_reply(
        connection(), xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, root(), p.x(), p.y(), 1, 1, ~0u),
        nullptr);
    if (!r) return {};
    const uint8_t *d = xcb_get_image_data(r);
    const QColor c(d[2], d[1], d[0]);
    free(r);
    return c;
}

bool green(QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 80; }
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// The child of the root window that holds `w` (its frame under a window manager).
xcb_window_t topLevel(xcb_window_t w) {
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *t =
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), w), nullptr);
        if (!t) return w;
        const bool top = t->parent == t->root;
        const xcb_window_t parent = t->parent;
        free(t);
        if (top) return w;
        w = parent;
    }
    return w;
}

// Where `a` and `b` stand in the stack of the root's children, bottom to top.
std::pair<int, int> stackPlaces(xcb_window_t a, xcb_window_t b) {
    xcb_query_tree_reply_t *t =
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), root()), nullptr);
    std::pair<int, int> out{-1, -1};
    if (!t) return out;
    const xcb_window_t *kids = xcb_query_tree_children(t);
    for (int i = 0; i < xcb_query_tree_children_length(t); ++i) {
        if (kids[i] == a) out.first = i;
        if (kids[i] == b) out.second = i;
    }
    free(t);
    return out;
}

QJsonObject evidenzia(QRectF r) {
    return QJsonObject{
        {"tipo", "evidenzia"}, {"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}};
}

} // namespace

class TstOverlay : public QObject {
    Q_OBJECT

    FakeServer fake;
    QQmlEngine *engine = nullptr;
    std::unique_ptr<Fixture> app;
    QProcess picom;
    Schermo &s() { return Schermo::shared(); }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        qputenv("LUMETTO_SERVER", fake.base().toUtf8());
        engine = new QQmlEngine(this);
        Finestre::shared().usa(*engine);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        app = std::make_unique<Fixture>(
            QStringList{"--at", QStringLiteral("0,0,%1,%2").arg(screen.width()).arg(screen.height()),
                        "--colour", "#00ff00"});
        QVERIFY(app->start());
        QVERIFY(!Compositore::attivo());
    }

    void cleanupTestCase() {
        picom.kill();
        picom.waitForFinished(5000);
    }

    void marksOverTheScreen_data() {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("no compositor") << false;
        QTest::newRow("picom") << true;
    }
    void marksOverTheScreen() {
        QFETCH(bool, compositor);
        if (compositor) {
            const QString exe = QStandardPaths::findExecutable("picom");
            if (exe.isEmpty()) QSKIP("picom is not installed (scripts/setup installs it)");
            picom.start(exe, {"--backend", "xrender", "--config", "/dev/null"});
            QVERIFY(picom.waitForStarted(10000));
            QTRY_VERIFY_WITH_TIMEOUT(Compositore::attivo(), 20000);
        }
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        s().apri();
        QQuickWindow *panel = s().pannello();
        Disegno *overlay = s().overlay();
        QVERIFY(panel && overlay);
        QCOMPARE(overlay->geometry(), screen);
        QVERIFY(overlay->flags() & Qt::WindowTransparentForInput);
        QVERIFY(overlay->flags() & Qt::X11BypassWindowManagerHint);
        QCOMPARE(overlay->sagomato(), !compositor);
        QCOMPARE(overlay->isVisible(), compositor); // without a compositor: no marks, no window at all
        QVERIFY(QTest::qWaitForWindowExposed(panel, 20000));

        // The panel's rounded corners: without a compositor the window is cut to the card, so the corner
        // shows what lies under it, not a black square.
        const QPoint corner = panel->mapToGlobal(QPoint(3, 3));
        QTRY_VERIFY_WITH_TIMEOUT(green(onScreen(corner)), 20000);
        QCOMPARE(panel->mask().isEmpty(), compositor);

        // One mark on the fixture, one around the panel's field: its outline runs through the panel.
        auto *invio = panel->findChild<QQuickItem *>("invio"); // the send button, in the field's bar
        QVERIFY(invio && invio->parentItem());
        const QRectF bar =
            invio->parentItem()->mapRectToScene(QRectF(QPointF(0, 0), invio->parentItem()->size()));
        const QRectF barOnScreen(panel->mapToGlobal(bar.topLeft().toPoint()), bar.size());
        const QRectF control(0.4, 0.6, 0.02, 0.02); // small, as a menu's title: glows would pile up over it
        const QRectF field(barOnScreen.x() / screen.width(), barOnScreen.y() / screen.height(),
                           barOnScreen.width() / screen.width(), barOnScreen.height() / screen.height());
        // Just under the bar, inside the panel's card: the panel's own pixels before any mark.
        const QPoint underBar(int(barOnScreen.center().x()), int(barOnScreen.bottom() + 3));
        QTRY_VERIFY_WITH_TIMEOUT(!green(onScreen(underBar)), 20000);
        QTest::qWait(300);
        const QColor panelPixel = onScreen(underBar);
        fake.queue("POST", Schermo::stepPath,
                   FakeServer::Reply{200, QJsonDocument(QJsonObject{{"id", "t1"},
                                                                    {"bolle", QJsonArray{"qui"}},
                                                                    {"passo", 1},
                                                                    {"fine", false},
                                                                    {"segni", QJsonArray{evidenzia(control),
                                                                                         evidenzia(field)}}})
                                              .toJson()});
        QVERIFY(s().passo("dove"));
        QTRY_VERIFY_WITH_TIMEOUT(s().segni().size() == 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isExposed(), 20000);
        QVERIFY(overlay->vivo());

        // The marked control's middle shows the control; its outline shows the mark.
        const QRect mark(int(control.x() * screen.width()), int(control.y() * screen.height()),
                         int(control.width() * screen.width()), int(control.height() * screen.height()));
        QTest::qWait(1000); // the outline has drawn itself in
        for (int i = 0; i < 5; ++i) {
            const QColor middle = onScreen(mark.center());
            QVERIFY2(green(middle), qPrintable(middle.name()));
            const QColor inside = onScreen(mark.center() + QPoint(mark.width() / 4, mark.height() / 4));
            QVERIFY2(green(inside), qPrintable(inside.name()));
            QTest::qWait(150);
        }
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(QPoint(mark.center().x(), mark.bottom() + 3)).blue() > 200, 20000);
        if (!compositor) QVERIFY(!overlay->mask().contains(mark.center()));

        // The panel is above the overlay: its pixels are its own where the second mark's glow runs.
        const auto [overlayAt, panelAt] =
            stackPlaces(xcb_window_t(overlay->winId()), topLevel(xcb_window_t(panel->winId())));
        QVERIFY(overlayAt >= 0 && panelAt >= 0);
        QVERIFY2(overlayAt < panelAt,
                 qPrintable(QStringLiteral("overlay %1, panel %2").arg(overlayAt).arg(panelAt)));
        for (int i = 0; i < 5; ++i) {
            const QColor now = onScreen(underBar);
            QVERIFY2(near(now, panelPixel), qPrintable(now.name() + " against " + panelPixel.name()));
            QTest::qWait(150);
        }

        // The marked application asks to be raised (as a click on it does): the overlay stays over it.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection(), app->window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(connection());
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(QPoint(mark.center().x(), mark.bottom() + 3)).blue() > 200, 20000);
        const auto overlayOverApp = [&] {
            const auto [o, f] = stackPlaces(xcb_window_t(overlay->winId()), topLevel(app->window));
            return o > f;
        };
        QTRY_VERIFY_WITH_TIMEOUT(overlayOverApp(), 20000);

        s().chiudi();
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), 20000);
    }
};

LUMETTO_WEB_TEST_MAIN(TstOverlay)
#include "tst_overlay.moc"
