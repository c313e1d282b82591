// One running instance: a later `lumetto --toggle` runs the shortcut's action in the running instance,
// a later plain `lumetto` brings it to the front; both end at once. Requests other than these two
// lines are dropped.
#include "App/LumettoApp.h"
#include "Impostazioni/Scorciatoia.h"
#include "Platform/Istanza.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

class TstIstanza : public QObject {
    Q_OBJECT

    Istanza running;

    // The app started again, as the user or the desktop's shortcut would; its exit code.
    int lumetto(const QStringList &args) {
        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        QSignalSpy finished(&app, &QProcess::finished);
        app.start(QStringLiteral(LUMETTO_APP), args);
        // The event loop runs meanwhile: this process is the running instance that must answer.
        if (!finished.wait(60000)) {
            app.kill();
            app.waitForFinished();
            return -1;
        }
        return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    }

private slots:
    void initTestCase() {
        QVERIFY(running.ascolta());
        LumettoApp::shared().ascolta(running);
    }

    void toggleReachesTheRunningInstance() {
        int fired = 0;
        Scorciatoia::shared().registra([&] { ++fired; });
        QSignalSpy requests(&running, &Istanza::richiesta);
        QCOMPARE(lumetto({"--toggle"}), 0);
        QTRY_COMPARE(fired, 1);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).value<Istanza::Richiesta>(), Istanza::Richiesta::Alterna);
    }

    void plainStartAsksForTheFront() {
        QSignalSpy requests(&running, &Istanza::richiesta);
        QCOMPARE(lumetto({}), 0);
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).value<Istanza::Richiesta>(), Istanza::Richiesta::Mostra);
    }

    void otherLinesAreDropped_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("unknown") << QByteArray("quit\n");
        QTest::newRow("no end of line") << QByteArray("alterna");
        QTest::newRow("long") << QByteArray(4096, 'a');
    }
    void otherLinesAreDropped() {
        QFETCH(QByteArray, line);
        QSignalSpy requests(&running, &Istanza::richiesta);
        QLocalSocket client;
        client.connectToServer(running.percorso());
        QVERIFY(client.waitForConnected(5000));
        client.write(line);
        QVERIFY(client.waitForBytesWritten(5000));
        // Dropped: the instance closes the connection without "ok" (at once, or when the line never ends).
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 15000);
        QCOMPARE(client.readAll(), QByteArray());
        QCOMPARE(requests.count(), 0);
    }

    // A socket file left by a process that died does not keep the next start from listening.
    void staleSocketIsReplaced() {
        Istanza stale(QStringLiteral("stale.socket"));
        QFile left(stale.percorso());
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        QVERIFY(!stale.inoltra(Istanza::Richiesta::Mostra));
        QVERIFY(stale.ascolta());

        Istanza second(QStringLiteral("stale.socket"));
        QVERIFY(!second.ascolta()); // the first one answers: it is running, its socket stays
        QVERIFY(QFile::exists(stale.percorso()));
    }
};

QTEST_MAIN(TstIstanza)
#include "tst_istanza.moc"
