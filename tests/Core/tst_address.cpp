// One link of an address chain, and the chat server's chain: an environment variable that is set wins
// even when empty; a user-defaults string wins while present, even when empty; a stored value that is not
// a text reads as absent.
#include "Core/Address.h"
#include "Core/Defaults.h"

#include <QTest>

class TstAddress : public QObject {
    Q_OBJECT
private slots:
    void init() {
        qunsetenv("LUMETTO_SERVER");
        Defaults::shared().remove("server");
    }
    void cleanupTestCase() { init(); }

    void chatServer_data() {
        QTest::addColumn<std::optional<QByteArray>>("env");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("address");
        const std::optional<QByteArray> unset;
        QTest::newRow("nothing set") << unset << QVariant() << Address::builtIn();
        QTest::newRow("setting") << unset << QVariant("http://set") << "http://set";
        QTest::newRow("empty setting counts as set") << unset << QVariant("") << "";
        QTest::newRow("setting not a text") << unset << QVariant(8787) << Address::builtIn();
        QTest::newRow("environment beats setting")
            << std::optional<QByteArray>("http://env") << QVariant("http://set") << "http://env";
        QTest::newRow("empty environment counts as set")
            << std::optional<QByteArray>("") << QVariant("http://set") << "";
    }
    void chatServer() {
        QFETCH(std::optional<QByteArray>, env);
        QFETCH(QVariant, setting);
        QFETCH(QString, address);
        if (env) qputenv("LUMETTO_SERVER", *env);
        if (setting.isValid()) Defaults::shared().set("server", setting);
        QCOMPARE(Address::chatServer(), address);
        QCOMPARE(Address::chain("LUMETTO_NOT_SET_ANYWHERE", "not-set-anywhere", address), address);
    }

    void builtInIsTheBuildSetting() { QCOMPARE(Address::builtIn(), QStringLiteral(LUMETTO_DEFAULT_SERVER)); }
};

QTEST_GUILESS_MAIN(TstAddress)
#include "tst_address.moc"
