// The desktop's colour-scheme preference against a stand-in portal on a private bus: each answer, no
// portal at all, an older portal with only Read, changes while running, changes that are not the
// portal's, and a portal that is slow to answer.
#include "FakePortale.h"
#include "Platform/Portale.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>

using Preferenza = Portale::Preferenza;
Q_DECLARE_METATYPE(std::optional<uint>)

class TstPortale : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePortale> fake;
    int connections = 0;

    // A connection of its own for each Portale, as a process has.
    QDBusConnection client() { return fake->connect(QStringLiteral("client-%1").arg(++connections)); }

    // Returns once every answer the portal (or the bus, for a missing portal) sent on `bus` before now
    // has been handled: answers from one sender arrive in order, and so are handled in order.
    static bool settle(const QDBusConnection &bus) {
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping"));
        QDBusPendingCallWatcher watcher(bus.asyncCall(ping));
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        return finished.wait(15000);
    }

private slots:
    void init() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        fake = std::make_unique<FakePortale>();
        QVERIFY(fake->started());
    }
    void cleanup() { fake.reset(); }

    // Only the portal's own signal about the colour scheme counts. First, so that nothing before it has
    // made the bus's types known.
    void followsChangesWhileRunning() {
        QVERIFY(fake->open(1));
        Portale portale(client());
        QTRY_COMPARE_WITH_TIMEOUT(portale.preferenza(), Preferenza::Scura, 15000);
        QList<Preferenza> seen;
        connect(&portale, &Portale::preferenzaChanged, this, [&] { seen << portale.preferenza(); });

        fake->signal("org.freedesktop.appearance", "accent-color", 2);
        fake->signal("org.gnome.desktop.interface", "color-scheme", 2);
        fake->signal("org.freedesktop.appearance", "color-scheme", 2, false); // another sender
        fake->change(0);
        QTRY_COMPARE_WITH_TIMEOUT(seen, QList<Preferenza>{Preferenza::Nessuna}, 15000);
        fake->change(2);
        QTRY_COMPARE_WITH_TIMEOUT(seen, (QList<Preferenza>{Preferenza::Nessuna, Preferenza::Chiara}), 15000);
        fake->change(1);
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 3, 15000);
        QCOMPARE(seen.last(), Preferenza::Scura);
    }

    void answers_data() {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<int>("version");
        QTest::addColumn<std::optional<uint>>("colorScheme");
        QTest::addColumn<Preferenza>("expected");
        QTest::addColumn<QStringList>("questions");
        const QStringList one{"ReadOne"}, fallback{"Read"};
        QTest::newRow("dark") << true << 2 << std::optional(1u) << Preferenza::Scura << one;
        QTest::newRow("light") << true << 2 << std::optional(2u) << Preferenza::Chiara << one;
        QTest::newRow("no preference") << true << 2 << std::optional(0u) << Preferenza::Nessuna << one;
        QTest::newRow("unknown number") << true << 2 << std::optional(7u) << Preferenza::Nessuna << one;
        QTest::newRow("no such setting") << true << 2 << std::optional<uint>() << Preferenza::Nessuna << one;
        QTest::newRow("only Read, dark") << true << 1 << std::optional(1u) << Preferenza::Scura << fallback;
        QTest::newRow("only Read, light") << true << 1 << std::optional(2u) << Preferenza::Chiara << fallback;
        QTest::newRow("no portal") << false << 2 << std::optional(1u) << Preferenza::Nessuna << QStringList();
    }
    void answers() {
        QFETCH(bool, portal);
        QFETCH(int, version);
        QFETCH(std::optional<uint>, colorScheme);
        QFETCH(Preferenza, expected);
        QFETCH(QStringList, questions);
        if (portal) QVERIFY(fake->open(colorScheme, version));
        const QDBusConnection bus = client();
        Portale portale(bus);
        QSignalSpy changed(&portale, &Portale::preferenzaChanged);
        if (portal) QTRY_COMPARE_WITH_TIMEOUT(fake->questions(), questions, 15000);
        QVERIFY(settle(bus));
        QCOMPARE(portale.preferenza(), expected);
        QCOMPARE(changed.size(), expected == Preferenza::Nessuna ? 0 : 1);
    }

    void noBusMeansNoPreference() {
        Portale portale(QDBusConnection(QStringLiteral("never connected")));
        QCOMPARE(portale.preferenza(), Preferenza::Nessuna);
    }

    // The question never holds anyone up; a change heard before its answer is the newer news.
    void slowPortal() {
        fake->hold(true);
        QVERIFY(fake->open(1));
        const QDBusConnection bus = client();
        Portale portale(bus);
        QCOMPARE(portale.preferenza(), Preferenza::Nessuna);
        QTRY_COMPARE_WITH_TIMEOUT(fake->questions(), QStringList{"ReadOne"}, 15000);
        fake->release();
        QTRY_COMPARE_WITH_TIMEOUT(portale.preferenza(), Preferenza::Scura, 15000);

        const QDBusConnection lateBus = client();
        Portale late(lateBus);
        QTRY_COMPARE_WITH_TIMEOUT(fake->questions().size(), 2, 15000);
        fake->change(2);
        QTRY_COMPARE_WITH_TIMEOUT(late.preferenza(), Preferenza::Chiara, 15000);
        fake->release(); // answers 1, the value when the question came
        QVERIFY(settle(lateBus));
        QCOMPARE(late.preferenza(), Preferenza::Chiara);
    }
};

QTEST_GUILESS_MAIN(TstPortale)
#include "tst_portale.moc"
