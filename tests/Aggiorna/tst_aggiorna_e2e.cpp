// The whole update, end to end: `cmake --install` of this project as version A into a prefix whose path
// has spaces and quotes (its program built with the test's key), a stale ".vecchia" beside it, and the
// stand-in serving a signed archive of version B made from the same install with a bumped manifest. A
// starts, offers B, and Return presses Update: A downloads, verifies and exits; the folder then holds B,
// B runs from it, and nothing of the swap is left beside it.
#include "Aggiorna/Installazione.h"
#include "Core/L.h"
#include "Pacchi.h"
#include "StandinFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>

namespace {

// The window whose _NET_WM_NAME is one of `nomi`, searched through the whole tree.
Window trova(Display *d, Window w, const QStringList &nomi) {
    const Atom nome = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom tipo = 0;
    int formato = 0;
    unsigned long n = 0, resto = 0;
    unsigned char *dati = nullptr;
    if (XGetWindowProperty(d, w, nome, 0, 1024, False, utf8, &tipo, &formato, &n, &resto, &dati) == Success &&
        dati) {
        const bool si = nomi.contains(QString::fromUtf8(reinterpret_cast<const char *>(dati), int(n)));
        XFree(dati);
        if (si) return w;
    }
    Window root, parent, *figli = nullptr;
    unsigned quanti = 0;
    if (!XQueryTree(d, w, &root, &parent, &figli, &quanti)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < quanti && !found; ++i)
        found = trova(d, figli[i], nomi);
    if (figli) XFree(figli);
    return found;
}

// The pids of the processes running that program file, of those whose arguments hold `argomento` when
// one is given (the swap runs the same program file).
QList<qint64> processiDi(const QString &programma, const QByteArray &argomento = {}) {
    QList<qint64> out;
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        bool numero = false;
        const qint64 n = pid.toLongLong(&numero);
        if (!numero || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != programma)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (argomento.isEmpty() ||
            (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(argomento)))
            out << n;
    }
    return out;
}

QString versioneIn(const QString &cartella) {
    QFile f(cartella + "/manifest.json");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const auto m = Installazione::leggiManifesto(f.readAll());
    return m ? m->versione : QString();
}

} // namespace

class TstAggiornaE2e : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString feed = dir.filePath("feed");
    Standin standin{{"--update", feed, "--update-key", qEnvironmentVariable("LUMETTO_CHIAVE_PROVA")}};

private slots:
    void aggiorna() {
        const QString sopra = dir.filePath("my \"study\" app's $dir");
        const QString cur = sopra + "/lumetto";
        int rc = 0;
        QString out = Pacchi::esegui(
            "cmake", {"--install", qEnvironmentVariable("LUMETTO_BUILD_DIR"), "--prefix", cur}, &rc);
        QVERIFY2(rc == 0, qPrintable(out));
        // The same program, built to trust the test's key in place of the project's.
        QFile::remove(cur + "/bin/lumetto");
        QVERIFY(QFile::copy(qEnvironmentVariable("LUMETTO_PROVA"), cur + "/bin/lumetto"));
        const QString a = versioneIn(cur);
        QVERIFY(!a.isEmpty());

        // B: the same install with a bumped manifest, zipped and served with its signature.
        const QString b = "99.0";
        const QString stage = dir.filePath("stage");
        QVERIFY(QDir().mkpath(feed));
        QCOMPARE(Pacchi::esegui("cp", {"-a", cur, stage}, &rc), QString());
        QFile m(stage + "/manifest.json");
        QVERIFY(m.open(QIODevice::WriteOnly | QIODevice::Truncate));
        m.write(QJsonDocument(QJsonObject{{"id", Installazione::id()}, {"versione", b}}).toJson());
        m.close();
        const QString firma = qEnvironmentVariable("LUMETTO_SOURCE_DIR") + "/scripts/lumetto-firma";
        out = Pacchi::esegui(firma, {"archivio", stage, feed + "/lumetto-99.0.zip"}, &rc);
        QVERIFY2(rc == 0, qPrintable(out));
        QFile f(feed + "/versione.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            R"({"linux": {"versione": "99.0", "url": "/app/lumetto-99.0.zip", "note": {"en": "B", "it": "B"}}})");
        f.close();
        QVERIFY(standin.start());

        QVERIFY(QDir().mkpath(cur + ".vecchia/bin")); // left by an earlier update
        QFile conf(QDir::homePath() + "/.config/Lumetto/Lumetto.conf");
        QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[General]\nbenvenuto-visto=true\n");
        conf.close();

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMETTO_SERVER", standin.base());
        env.insert("LUMETTO_LAB", standin.base());
        app.setProcessEnvironment(env);
        // A file, not a pipe: B inherits it and outlives this test's reading end.
        app.setStandardOutputFile(dir.filePath("app.log"));
        app.setStandardErrorFile(dir.filePath("app.log"), QIODevice::Append);
        app.start(cur + "/bin/lumetto", {"--un-argomento"});
        QVERIFY(app.waitForStarted());

        // The offer appears; Return presses its default button, Update.
        Display *d = XOpenDisplay(nullptr);
        QVERIFY(d);
        // The alert goes away after the first Return: focusing it again is an error to ignore, not to die of.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        const QStringList titoli{"Lumetto 99.0 is available", "È disponibile Lumetto 99.0"};
        Window offerta = 0;
        QTRY_VERIFY_WITH_TIMEOUT((offerta = trova(d, DefaultRootWindow(d), titoli)) != 0, 90000);
        const KeyCode invio = XKeysymToKeycode(d, XK_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (app.state() == QProcess::NotRunning) return true;
                XSetInputFocus(d, offerta, RevertToParent, CurrentTime);
                XSync(d, False);
                QTest::qWait(500);
                XTestFakeKeyEvent(d, invio, True, CurrentTime);
                XTestFakeKeyEvent(d, invio, False, CurrentTime);
                XSync(d, False);
                return app.waitForFinished(2000);
            }(),
            120000);
        XCloseDisplay(d);
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);

        // B runs from the folder in place; nothing else is left beside it.
        QList<qint64> nuovi;
        QTRY_VERIFY_WITH_TIMEOUT(!(nuovi = processiDi(cur + "/bin/lumetto", "--un-argomento")).isEmpty(),
                                 60000);
        QCOMPARE(versioneIn(cur), b);
        QStringList accanto = QDir(sopra).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(accanto, QStringList{"lumetto"});
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(nuovi.first()));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        QVERIFY(cmdline.readAll().contains("--un-argomento"));
        for (const qint64 pid : nuovi)
            ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(processiDi(cur + "/bin/lumetto").isEmpty(), 30000);
    }
};

QTEST_GUILESS_MAIN(TstAggiornaE2e)
#include "tst_aggiorna_e2e.moc"
