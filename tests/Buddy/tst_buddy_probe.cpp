// A page that never defines lb: the bridge takes it as ready after 50 checks 0.1 s apart and flushes its
// queue into nothing, every call guarded so that none of them fails.
#include "BuddyTest.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QWebEngineLoadingInfo>

class TstBuddyProbe : public QObject {
    Q_OBJECT
    QQmlEngine engine;

private slots:
    void init() { failOnUnexpectedWarnings(); }

    void pageWithoutLbIsReadyAfterFiftyChecks() {
        Buddy &buddy = Buddy::shared();
        buddy.setPageFolder(QStringLiteral(":/nolb"));
        buddy.stato("scrive");
        buddy.mood("happy", 1200);
        buddy.feel(QJsonArray{"gioia"});

        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QQuickWindow> window = showBuddyWindow(engine);
        QVERIFY(window);
        ConsoleLog console;
        QTRY_VERIFY_WITH_TIMEOUT(buddy.pronto(), 20000);
        QVERIFY2(clock.elapsed() >= 4900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(buddy.coda().isEmpty());

        // 50 checks, then one guarded read per flushed call.
        QCOMPARE(runScript("window.reads").toInt(), 50 + 3);
        QVERIFY2(console.problems().isEmpty(), qPrintable(console.problems().join('\n')));
    }

    // A new load ends the probe still running for the last one, so exactly one runs; the web view going
    // away ends it too, even while a check waits for the page's answer (the busy page keeps it waiting).
    // Last: the view is gone afterwards.
    void aNewLoadOrTheViewGoingEndsTheProbe() {
        Buddy &buddy = Buddy::shared();
        std::unique_ptr<QQuickWindow> window = showBuddyWindow(engine);
        QVERIFY(window);
        QQuickItem *web = buddy.web();
        QSignalSpy loads(web, SIGNAL(loadingChanged(QWebEngineLoadingInfo)));
        const auto load = [&](const char *page) {
            const qsizetype before = loads.count();
            web->setProperty("url", QUrl(QString::fromLatin1(page)));
            QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= before + 2, 20000); // started, then finished
        };
        load("lumetto://app/busy.html");
        QCOMPARE(buddy.probesRunning(), 1);
        load("lumetto://app/busy.html?again");
        QCOMPARE(buddy.probesRunning(), 1);

        delete web;
        QTRY_COMPARE_WITH_TIMEOUT(buddy.probesRunning(), 0, 20000);
    }
};

LUMETTO_WEB_TEST_MAIN(TstBuddyProbe)
#include "tst_buddy_probe.moc"
