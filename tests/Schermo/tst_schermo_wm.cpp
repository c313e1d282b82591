// A step under a real window manager (openbox on Xvfb): the window manager reports the fixture as the
// active application; while our own window has the focus, the step hands it back to the fixture, and the
// picture it posts shows the fixture where our framed window stands.
#include "Fixture.h"
#include "Schermo/Schermo.h"

#include "FakeServer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRasterWindow>
#include <QTest>

namespace {

class Ours : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::magenta);
    }
};

const QByteArray answer = R"({"id":"t1","bolle":["ok"],"passo":1,"fine":false,"segni":[]})";

} // namespace

class TstSchermoWm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        qunsetenv("LUMETTO_SCHERMO");
    }

    void theFocusGoesBackAndOurWindowIsLeftOut() {
        FakeServer fake;
        fake.queue("POST", Schermo::stepPath, FakeServer::Reply{200, answer});
        std::shared_ptr<Desktop> desktop = x11Desktop();
        QVERIFY(desktop);
        Schermo::Parti parti;
        parti.chatServer = fake.base();
        parti.desktop = desktop;
        parti.words = atspiWords();
        Schermo schermo(std::move(parti));
        schermo.avvia();

        Fixture app({"--at", "100,100,900,700", "--colour", "#00ff00"});
        QVERIFY(app.start());
        QTRY_VERIFY_WITH_TIMEOUT(schermo.ultimaApp() && schermo.ultimaApp()->pid == app.pid(), 10000);
        std::unique_ptr<AccessibleWords> words = atspiWords(); // the fixture's controls are on the bus
        QVERIFY(find(readWhenThere(*words, app.pid(), Schermo::primario(), std::nullopt, "Salva"), "Salva"));

        Ours ours; // where the panel would be: over the fixture, with the focus
        ours.setGeometry(300, 300, 300, 200);
        ours.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ours));
        ours.requestActivate();
        QTRY_COMPARE_WITH_TIMEOUT(desktop->activePid(), QCoreApplication::applicationPid(), 10000);
        QCOMPARE(schermo.ultimaApp()->pid, app.pid()); // ourselves never count

        schermo.apri();
        schermo.passo(QStringLiteral("press Salva"));
        QTRY_VERIFY_WITH_TIMEOUT(!schermo.occupato(), 30000);
        QCOMPARE(schermo.voci().last().testo, "ok");
        QCOMPARE(desktop->activePid(), app.pid());

        const QJsonObject body =
            QJsonDocument::fromJson(fake.requests(Schermo::stepPath).first().body).object();
        QImage picture;
        QVERIFY(picture.loadFromData(QByteArray::fromBase64(body["immagine"].toString().toLatin1()), "JPG"));
        // The middle of our window, in the picture's scale: the fixture's green shows there.
        const QRect screen = Schermo::primario();
        const double scale = double(picture.width()) / screen.width();
        const QColor under = picture.pixelColor(int(450 * scale), int(400 * scale));
        QVERIFY2(under.green() > 200 && under.red() < 60 && under.blue() < 60, qPrintable(under.name()));
        bool salva = false;
        for (const QJsonValue &p : body["parole"].toArray())
            salva = salva || p.toObject()["t"] == "Salva";
        QVERIFY(salva);
        QCOMPARE(body["app"].toString(), "lumetto-fixture");
    }
};

QTEST_MAIN(TstSchermoWm)
#include "tst_schermo_wm.moc"
