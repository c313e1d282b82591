// The install folder as `cmake --install` makes it, into a prefix whose path has spaces and quotes: the
// program, the manifest with the application id and this build's version, the icon, and a desktop entry
// that desktop-file-validate accepts, copied with the icon where the desktop's menu finds them.
#include "Aggiorna/Installazione.h"
#include "Pacchi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TstInstalla : public QObject {
    Q_OBJECT

private slots:
    void cartella() {
        QTemporaryDir dir;
        const QString prefix = dir.filePath("my \"study\" app's $dir/lumetto");
        int rc = 0;
        const QString out = Pacchi::esegui(
            "cmake", {"--install", qEnvironmentVariable("LUMETTO_BUILD_DIR"), "--prefix", prefix}, &rc);
        QVERIFY2(rc == 0, qPrintable(out));

        QVERIFY(QFileInfo(prefix + "/bin/lumetto").isExecutable());
        QFile m(prefix + "/manifest.json");
        QVERIFY(m.open(QIODevice::ReadOnly));
        const auto manifesto = Installazione::leggiManifesto(m.readAll());
        QVERIFY(manifesto);
        QCOMPARE(manifesto->id, Installazione::id());
        QCOMPARE(manifesto->versione, QStringLiteral(LUMETTO_VERSION));
        const QString icona = "/icons/hicolor/512x512/apps/" + Installazione::id() + ".png";
        QVERIFY(QFileInfo::exists(prefix + "/share" + icona));

        const QString voce = "/applications/" + Installazione::id() + ".desktop";
        const QString menu = qEnvironmentVariableIsEmpty("XDG_DATA_HOME")
                                 ? QDir::homePath() + "/.local/share"
                                 : qEnvironmentVariable("XDG_DATA_HOME");
        for (const QString &file : {prefix + "/share" + voce, menu + voce}) {
            const QString detto = Pacchi::esegui("desktop-file-validate", {file}, &rc);
            QVERIFY2(rc == 0 && detto.trimmed().isEmpty(), qPrintable(file + ": " + detto));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString testo = QString::fromUtf8(f.readAll());
            // Inside the quotes " and $ are escaped with a backslash, which the string escaping doubles.
            const QString quotato = QString(prefix).replace("\"", "\\\\\"").replace("$", "\\\\$");
            QVERIFY2(testo.contains("Exec=\"" + quotato + "/bin/lumetto\"\n"), qPrintable(testo));
            QVERIFY(testo.contains("Icon=" + Installazione::id() + "\n"));
        }
        QVERIFY(QFileInfo::exists(menu + icona));
    }
};

QTEST_GUILESS_MAIN(TstInstalla)
#include "tst_installa.moc"
