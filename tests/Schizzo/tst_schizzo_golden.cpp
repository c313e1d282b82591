// Golden stroke dumps: each fixture element list, traced as a lesson traces its sketches (one random
// stream from seed 1, merged and based sketches), must give exactly the dump pinned in golden/. The
// fixtures together hold every element kind, class word, ready-made shape, copies, bases, merging and
// icons. scripts/gesso-goldens rewrites the goldens and paints the fixtures for review.
#include "Schizzo/Dump.h"
#include "Schizzo/Icone.h"
#include "board/Impagina.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace {

QString sourceDir() { return qEnvironmentVariable("LUMETTO_SOURCE_DIR"); }

QByteArray read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonArray fixture(const QString &name) {
    return QJsonDocument::fromJson(read(sourceDir() + "/tests/Schizzo/fixtures/" + name + ".json")).array();
}

std::vector<El> els(const QJsonArray &elements) {
    std::vector<El> out;
    for (const QJsonValue &e : elements)
        out.push_back({e.toObject()});
    return out;
}

QByteArray dumpOf(const QJsonArray &elements) {
    Impaginatore impaginatore;
    const std::vector<Vignetta> &vignette = impaginatore.impagina(els(elements));
    return dumpFogli(fogliDi(vignette), impaginatore.seme());
}

} // namespace

class TstSchizzoGolden : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(!sourceDir().isEmpty());
        // The icons the fixtures name, from the stand-in's vendored folder: nothing is downloaded, and a
        // name that is not there stays unavailable (drawn as the placeholder).
        QDir().mkpath(Icone::dir());
        const QDir vendored(sourceDir() + "/standin/icons");
        for (const QString &file : vendored.entryList({"*.svg"}, QDir::Files))
            QVERIFY(QFile::copy(vendored.filePath(file), Icone::dir() + u'/' + file));
        qputenv("LUMETTO_ICONE", "http://127.0.0.1:1");
        QSet<QString> names;
        for (const QString &name : fixtures())
            for (const QJsonValue &e : fixture(name))
                names.unite(Icone::nomi(e.toObject().value("svg").toString()));
        QVERIFY(names.contains("sun") && names.contains("tsunami-assente"));
        const QFuture<void> loaded = Icone::carica(names);
        QVERIFY(QTest::qWaitFor([&] { return loaded.isFinished(); }, 60000));
    }

    void dumps_data() {
        QTest::addColumn<QString>("name");
        for (const QString &name : fixtures())
            QTest::newRow(qPrintable(name)) << name;
    }
    void dumps() {
        QFETCH(QString, name);
        const QJsonArray elements = fixture(name);
        QVERIFY(!elements.isEmpty());
        const QByteArray golden = read(sourceDir() + "/tests/Schizzo/golden/" + name + ".txt");
        QVERIFY(!golden.isEmpty());
        const QByteArray actual = dumpOf(elements);
        if (actual != golden) {
            const QString out = QDir::temp().filePath(name + ".txt");
            QFile file(out);
            if (file.open(QIODevice::WriteOnly)) file.write(actual);
            const QList<QByteArray> a = actual.split('\n'), g = golden.split('\n');
            qsizetype line = 0;
            while (line < a.size() && line < g.size() && a[line] == g[line])
                ++line;
            QFAIL(qPrintable(QString("dump differs from the golden at line %1; the new dump is in %2")
                                 .arg(line + 1)
                                 .arg(out)));
        }
        // Tracing again gives the same strokes.
        QCOMPARE(dumpOf(elements), actual);
    }

    // A sketch after an earlier one continues its random stream: dropping the first sketch changes the
    // strokes of the second.
    void laterSketchesContinueTheStream() {
        const QJsonArray all = fixture("forme");
        QJsonArray withoutFirst = all;
        withoutFirst.removeFirst();
        const std::vector<Vignetta> full = impagina(els(all)), shorter = impagina(els(withoutFirst));
        const auto fullSheets = fogliDi(full), shorterSheets = fogliDi(shorter);
        QCOMPARE(fullSheets.size(), std::size_t(2));
        QCOMPARE(shorterSheets.size(), std::size_t(1));
        QVERIFY(dump(*fullSheets[1].second) != dump(*shorterSheets[0].second));
    }

private:
    static QStringList fixtures() { return {"ciclo-acqua", "forme", "cellula", "grafico"}; }
};

QTEST_MAIN(TstSchizzoGolden)
#include "tst_schizzo_golden.moc"
