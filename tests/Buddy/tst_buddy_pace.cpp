// How often the real mascot page moves: at rest its ambient motion (halo, breathing, flame) is paused and
// stepped a few times a second for a while after anything happens, then holds still, so that an idle
// window draws few frames and then almost none; while the mascot is busy it runs
// smoothly; while its window is hidden or minimised the page is hidden and nothing moves at all.
#include "BuddyTest.h"

#include <QElapsedTimer>

namespace {
const QString ambient = QStringLiteral(
    "document.getAnimations().filter(a => ['alone', 'respiro', 'fiamma'].includes(a.animationName))");
// The play states of the ambient animations, e.g. "paused paused paused".
const QString playStates = ambient + ".map(a => a.playState).join(' ')";
const QString breathingTime = ambient + ".find(a => a.animationName === 'respiro').currentTime";
// Animations of any kind that run on their own, frame by frame.
const QString running =
    QStringLiteral("document.getAnimations().filter(a => a.playState === 'running').length");

double breathing() { return runScript(breathingTime).toDouble(); }

// Whether the breathing moves on within a few seconds.
bool breathingMoves() {
    const double from = breathing();
    return QTest::qWaitFor([&] { return breathing() > from; }, 5000);
}
} // namespace

class TstBuddyPace : public QObject {
    Q_OBJECT
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

private slots:
    void initTestCase() {
        failOnUnexpectedWarnings();
        window = showBuddyWindow(engine);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(Buddy::shared().pronto(), 20000);
    }

    void init() {
        failOnUnexpectedWarnings();
        Buddy::shared().stato("idle");
        QTRY_COMPARE(runScript(playStates).toString(), "paused paused paused");
    }

    // At rest nothing runs frame by frame, yet the mascot keeps breathing, step by step.
    void restIsSteppedNotContinuous() {
        QCOMPARE(runScript(running).toInt(), 0);
        QVERIFY(breathingMoves());
        QCOMPARE(runScript(running).toInt(), 0);
    }

    // The window draws a frame per step (and per blink), not one per display refresh.
    void restDrawsFewFrames() {
        QTest::qWait(1000); // any transition into the rest look has ended
        QSignalSpy frames(window.get(), &QQuickWindow::frameSwapped);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(3000);
        const double perSecond = frames.count() * 1000.0 / double(clock.elapsed());
        QVERIFY2(perSecond <= 6, qPrintable(QString::number(perSecond)));
    }

    // Left alone, the mascot at rest stops stepping after a while and the window draws next to nothing;
    // the pointer moving over the window sets it breathing again.
    void restHoldsStillUntilThePointerMoves() {
        const auto stillAWhile = [] {
            const double from = breathing();
            QTest::qWait(1500); // three steps' time
            return breathing() == from;
        };
        QTRY_VERIFY_WITH_TIMEOUT(stillAWhile(), 30000);
        QSignalSpy frames(window.get(), &QQuickWindow::frameSwapped);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(3000);
        const double perSecond = frames.count() * 1000.0 / double(clock.elapsed());
        QVERIFY2(perSecond <= 1, qPrintable(QString::number(perSecond))); // a blink at most
        QCOMPARE(runScript(running).toInt(), 0);

        Buddy::shared().js(QStringLiteral("lb.guarda(0.3, 0.4)"));
        QVERIFY(breathingMoves());
    }

    void busyMovesSmoothly_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("rest");
        QTest::newRow("thinking") << "lb.stato('pensa')"
                                  << "lb.stato('idle')";
        QTest::newRow("writing") << "lb.stato('scrive')"
                                 << "lb.stato('idle')";
        QTest::newRow("a mood") << "lb.mood('happy', 60000)"
                                << "lb.mood('happy', 0)";
        QTest::newRow("a reaction") << "lb.arrivato(null, 'voice')"
                                    << "";
    }
    void busyMovesSmoothly() {
        QFETCH(QString, call);
        QFETCH(QString, rest);
        Buddy::shared().js(call);
        QTRY_COMPARE(runScript(playStates).toString(), "running running running");
        if (!rest.isEmpty()) Buddy::shared().js(rest);
        // Back at rest (a reaction ends by itself), stepping again.
        QTRY_COMPARE_WITH_TIMEOUT(runScript(playStates).toString(), "paused paused paused", 10000);
        // The look's own transitions back to rest may still be finishing on a busy machine; they end.
        QTRY_COMPARE_WITH_TIMEOUT(runScript(running).toInt(), 0, 10000);
    }

    void hiddenWindowStopsThePage_data() {
        QTest::addColumn<bool>("minimise");
        QTest::newRow("hidden") << false;
        QTest::newRow("minimised") << true;
    }
    void hiddenWindowStopsThePage() {
        QFETCH(bool, minimise);
        if (minimise)
            window->showMinimized();
        else
            window->hide();
        QTRY_COMPARE(runScript("document.visibilityState").toString(), "hidden");
        // A busy mascot stops too.
        Buddy::shared().stato("scrive");
        QTRY_COMPARE(runScript("document.getElementById('lumetto').getAttribute('data-look')").toString(),
                     "scrive");
        QCOMPARE(runScript(playStates).toString(), "paused paused paused");
        const double stopped = breathing();
        QTest::qWait(1000); // three steps' time
        QCOMPARE(breathing(), stopped);

        window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(runScript("document.visibilityState").toString(), "visible");
        QTRY_COMPARE(runScript(playStates).toString(), "running running running");
        Buddy::shared().stato("idle");
        QTRY_COMPARE(runScript(playStates).toString(), "paused paused paused");
        QVERIFY(breathingMoves());
    }
};

LUMETTO_WEB_TEST_MAIN(TstBuddyPace)
#include "tst_buddy_pace.moc"
