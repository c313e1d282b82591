// The units of main/ depend one way: Core and Platform include no other unit, Kit includes Core, a
// feature unit includes those and the feature units its row of the architecture page's unit order
// allows, App includes anything. Every quoted include of every file of main/ is held against that order.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

using Table = QHash<QString, QSet<QString>>; // feature unit -> the feature units it may include

const QSet<QString> base{QStringLiteral("Core"), QStringLiteral("Platform")};
const QString kit = QStringLiteral("Kit"), app = QStringLiteral("App");

QString readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The rows of the "Unit order" table: "| `Unit` | `Other`, `Another` |" (or "—" for none).
Table readTable(const QString &markdown) {
    Table table;
    const qsizetype start = markdown.indexOf(QLatin1String("### Unit order"));
    if (start < 0) return table;
    const QRegularExpression row(QStringLiteral("^\\| `(\\w+)` \\| ([^|]*)\\|$"),
                                 QRegularExpression::MultilineOption);
    const QRegularExpression name(QStringLiteral("`(\\w+)`"));
    const qsizetype end = markdown.indexOf(QLatin1String("\n#"), start + 1);
    const QString section = markdown.mid(start, end < 0 ? -1 : end - start);
    for (auto rows = row.globalMatch(section); rows.hasNext();) {
        const QRegularExpressionMatch r = rows.next();
        QSet<QString> &uses = table[r.captured(1)];
        for (auto names = name.globalMatch(r.captured(2)); names.hasNext();)
            uses.insert(names.next().captured(1));
    }
    return table;
}

bool allowed(const QString &from, const QString &to, const Table &table) {
    if (from == to || from == app) return true;
    if (base.contains(from)) return false;
    if (from == kit) return to == QLatin1String("Core");
    if (!table.contains(from)) return false; // a unit with no place in the order
    return base.contains(to) || to == kit || table.value(from).contains(to);
}

// The units that the quoted includes of `source` (a file of `unit`) name: "Unit/File.h" names its
// folder; a bare "File.h" names whichever unit's folder holds it (the library's include path has them
// all). Angle-bracket includes and names outside main/ (generated files) are not units.
QStringList includedUnits(const QString &source, const QString &unit, const QDir &mainDir) {
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    const QStringList units = mainDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList out;
    for (auto it = include.globalMatch(source); it.hasNext();) {
        const QString path = it.next().captured(1);
        const qsizetype slash = path.indexOf(u'/');
        if (slash > 0) {
            if (units.contains(path.left(slash))) out.append(path.left(slash));
            continue;
        }
        if (QFile::exists(mainDir.filePath(unit + u'/' + path))) continue;
        for (const QString &other : units)
            if (QFile::exists(mainDir.filePath(other + u'/' + path))) out.append(other);
    }
    return out;
}

// The edges of one file that the order refuses, as "Unit -> Other".
QStringList offences(const QString &source, const QString &unit, const QDir &mainDir, const Table &table) {
    QStringList out;
    for (const QString &to : includedUnits(source, unit, mainDir))
        if (!allowed(unit, to, table)) out.append(unit + QLatin1String(" -> ") + to);
    return out;
}

QDir mainDir() { return QDir(qEnvironmentVariable("LUMETTO_SOURCE_DIR") + QLatin1String("/main")); }

Table pageTable() {
    return readTable(
        readAll(qEnvironmentVariable("LUMETTO_SOURCE_DIR") + QLatin1String("/docs/ARCHITECTURE.md")));
}

} // namespace

