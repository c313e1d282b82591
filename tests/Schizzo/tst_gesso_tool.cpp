// lumetto-gesso, run as developers run it: pictures and dumps of good input, a one-line reason and a
// failing exit for input it cannot read.
#include "Schizzo/Dump.h"
#include "Schizzo/Ripasso.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the program named by LUMETTO_GESSO as a child process and judges it by its exit code, its
// error text and the files it leaves. The helper gesso collects the first two in a Run, and write
// puts the input into a temporary directory shared by the whole class, so tests use separate file
// names. initTestCase must set the environment before the first run, because the child inherits
// it.
struct Run {
    int exitCode = -1;
    QByteArray err;
};

// Exit code −1 stands for a run that did not start, crashed or took over 60 seconds, so it never
// looks like the tool's own failing exit. Only error lines that begin with the tool's name are
// kept, which leaves out warnings printed by libraries.
Run gesso(const QStringList &args) {
    QProcess process;
    process.start(qEnvironmentVariable("LUMETTO_GESSO"), args);
    Run run;
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    for (const QByteArray &line : process.readAllStandardError().split('\n'))
        if (line.startsWith("lumetto-gesso")) run.err += line;
    return run;
}

// The file is closed when the function returns, so its bytes are on disk before the tool starts. A
// failed QVERIFY leaves only this helper, not the calling test.
void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TstGessoTool : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("LUMETTO_GESSO").isEmpty());
        qputenv("LUMETTO_ICONE", "http://127.0.0.1:1"); // the tool inherits it: nothing is downloaded
    }

    void svgPictureAndDump() {
        const QByteArray markup = "<svg viewBox='0 0 200 150'><rect x='10' y='10' width='80' height='60' "
                                  "class='pieno-blu'/><text x='20' y='120'>ciao</text></svg>";
        write(dir.filePath("a.svg"), markup);
        const Run run = gesso({dir.filePath("a.svg"), dir.filePath("a.png"), "--width", "600", "--dump",
                               dir.filePath("a.txt")});
        QCOMPARE(run.exitCode, 0);
        const QImage picture(dir.filePath("a.png"));
        QCOMPARE(picture.width(), 600);
        QVERIFY(picture.height() > 100);
        // The dump is the in-process trace from seed 1.
        Ripasso tracer(1);
        tracer.ripassa(*SVGLettore::leggi(QString::fromUtf8(markup)), Affine(), 1);
        // The box is worked out from the strokes, so this has to follow ripassa.
        tracer.foglio.box = scatola(tracer.foglio.tratti);
        QFile dumped(dir.filePath("a.txt"));
        QVERIFY(dumped.open(QIODevice::ReadOnly));
        // The generator's state after the trace comes last, so a different number of random draws
        // shows even if the strokes agree.
        QCOMPARE(dumped.readAll(), dump(tracer.foglio) + dumpStato(tracer.caso.a));
    }

    void jsonSheetsOneUnderTheOther() {
        write(dir.filePath("l.json"),
              "[{\"tipo\":\"schizzo\",\"svg\":\"<line x2='400' y1='150' y2='150'/>\"},"
              "{\"tipo\":\"testo\"},{\"tipo\":\"schizzo\",\"svg\":\"\"}]");
        const Run run = gesso({dir.filePath("l.json"), dir.filePath("l.png"), "--width", "400"});
        QCOMPARE(run.exitCode, 0);
        const QImage picture(dir.filePath("l.png"));
        QCOMPARE(picture.width(), 400);
        // A sheet without strokes has a default box of 400 by 300, so the empty sketch accounts
        // for 300 at this width; the rest must come from the line's sheet and the gap.
        QVERIFY(picture.height() > 300 + 20); // two sheets and a gap
    }

    void unreadableInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("markup") << "bad.svg" << QByteArray("<text>a < b</text>")
                                << QByteArray("not well-formed");
        QTest::newRow("not JSON") << "bad.json" << QByteArray("[{") << QByteArray("not JSON");
        QTest::newRow("not a list") << "obj.json" << QByteArray("{}") << QByteArray("not a JSON array");
        QTest::newRow("no sketches") << "none.json" << QByteArray("[{\"tipo\":\"testo\"}]")
                                     << QByteArray("no sketch");
        // Empty content means the file is never written, so the tool is given a path that does not
        // exist.
        QTest::newRow("missing") << "missing.svg" << QByteArray() << QByteArray("missing.svg");
        QTest::newRow("other kind") << "x.png" << QByteArray("x") << QByteArray(".svg or a .json");
    }
    void unreadableInput() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, reason);
        if (!content.isEmpty()) write(dir.filePath(name), content);
        const Run run = gesso({dir.filePath(name), dir.filePath("out.png")});
        // Above zero, not just nonzero: a crash or a timeout gives −1 and must not pass as a
        // refusal.
        QVERIFY(run.exitCode > 0);
        QVERIFY2(run.err.contains(reason) && !run.err.contains('\n'), run.err.constData());
        // No other test writes out.png, so finding it would mean that a refused input still
        // produced a picture.
        QVERIFY(!QFile::exists(dir.filePath("out.png")));
    }
};

QTEST_MAIN(TstGessoTool)
#include "tst_gesso_tool.moc"
