// The human-check queue and the widget bridge's single hand-over.
#include "Chat/Chat.h"
#include "Turnstile/Turnstile.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Parks one caller and records what it is resumed with, and in which order.
QCoro::Task<> park(Chat &chat, QStringList &log, QString name) {
    const std::optional<QString> token = co_await chat.chiediUmano();
    log.append(name + "=" + token.value_or("<none>"));
}
} // namespace

class TstHuman : public QObject {
    Q_OBJECT
private slots:
    void oneTokenResumesEveryCallerInOrder_data() {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("token") << QVariant("tok") << "a=tok,b=tok";
        QTest::newRow("cancel") << QVariant() << "a=<none>,b=<none>";
    }
    void oneTokenResumesEveryCallerInOrder() {
        QFETCH(QVariant, answer);
        QFETCH(QString, expected);
        Chat chat("http://127.0.0.1:9");
        QSignalSpy shown(&chat, &Chat::needsHumanChanged);
        QStringList log;
        park(chat, log, "a");
        park(chat, log, "b");
        QVERIFY(chat.needsHuman());
        QCOMPARE(shown.count(), 1); // the second caller joined the pending check
        QCOMPARE(chat.humanWaiting(), 2);

        chat.humanDone(answer);
        QVERIFY(!chat.needsHuman());
        QCOMPARE(chat.humanWaiting(), 0);
        QVERIFY(log.isEmpty()); // callers continue after humanDone has returned
        QTRY_COMPARE(log.join(','), expected);
    }

    void askingAgainAfterResumeStartsANewCheck() {
        Chat chat("http://127.0.0.1:9");
        QStringList log;
        // First check, answered; the resumed caller asks again at once.
        auto again = [](Chat &chat, QStringList &log) -> QCoro::Task<> {
            const auto first = co_await chat.chiediUmano();
            log.append("first=" + first.value_or("<none>"));
            const auto second = co_await chat.chiediUmano();
            log.append("second=" + second.value_or("<none>"));
        };
        again(chat, log);
        chat.humanDone(QVariant("one"));
        QTRY_COMPARE(log, QStringList{"first=one"});
        QVERIFY(chat.needsHuman()); // a new check is pending for the second question
        QCOMPARE(chat.humanWaiting(), 1);
        chat.humanDone(QVariant("two"));
        QTRY_COMPARE(log, (QStringList{"first=one", "second=two"}));
    }

    // The caller is in the queue before the flag tells anyone: a view that answers at once, while the
    // flag is being raised, still resumes it.
    void answerWhileTheFlagIsRaisedResumesTheCaller() {
        Chat chat("http://127.0.0.1:9");
        connect(&chat, &Chat::needsHumanChanged, &chat, [&chat] {
            if (chat.needsHuman()) chat.humanDone(QVariant("at once"));
        });
        QStringList log;
        park(chat, log, "a");
        QTRY_COMPARE(log, QStringList{"a=at once"});
        QVERIFY(!chat.needsHuman());
        QCOMPARE(chat.humanWaiting(), 0);
    }

    void doneWithEmptyQueueOnlyClearsTheFlag() {
        Chat chat("http://127.0.0.1:9");
        chat.setNeedsHuman(true);
        chat.humanDone(QVariant("late token from the other view"));
        QVERIFY(!chat.needsHuman());
        QCOMPARE(chat.humanWaiting(), 0);
    }

    void bridgeHandsOverOneNonEmptyString() {
        TurnstileBridge bridge;
        bridge.setProperty("base", QUrl("http://127.0.0.1:9"));
        bridge.setProperty("page", QUrl("http://127.0.0.1:9/")); // the check page is on show
        QSignalSpy done(&bridge, &TurnstileBridge::done);
        bridge.postMessage(QVariant(42));        // not a string: ignored
        bridge.postMessage(QVariant(QString())); // empty: ignored, and does not use up the hand-over
        QCOMPARE(done.count(), 0);
        QVERIFY(!bridge.sent());
        bridge.postMessage(QVariant("tok-1"));
        bridge.postMessage(QVariant("tok-2")); // a second success callback: ignored
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toString(), "tok-1");
        QVERIFY(bridge.sent());
    }

    void widgetPageText() {
        const QString key(24, QLatin1Char('K'));
        const QString page = Turnstile::page(key, "https://challenges.example");
        QCOMPARE(page.split('\n').size(), 7);
        QVERIFY(page.contains("turnstile.render('#ts',{sitekey:'" + key +
                              "',callback:function(t)"
                              "{webkit.messageHandlers.token.postMessage(t)}}) }"));
        QVERIFY(page.endsWith("<script src=\"https://challenges.example/turnstile/v0/api.js?onload=go\" "
                              "async defer></script>"));
        QCOMPARE(Turnstile::siteKey().size(), 24);
    }
};

QTEST_GUILESS_MAIN(TstHuman)
#include "tst_human.moc"
