// The effects of the design kit as the OpenGL scene graph draws them (they need a real X server): the
// sky's clouds are blurred and glass panels cast their shadow.
#include "App/LumettoApp.h"
#include "Core/Defaults.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

class TstLook : public QObject {
    Q_OBJECT

    QImage render(const QByteArray &qml, QSize size) {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(qml, QUrl("qrc:/look.qml"));
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            qWarning().noquote() << component.errorString();
            return {};
        }
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(size);
        auto *item = qobject_cast<QQuickItem *>(object.get());
        item->setParentItem(window.contentItem());
        item->setSize(size);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return {};
        QTest::qWait(200);
        return window.grabWindow();
    }

    static int grey(QRgb c) { return qGray(c); }

private slots:
    void initTestCase() {
        LumettoApp::shared(); // the app's wiring: the kit's dark flag follows the appearance
        Defaults::shared().set("aspetto", "chiaro");
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("effects are drawn by the OpenGL scene graph only");
    }
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    // Along a line through the third cloud the brightness falls off gently: no edge anywhere.
    void cloudsAreBlurred() {
        const QImage image = render("import Lumetto\nSky {}", {1000, 700});
        QVERIFY(!image.isNull());
        const int y = 490; // the third cloud's centre, 480 wide
        int largestStep = 0;
        for (int x = 600; x < 990; ++x)
            largestStep =
                std::max(largestStep, std::abs(grey(image.pixel(x + 1, y)) - grey(image.pixel(x, y))));
        const int rise = grey(image.pixel(600, y)) - grey(image.pixel(990, y));
        QVERIFY2(rise > 8, qPrintable(QString::number(rise)));                // a cloud is there
        QVERIFY2(largestStep <= 2, qPrintable(QString::number(largestStep))); // and it is soft
    }

    // The blurred cloud layer is made once per size and appearance: frames drawn for anything else in the
    // window (here a spinning square) leave it alone, and the palette changes only the gradient.
    void cloudsAreMadeOncePerSizeAndAppearance() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Lumetto\nWindow { width: 600; height: 400; visible: true\n"
            "  Sky { objectName: 'sky'; anchors.fill: parent }\n"
            "  Rectangle { width: 20; height: 20; color: 'red'\n"
            "    RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: -1 } } }",
            QUrl("qrc:/clouds.qml"));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QObject *nuvole = window->findChild<QObject *>("nuvole");
        QVERIFY(nuvole);
        QSignalSpy frames(window.get(), &QQuickWindow::frameSwapped);
        auto renders = [&] { return nuvole->property("renders").toInt(); };
        // Waits for some frames, then checks the layer was made exactly `expected` times.
        auto afterFrames = [&](int expected) {
            frames.clear();
            return QTest::qWaitFor([&] { return frames.count() >= 10; }, 20000) && renders() == expected;
        };

        QVERIFY(afterFrames(1));
        window->resize(700, 500);
        QTRY_COMPARE(renders(), 2);
        QVERIFY(afterFrames(2));
        Defaults::shared().set("aspetto", "scuro");
        QTRY_COMPARE(renders(), 3);
        QVERIFY(afterFrames(3));
        window->findChild<QObject *>("sky")->setProperty("verde", true);
        QVERIFY(afterFrames(3));
        Defaults::shared().set("aspetto", "chiaro");
        QTRY_COMPARE(renders(), 4);
    }

    void glassCastsAShadowBelow() {
        const QImage image =
            render("import QtQuick\nimport Lumetto\nItem { Glass { x: 100; y: 100; width: 200; "
                   "height: 100; radius: 20; fill: \"transparent\" } }",
                   {400, 400});
        QVERIFY(!image.isNull());
        const int below = grey(image.pixel(200, 212)); // under the panel's bottom edge
        const int far = grey(image.pixel(200, 380));
        QVERIFY2(below < far, qPrintable(QStringLiteral("%1 %2").arg(below).arg(far)));
        QCOMPARE(image.pixelColor(200, 40), QColor(Qt::white)); // the shadow falls below, not above
        // It is moved down, not just spread round: 6 points under the bottom edge is darker than 6 points
        // over the top edge.
        const int under = grey(image.pixel(200, 206)), over = grey(image.pixel(200, 94));
        QVERIFY2(under < over, qPrintable(QStringLiteral("%1 %2").arg(under).arg(over)));
    }
};

QTEST_MAIN(TstLook)
#include "tst_look.moc"
