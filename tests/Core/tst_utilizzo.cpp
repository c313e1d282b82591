// Daily usage counters: the UTC day in the key, across midnight and time zones.
#include "Core/Defaults.h"
#include "Core/Utilizzo.h"

#include <QTest>
#include <QTimeZone>

#include <limits>

// The trailing Z in the text is what makes the time UTC; without it Qt would read local time and
// the expected keys would depend on the machine.
static QDateTime utc(const char *text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

class TstUtilizzo : public QObject {
    Q_OBJECT
private slots:
    void keyIsTheUtcDay_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << utc("2025-03-09T12:00:00Z") << "uso-2025-03-09-schermo";
        QTest::newRow("last second of the day") << utc("2025-03-09T23:59:59Z") << "uso-2025-03-09-schermo";
        QTest::newRow("midnight UTC") << utc("2025-03-10T00:00:00Z") << "uso-2025-03-10-schermo";
        // 01:30 on the 10th minus two hours is 23:30 UTC on the 9th. The next row goes the other
        // way: 22:30 on the 9th plus three hours is 01:30 UTC on the 10th.
        QTest::newRow("01:30 two hours ahead of UTC is the day before")
            << QDateTime(QDate(2025, 3, 10), QTime(1, 30), QTimeZone(2 * 3600)) << "uso-2025-03-09-schermo";
        QTest::newRow("22:30 three hours behind UTC is the day after")
            << QDateTime(QDate(2025, 3, 9), QTime(22, 30), QTimeZone(-3 * 3600)) << "uso-2025-03-10-schermo";
        QTest::newRow("new year") << utc("2024-12-31T23:59:59.999Z") << "uso-2024-12-31-schermo";
    }
    void keyIsTheUtcDay() {
        QFETCH(QDateTime, now);
        QFETCH(QString, key);
        QCOMPARE(Utilizzo::chiave("schermo", now), key);
    }

    // The counters live in the shared Defaults, and no test here clears them. The counting tests
    // therefore use dates in different years; a new one needs a date of its own.
    void countsPerDayAndKind() {
        const QDateTime today = utc("2025-03-09T08:00:00Z");
        const QDateTime yesterday = utc("2025-03-08T08:00:00Z");
        Utilizzo::conta("schermo", yesterday);
        QCOMPARE(Utilizzo::oggi("schermo", today), 0); // yesterday's count is not today's
        for (int i = 0; i < 3; ++i)
            Utilizzo::conta("lezione", today);
        QCOMPARE(Utilizzo::oggi("lezione", today), 3);
        // Reads the raw entry, which ties the stored key to the form "uso-day-kind" and its value
        // to a whole number.
        QCOMPARE(Defaults::shared().integer("uso-2025-03-09-lezione"), std::optional<qint64>(3));
        // oggi() returned 0 for this key above, yet nothing is stored: reading a count must not
        // create it.
        QCOMPARE(Defaults::shared().integer("uso-2025-03-09-schermo"), std::nullopt);
        QCOMPARE(Utilizzo::oggi("schermo", yesterday), 1); // past days stay
    }

    // Across midnight UTC the next count starts the new day at 1 and leaves the old day alone.
    void midnightStartsANewCounter() {
        // The two calls in the last second give the old day 2 and the call one second later gives
        // the new day 1. Both are read back at noon, so only the date matters.
        Utilizzo::conta("schermo", utc("2026-01-01T23:59:59Z"));
        Utilizzo::conta("schermo", utc("2026-01-01T23:59:59Z"));
        Utilizzo::conta("schermo", utc("2026-01-02T00:00:00Z"));
        QCOMPARE(Utilizzo::oggi("schermo", utc("2026-01-01T12:00:00Z")), 2);
        QCOMPARE(Utilizzo::oggi("schermo", utc("2026-01-02T12:00:00Z")), 1);
    }

    // A value read back from the settings file is text; it still counts on.
    void countsOnFromStoredText() {
        const QDateTime now = utc("2027-05-05T10:00:00Z");
        // Stored as a string on purpose: conta() must read "41" as a number and write 42, not
        // start again at 1.
        Defaults::shared().set(Utilizzo::chiave("lezione", now), QStringLiteral("41"));
        Utilizzo::conta("lezione", now);
        QCOMPARE(Utilizzo::oggi("lezione", now), 42);
    }

    // Adding one to the largest qint64 would overflow, which is undefined for signed integers, so
    // conta() must leave the count where it is.
    void largestCountStays() {
        const QDateTime now = utc("2028-05-05T10:00:00Z");
        const qint64 top = std::numeric_limits<qint64>::max();
        Defaults::shared().set(Utilizzo::chiave("lezione", now), top);
        Utilizzo::conta("lezione", now);
        QCOMPARE(Utilizzo::oggi("lezione", now), top);
    }
};

QTEST_GUILESS_MAIN(TstUtilizzo)
#include "tst_utilizzo.moc"
