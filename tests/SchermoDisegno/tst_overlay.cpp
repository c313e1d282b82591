// The overlay on a real X server: click-through and over the primary screen; without a compositor it is
// cut to its marks (and absent without marks), so the screen never goes black behind it; with one it
// stays whole and see-through.
#include "../Schermo/Fixture.h"

#include "Buddy/BuddyScheme.h"
#include "Core/Finestre.h"
#include "FakeServer.h"
#include "Platform/Compositore.h"
#include "Schermo/Schermo.h"
#include "SchermoDisegno/Disegno.h"
#include "WebTest.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LumettoPlugin)

namespace {

const QByteArray answer = R"({"id":"t1","bolle":["qui"],"passo":1,"fine":false,)"
                          R"("segni":[{"tipo":"evidenzia","x":0.4,"y":0.4,"w":0.1,"h":0.05}]})";

// The screen as the X server shows it (no compositor: the windows drawn on the root).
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

} // namespace

class TstOverlay : public QObject {
    Q_OBJECT

    FakeServer fake;
    QQmlEngine *engine = nullptr;
    std::unique_ptr<Fixture> app;
    Schermo &s() { return Schermo::shared(); }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        fake.setDefault("POST", Schermo::stepPath, FakeServer::Reply{200, answer});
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

    void withoutACompositorOnlyTheMarksShow() {
        s().apri();
        QQuickWindow *overlay = s().overlay();
        QVERIFY(overlay);
        QCOMPARE(overlay->geometry(), QGuiApplication::primaryScreen()->geometry());
        QVERIFY(overlay->flags() & Qt::WindowTransparentForInput);
        QVERIFY(overlay->flags() & Qt::X11BypassWindowManagerHint);
        QVERIFY(!overlay->isVisible()); // nothing to show: no window at all

        QVERIFY(s().passo("dove"));
        QTRY_VERIFY_WITH_TIMEOUT(!s().segni().isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isExposed(), 20000);
        auto *disegno = overlay->findChild<Disegno *>();
        QVERIFY(disegno && disegno->vivo());
        QCOMPARE(overlay->mask(), disegno->ingombro());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(!overlay->mask().contains(QPoint(10, screen.height() - 10)));

        // Far from the mark the application shows as it is; on the mark's outline, the mark.
        const QRectF outline = std::get<Forme::Evidenza>(disegno->forme().first()).r;
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(QPoint(10, screen.height() - 10)) == QColor(0, 255, 0), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(QPoint(int(outline.center().x()), int(outline.top()))).blue() > 200,
                                 20000);

        s().chiudi();
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), 20000);
    }

    // A compositor (here: this test owning its selection) gets the whole overlay, marks or not.
    void withACompositorTheOverlayIsWhole() {
        const xcb_window_t owner = xcb_generate_id(connection());
        xcb_create_window(connection(), XCB_COPY_FROM_PARENT, owner, root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(connection(), owner, atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        xcb_flush(connection());
        QTRY_VERIFY_WITH_TIMEOUT(Compositore::attivo(), 20000);

        s().apri();
        QQuickWindow *overlay = s().overlay();
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), 20000);
        QVERIFY(overlay->mask().isEmpty());
        QCOMPARE(overlay->geometry(), QGuiApplication::primaryScreen()->geometry());
        s().chiudi();
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), 20000);
        xcb_destroy_window(connection(), owner);
        xcb_flush(connection());
    }
};

LUMETTO_WEB_TEST_MAIN(TstOverlay)
#include "tst_overlay.moc"
