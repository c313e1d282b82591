// The mascot page under a real X server: while other windows wholly cover the mascot's window the page is
// hidden, so it stops animating; uncovered, it shows again.
#include "BuddyTest.h"

class TstBuddyCovered : public QObject {
    Q_OBJECT

private slots:
    void coveredWindowHidesThePage() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("only an X server reports covered windows");
        failOnUnexpectedWarnings();
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> window = showBuddyWindow(engine);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(Buddy::shared().pronto(), 20000);
        const QString visibility = QStringLiteral("document.visibilityState");
        QTRY_COMPARE(runScript(visibility).toString(), "visible");

        QWindow above;
        above.setFlag(Qt::FramelessWindowHint);
        above.setGeometry(window->frameGeometry().adjusted(-10, -10, 10, 10));
        above.show();
        QTRY_COMPARE(runScript(visibility).toString(), "hidden");
        above.hide();
        QTRY_COMPARE(runScript(visibility).toString(), "visible");
    }
};

LUMETTO_WEB_TEST_MAIN(TstBuddyCovered)
#include "tst_buddy_covered.moc"
