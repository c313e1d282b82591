// A window counts as covered only while other windows hide all of it, as a real X server reports it.
#include "Platform/Coperta.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

// Shows a 200 by 150 window, lays a second one over it and checks what Coperta reports through its
// property and its change signal. Rows that hide the window expect a change each way; the others
// expect silence, which is checked only after a third window has been exposed.
class TstCoperta : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A skip here skips every test of the class.
        if (QGuiApplication::platformName() != u"xcb") QSKIP("only an X server reports covered windows");
    }

    void coveredOnlyWhenWhollyHidden_data() {
        QTest::addColumn<QRect>("cover");
        QTest::addColumn<bool>("covered");
        QTest::newRow("wholly") << QRect(50, 50, 300, 300) << true;
        QTest::newRow("exactly") << QRect(100, 100, 200, 150) << true;
        // Starts 50 pixels further right and down, so a strip at the left and top stays visible.
        QTest::newRow("partly") << QRect(150, 150, 300, 300) << false;
        QTest::newRow("elsewhere") << QRect(500, 500, 100, 100) << false;
    }
    void coveredOnlyWhenWhollyHidden() {
        QFETCH(QRect, cover);
        QFETCH(bool, covered);
        QWindow window;
        window.setFlag(Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Coperta coperta(&window);
        QVERIFY(!coperta.coperta());
        QSignalSpy changed(&coperta, &Coperta::copertaChanged);

        QWindow above;
        above.setFlag(Qt::FramelessWindowHint);
        above.setGeometry(cover);
        above.show();
        QVERIFY(QTest::qWaitForWindowExposed(&above));
        if (covered) {
            // The server's notice arrives through the event loop, so the check is repeated until
            // it holds or times out.
            QTRY_VERIFY(coperta.coperta());
            above.hide();
            QTRY_VERIFY(!coperta.coperta());
            // One change on covering and one on uncovering.
            QCOMPARE(changed.count(), 2);
        } else {
            // A round trip to the server: every notification it sent before has arrived after it.
            QWindow probe;
            // Lies clear of both windows, whose furthest edge is below 600, so it covers nothing
            // itself.
            probe.setGeometry(700, 700, 10, 10);
            probe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            QVERIFY(!coperta.coperta());
            QCOMPARE(changed.count(), 0);
        }
    }
};

QTEST_MAIN(TstCoperta)
#include "tst_coperta.moc"
