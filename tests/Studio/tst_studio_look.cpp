// The study kit as the OpenGL scene graph draws it (under Xvfb): the capsule buttons' fills and the glass
// area's rounded clip, hairline and shadow; and the code and library screens in their glass areas, with
// the real stand-in's pages. With LUMETTO_SHOTS set to a folder, the pictures are saved there, light and
// dark, to be looked at.
#include "Core/Defaults.h"
#include "Kit/Ink.h"
#include "StandinFixture.h"
#include "Studio/Codice.h"
#include "Studio/LabWeb.h"
#include "WebTest.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace {

struct Scene {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    bool load(const QByteArray &qml) {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window) qWarning().noquote() << component.errorString();
        return window && QTest::qWaitForWindowExposed(window.get());
    }
    // The window's picture once `ready` holds and two more frames have been drawn.
    QImage picture(const std::function<bool()> &ready = [] { return true; }) {
        if (!QTest::qWaitFor(ready, 15000)) return {};
        for (int i = 0; i < 2; ++i) {
            QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
            window->update();
            swapped.wait(5000);
        }
        return window->grabWindow();
    }
};

void keep(const QImage &image, const QString &name) {
    const QString folder = qEnvironmentVariable("LUMETTO_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + (Ink::shared().scuro() ? "-dark" : "-light") + ".png"));
}

// Colour distance, channel by channel.
int distance(QRgb a, QColor b) {
    return std::max(
        {std::abs(qRed(a) - b.red()), std::abs(qGreen(a) - b.green()), std::abs(qBlue(a) - b.blue())});
}

const QColor backdrop(0xD8, 0x60, 0x60);

} // namespace

