// Where the main window's content puts things, for each layout state: the docked card, the tab content,
// the menu button, the chat tab's free room at the top, the slide-over in and out, the centred sheet.
#include "App/RootLayout.h"
#include "Core/Defaults.h"

#include <QGuiApplication>
#include <QTest>

class TstRootLayout : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Defaults::shared().remove("latoChiuso");
        Defaults::shared().set("scheda", "chat");
    }

    void places_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("latoChiuso");
        QTest::addColumn<QString>("scheda");
        QTest::addColumn<QRectF>("tab");
        QTest::addColumn<qreal>("menuTop");
        QTest::addColumn<qreal>("chatTop");
        QTest::newRow("wide, docked")
            << 1000.0 << false << "chat" << QRectF(296, 0, 704, 700) << 22.0 << 16.0;
        QTest::newRow("760 is wide") << 760.0 << false << "chat" << QRectF(296, 0, 464, 700) << 22.0 << 16.0;
        QTest::newRow("wide, card closed")
            << 1000.0 << true << "chat" << QRectF(0, 0, 1000, 700) << 22.0 << 72.0;
        QTest::newRow("narrow") << 759.0 << false << "chat" << QRectF(0, 0, 759, 700) << 22.0 << 72.0;
        QTest::newRow("narrow, study tab")
            << 500.0 << false << "aulario" << QRectF(0, 0, 500, 700) << 10.0 << 60.0;
    }
    void places() {
        QFETCH(qreal, width);
        QFETCH(bool, latoChiuso);
        QFETCH(QString, scheda);
        QFETCH(QRectF, tab);
        QFETCH(qreal, menuTop);
        QFETCH(qreal, chatTop);
        Defaults::shared().set("latoChiuso", latoChiuso);
        Defaults::shared().set("scheda", scheda);
        RootLayout frame;
        frame.setWidth(width);
        frame.setHeight(700);
        QCOMPARE(frame.dockedRect(), QRectF(16, 16, 280, 668));
        QCOMPARE(frame.tabRect(), tab);
        QCOMPARE(frame.menuRect(), QRectF(16, menuTop, 42, 42));
        QCOMPARE(frame.chatTop(), chatTop);
    }

    // Exactly one of the chat, the workspace and the placeholder is the tab content; the study sidebar
    // goes with the workspace.
    void tabContent_data() {
        QTest::addColumn<QString>("scheda");
        QTest::addColumn<bool>("acceso");
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<bool>("placeholder");
        QTest::newRow("chat, lessons off") << "chat" << false << false << false;
        QTest::newRow("chat, lessons on") << "chat" << true << false << false;
        QTest::newRow("study, lessons off") << "aulario" << false << false << true;
        QTest::newRow("study, lessons on") << "aulario" << true << true << false;
        QTest::newRow("demo lesson value, lessons on") << "lezioni" << true << true << false;
    }
    void tabContent() {
        QFETCH(QString, scheda);
        QFETCH(bool, acceso);
        QFETCH(bool, workspace);
        QFETCH(bool, placeholder);
        Defaults::shared().set("scheda", scheda);
        RootLayout frame;
        frame.setAcceso(acceso);
        QCOMPARE(frame.chatTab(), scheda == u"chat");
        QCOMPARE(frame.workspace(), workspace);
        QCOMPARE(frame.placeholder(), placeholder);
        QCOMPARE(frame.studio(), workspace);
    }

    // Closed, the slide-over waits just off the leading edge; open in a narrow window, 10 points in from
    // every edge. Widening the window sends it back out without forgetting it was open.
    void slideOver() {
        RootLayout frame;
        frame.setWidth(500);
        frame.setHeight(600);
        QCOMPARE(frame.slideOverRect(), QRectF(-290, 10, 280, 580));
        QCOMPARE(frame.slideOverOutX(), -290.0);
        frame.premiMenu();
        QCOMPARE(frame.slideOverRect(), QRectF(10, 10, 280, 580));
        frame.setWidth(900);
        QCOMPARE(frame.slideOverRect().x(), -290.0);
        frame.setWidth(700);
        QCOMPARE(frame.slideOverRect().x(), 10.0);
    }

    // The sheet sits centred at whole points, halves rounded up.
    void sheetCentred_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("sheet");
        QTest::addColumn<qreal>("x");
        QTest::newRow("even") << 1000.0 << 360.0 << 320.0;
        QTest::newRow("half up") << 1001.0 << 360.0 << 321.0;
        QTest::newRow("wider than the window") << 380.0 << 401.0 << -10.0;
    }
    void sheetCentred() {
        QFETCH(qreal, width);
        QFETCH(qreal, sheet);
        QFETCH(qreal, x);
        RootLayout frame;
        frame.setWidth(width);
        frame.setSheetWidth(sheet);
        QCOMPARE(frame.sheetX(), x);
    }
};

QTEST_MAIN(TstRootLayout)
#include "tst_root_layout.moc"