class TstUnitOrder : public QObject {
    Q_OBJECT
private slots:
    // The order itself, on the page's table: upward and sideways edges are refused.
    void order_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("ok");
        QTest::newRow("Core uses nothing") << "Core"
                                           << "Platform" << false;
        QTest::newRow("Platform uses nothing") << "Platform"
                                               << "Core" << false;
        QTest::newRow("Core reaching a feature") << "Core"
                                                 << "Chat" << false;
        QTest::newRow("Kit uses Core") << "Kit"
                                       << "Core" << true;
        QTest::newRow("Kit reaching Platform") << "Kit"
                                               << "Platform" << false;
        QTest::newRow("Kit reaching a feature") << "Kit"
                                                << "Chat" << false;
        QTest::newRow("a feature uses the base") << "Chat"
                                                 << "Platform" << true;
        QTest::newRow("a feature uses Kit") << "Lezione"
                                            << "Kit" << true;
        QTest::newRow("a feature uses its row") << "Pannello"
                                                << "Schermo" << true;
        QTest::newRow("a feature reaching one off its row") << "Lezione"
                                                            << "Chat" << false;
        QTest::newRow("upward between features") << "Schermo"
                                                 << "Pannello" << false;
        QTest::newRow("the overlay reaching its session") << "SchermoDisegno"
                                                          << "Schermo" << false;
        QTest::newRow("a feature reaching App") << "Chat"
                                                << "App" << false;
        QTest::newRow("App uses anything") << "App"
                                           << "Pannello" << true;
        QTest::newRow("a unit with no row") << "Nuovo"
                                            << "Core" << false;
    }
    void order() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, ok);
        QCOMPARE(allowed(from, to, pageTable()), ok);
    }

    // The scan finds a planted edge in a file's text, by path or by bare name, and nothing in includes
    // of the unit's own files, of Qt or of generated files.
    void scan_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("upward by path") << "Core"
                                        << "#include \"Core/L.h\"\n#include \"Chat/Chat.h\"\n"
                                        << QStringList{"Core -> Chat"};
        QTest::newRow("upward by bare name") << "Kit"
                                             << "#include <QString>\n  #  include \"Chat.h\"\n"
                                             << QStringList{"Kit -> Chat"};
        QTest::newRow("sideways") << "Schermo"
                                  << "#include \"Pannello/Pannello.h\"\n"
                                  << QStringList{"Schermo -> Pannello"};
        QTest::newRow("own, Qt and generated") << "Chat"
                                               << "#include \"Chat/Chat.h\"\n#include \"Records.h\"\n"
                                                  "#include <QObject>\n#include \"tst_x.moc\"\n"
                                               << QStringList{};
        QTest::newRow("allowed") << "Pannello"
                                 << "#include \"Schermo/Schermo.h\"\n#include \"Kit/Ink.h\"\n"
                                 << QStringList{};
    }
    void scan() {
        QFETCH(QString, unit);
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(offences(source, unit, mainDir(), pageTable()), found);
    }

    // Every folder of main/ has its place in the order, and every row names a folder.
    void everyUnitHasAPlace() {
        const Table table = pageTable();
        QVERIFY(table.size() > 10);
        QStringList units = mainDir().entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(units.size() > 10);
        for (const QString &unit : units)
            QVERIFY2(table.contains(unit) || base.contains(unit) || unit == kit || unit == app,
                     qPrintable(unit));
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            QVERIFY2(units.contains(it.key()), qPrintable(it.key()));
            for (const QString &use : it.value())
                QVERIFY2(table.contains(use), qPrintable(it.key() + " -> " + use));
        }
    }

    void includesFollowTheOrder_data() {
        QTest::addColumn<QString>("path");
        const QDir dir = mainDir();
        int count = 0;
        for (QDirIterator files(dir.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
             files.hasNext();) {
            const QString path = files.next();
            QTest::newRow(qPrintable(dir.relativeFilePath(path))) << path;
            ++count;
        }
        QVERIFY(count > 100);
    }
    void includesFollowTheOrder() {
        QFETCH(QString, path);
        const QDir dir = mainDir();
        const QString unit = dir.relativeFilePath(path).section(u'/', 0, 0);
        const QStringList found = offences(readAll(path), unit, dir, pageTable());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1String(", "))));
    }
};

QTEST_GUILESS_MAIN(TstUnitOrder)
#include "tst_unit_order.moc"