class TstStudioLook : public QObject {
    Q_OBJECT
    Standin standin;

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("effects are drawn by the OpenGL scene graph only");
        QVERIFY(standin.start());
        LabWeb::shared().setLab(standin.base());
    }
    void init() { failOnUnexpectedWarnings(); }

    void buttons_data() {
        QTest::addColumn<bool>("scuro");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The primary fill is the study's dark violet; the others are glass over what lies behind, with a
    // hairline; pressed, the whole button fades.
    void buttons() {
        QFETCH(bool, scuro);
        Ink::shared().setScuro(scuro);
        Scene scene;
        QVERIFY(scene.load(
            "import QtQuick\nimport Lumetto\n"
            "Window { width: 460; height: 90; visible: true; color: '#6a8fb8'\n"
            "  Row { x: 16; y: 16; spacing: 10\n"
            "    Pillola { objectName: 'primo'; text: 'run'; simbolo: 'play.fill'; primo: true }\n"
            "    Pillola { objectName: 'rosso'; text: 'delete'; rosso: true }\n"
            "    Pillola { objectName: 'plain'; text: 'Notes' }\n"
            "    Pillola { objectName: 'grande'; text: 'explain it'; primo: true; grande: true } } }"));
        const QImage image = scene.picture();
        keep(image, "pillole");
        auto *primo = scene.window->findChild<QQuickItem *>("primo");
        auto *plain = scene.window->findChild<QQuickItem *>("plain");
        auto *grande = scene.window->findChild<QQuickItem *>("grande");
        QVERIFY(primo && plain && grande);
        const QPointF fill = primo->mapToScene({4, primo->height() / 2});
        QVERIFY2(distance(image.pixel(fill.toPoint()), QColor(0x3B, 0x32, 0x94)) <= 3,
                 qPrintable(QColor(image.pixel(fill.toPoint())).name()));
        // Glass: lighter than the window behind it, less so in the dark.
        const QPointF glass = plain->mapToScene({4, plain->height() / 2});
        const int lift = qGray(image.pixel(glass.toPoint())) - qGray(QColor(0x6a, 0x8f, 0xb8).rgb());
        QVERIFY2(scuro ? (lift > 3 && lift < 30) : lift > 60, qPrintable(QString::number(lift)));
        QTest::mousePress(scene.window.get(), Qt::LeftButton, {}, plain->mapToScene({10, 10}).toPoint());
        QCOMPARE(plain->opacity(), 0.75);
        QTest::mouseRelease(scene.window.get(), Qt::LeftButton, {}, plain->mapToScene({10, 10}).toPoint());
        QCOMPARE(plain->opacity(), 1.0);
        Ink::shared().setScuro(false);
    }

    // Content reaching into the corners is cut along the rounded shape, the hairline stays visible inside
    // the clip, and the shadow falls below the area but not inside it.
    void glassArea() {
        Scene scene;
        QVERIFY(scene.load("import QtQuick\nimport Lumetto\n"
                           "Window { width: 400; height: 320; visible: true; color: '#d86060'\n"
                           "  GlassArea { objectName: 'area'; x: 50; y: 40; width: 300; height: 200\n"
                           "    Rectangle { anchors.fill: parent; color: '#2050c0' } } }"));
        const QImage image = scene.picture();
        keep(image, "glass-area");
        QVERIFY(distance(image.pixel(200, 140), QColor(0x20, 0x50, 0xC0)) <= 2); // inside
        QVERIFY(distance(image.pixel(52, 42), backdrop) <= 6);                   // cut corner
        QVERIFY(distance(image.pixel(349, 140), QColor(0x20, 0x50, 0xC0)) > 20); // the hairline
        const int below = qGray(image.pixel(200, 252)), far = qGray(image.pixel(200, 310));
        QVERIFY2(below < far - 2, qPrintable(QString("%1 %2").arg(below).arg(far))); // the shadow
    }

    void screens_data() {
        QTest::addColumn<bool>("scuro");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The code screen with a run's output and error, and the library page, each in its glass area over the
    // sky: the pane sits under the editor, inside the rounded clip.
    void screens() {
        QFETCH(bool, scuro);
        Ink::shared().setScuro(scuro);
        Codice &codice = Codice::shared();
        codice.setTesto([] { return QStringLiteral("console.log('ciao');\nnope()\n"); });
        codice.setAperto(QStringLiteral("prova.js"));
        Scene scene;
        QVERIFY(scene.load("import QtQuick\nimport Lumetto\n"
                           "Window { width: 900; height: 560; visible: true\n"
                           "  Sky { anchors.fill: parent }\n"
                           "  GlassArea { x: 10; y: 10; width: 520; height: 540\n"
                           "    CodiceView { anchors.fill: parent } }\n"
                           "  GlassArea { x: 550; y: 10; width: 340; height: 540\n"
                           "    LabWebView { anchors.fill: parent; url: LabWeb.libreria } } }"));
        auto *bridge = scene.window->findChild<QObject *>("bridge");
        QVERIFY(bridge);
        QTRY_VERIFY_WITH_TIMEOUT(bridge->property("pronto").toBool(), 15000);
        codice.esegui();
        QTRY_VERIFY_WITH_TIMEOUT(!codice.eseguendo(), 15000);
        QCOMPARE(codice.output(), QString("ciao"));
        auto *pane = scene.window->findChild<QQuickItem *>("pannello");
        QVERIFY(pane && pane->isVisible());
        const QImage image = scene.picture([&] {
            return runScript(LabWeb::shared().madeWeb(), "document.readyState").toString() == "complete";
        });
        keep(image, "studio");
        // The pane's dark ground, under the editor.
        const QPointF inPane = pane->mapToScene({pane->width() / 2, pane->height() - 3});
        QVERIFY2(distance(image.pixel(inPane.toPoint()), Ink::outputFondo()) <= 3,
                 qPrintable(QColor(image.pixel(inPane.toPoint())).name()));
        codice.setAperto(std::nullopt);
        Ink::shared().setScuro(false);
    }
};

LUMETTO_WEB_TEST_MAIN(TstStudioLook)
#include "tst_studio_look.moc"
