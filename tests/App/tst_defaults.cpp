// The user defaults: typed reads of values written by this process and of values read back from the
// file (which come back as text), and the change signal.
#include "Core/Defaults.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

template <typename T> QString shown(const std::optional<T> &v) {
    if (!v) return QStringLiteral("-");
    if constexpr (std::is_same_v<T, bool>)
        return *v ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, QString>)
        return *v;
    else if constexpr (std::is_same_v<T, double>)
        return QString::number(*v, 'f', QLocale::FloatingPointShortest);
    else
        return QString::number(*v);
}

} // namespace

class TstDefaults : public QObject {
    Q_OBJECT
private slots:
    // Values that an earlier run left in the file, written before the defaults are first read.
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "run in a private session (ctest)");
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Lumetto";
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + "/Lumetto.conf");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nfileText=hello\nfileBool=true\nfileInt=42\nfileNumber=2.5\n");
    }

    // Expected reads as string | boolean | integer | number, "-" for absent.
    void typedReads_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("written"); // invalid: the value comes from the file
        QTest::addColumn<QString>("reads");
        const QVariant fromFile;
        QTest::newRow("text") << "a" << QVariant("hello") << "hello | - | - | -";
        QTest::newRow("text true") << "b" << QVariant("true") << "true | true | - | -";
        QTest::newRow("text false") << "c" << QVariant("false") << "false | false | - | -";
        QTest::newRow("text 42") << "d" << QVariant("42") << "42 | - | 42 | 42";
        QTest::newRow("text 1 is no bool") << "e" << QVariant("1") << "1 | - | 1 | 1";
        QTest::newRow("text 4.5") << "f" << QVariant("4.5") << "4.5 | - | - | 4.5";
        QTest::newRow("empty text") << "g" << QVariant("") << " | - | - | -";
        QTest::newRow("bool") << "h" << QVariant(true) << "- | true | - | -";
        QTest::newRow("int") << "i" << QVariant(7) << "- | - | 7 | 7";
        QTest::newRow("int 0 is no bool") << "j" << QVariant(0) << "- | - | 0 | 0";
        QTest::newRow("64-bit int") << "k" << QVariant(qint64(1700000000000))
                                    << "- | - | 1700000000000 | 1700000000000";
        QTest::newRow("double") << "l" << QVariant(4.5) << "- | - | - | 4.5";
        QTest::newRow("file text") << "fileText" << fromFile << "hello | - | - | -";
        QTest::newRow("file bool") << "fileBool" << fromFile << "true | true | - | -";
        QTest::newRow("file int") << "fileInt" << fromFile << "42 | - | 42 | 42";
        QTest::newRow("file number") << "fileNumber" << fromFile << "2.5 | - | - | 2.5";
        QTest::newRow("absent") << "never" << fromFile << "- | - | - | -";
    }
    void typedReads() {
        QFETCH(QString, key);
        QFETCH(QVariant, written);
        Defaults &d = Defaults::shared();
        if (written.isValid()) d.set(key, written);
        const QStringList reads{shown(d.string(key)), shown(d.boolean(key)), shown(d.integer(key)),
                                shown(d.number(key))};
        QTEST(reads.join(" | "), "reads");
    }

    // changed(key) fires once for each real change, and never for a value equal to the stored one.
    void changedOncePerRealChange() {
        Defaults &d = Defaults::shared();
        QSignalSpy spy(&d, &Defaults::changed);
        const auto fired = [&spy](const QStringList &keys) {
            QStringList got;
            for (const QList<QVariant> &call : std::as_const(spy))
                got.append(call.first().toString());
            spy.clear();
            return got == keys;
        };

        d.set("scheda", "chat");
        QVERIFY(fired({"scheda"}));
        d.set("scheda", "chat");
        QVERIFY(fired({}));
        d.set("scheda", "aulario");
        QVERIFY(fired({"scheda"}));
        QCOMPARE(d.string("scheda"), "aulario");

        d.remove("scheda");
        QVERIFY(fired({"scheda"}));
        QCOMPARE(d.string("scheda"), std::nullopt);
        d.remove("scheda");
        d.remove("never");
        QVERIFY(fired({}));

        // Values read back from the file are text: writing the value they spell changes nothing.
        d.set("fileBool", true);
        d.set("fileInt", 42);
        d.set("fileText", "hello");
        QVERIFY(fired({}));
        d.set("fileInt", 43);
        QVERIFY(fired({"fileInt"}));
        QCOMPARE(d.integer("fileInt"), 43);
    }

    // A value of another type is a change even when it converts to an equal value: text "1" over the
    // number 1 must read back as text.
    void anotherTypeIsAChange_data() {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("text over int") << QVariant(1) << QVariant("1");
        QTest::newRow("bool over int") << QVariant(1) << QVariant(true);
        QTest::newRow("int over bool") << QVariant(true) << QVariant(1);
        QTest::newRow("int over double") << QVariant(3.0) << QVariant(3);
        QTest::newRow("text over bool") << QVariant(false) << QVariant("false");
    }
    void anotherTypeIsAChange() {
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        Defaults &d = Defaults::shared();
        d.set("typed", before);
        QSignalSpy spy(&d, &Defaults::changed);
        d.set("typed", after);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(d.value("typed").typeId(), after.typeId());
        QCOMPARE(d.value("typed"), after);
        d.remove("typed");
    }
};

QTEST_GUILESS_MAIN(TstDefaults)
#include "tst_defaults.moc"
