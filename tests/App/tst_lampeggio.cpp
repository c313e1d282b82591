// The text cursor's blinking: it stops, cursor lit, once input has been quiet for the time-out, so a
// focused field draws no more frames; a key press starts it again.
#include "Kit/Lampeggio.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

using namespace std::chrono_literals;

class TstLampeggio : public QObject {
    Q_OBJECT

private slots:
    void blinkingStopsWhenInputIsQuietAndResumesOnAKey() {
        const int periodo = QGuiApplication::styleHints()->cursorFlashTime();
        QVERIFY(periodo > 0);
        QQuickView view;
        view.setSource(
            QUrl("data:text/plain,import QtQuick\nTextInput { width: 200; height: 30; focus: true }"));
        QVERIFY(view.rootObject());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QSignalSpy frames(&view, &QQuickWindow::frameSwapped);

        Lampeggio lampeggio(1500ms);
        QVERIFY(frames.wait(5000)); // blinking
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::styleHints()->cursorFlashTime(), 0, 20000);
        QTest::qWait(1500); // the frame that lights the cursor for good
        frames.clear();
        QTest::qWait(3 * periodo);
        QCOMPARE(frames.size(), 0);

        QTest::keyClick(&view, Qt::Key_A);
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), periodo);
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 3, 20000); // the letter, then blinking again
    }
};

QTEST_MAIN(TstLampeggio)
#include "tst_lampeggio.moc"
