// A step on an X server without the Composite extension (Xvfb -extension Composite) under a window
// manager: the desktop's connection survives (the active application is followed from the start), the
// picture shows the screen, with our windows left out for the shot, and the application's name goes with it.
#include "Fixture.h"

#include "Buddy/BuddyScheme.h"
#include "Core/Finestre.h"
#include "FakeServer.h"
#include "Schermo/Schermo.h"
#include "SchermoDisegno/Disegno.h"
#include "WebTest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <xcb/composite.h>

namespace {
const QByteArray answer = R"({"id":"t1","bolle":["ok"],"passo":1,"fine":false,"segni":[]})";
}

class TstSchermoSenzaComposite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        qunsetenv("LUMETTO_SCHERMO");
    }

    void aStepStillSeesTheScreen() {
        const xcb_query_extension_reply_t *composite =
            xcb_get_extension_data(connection(), &xcb_composite_id);
        QVERIFY(!composite || !composite->present); // the session runs Xvfb without it

        FakeServer fake;
        fake.setDefault("POST", Schermo::stepPath, FakeServer::Reply{200, answer});
        qputenv("LUMETTO_SERVER", fake.base().toUtf8());
        QQmlEngine engine;
        Finestre::shared().usa(engine);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        Fixture app({"--at", QStringLiteral("0,0,%1,%2").arg(screen.width()).arg(screen.height()), "--colour",
                     "#00ff00"});
        QVERIFY(app.start());

        Schermo &s = Schermo::shared();
        s.avvia();
        QTRY_VERIFY_WITH_TIMEOUT(s.ultimaApp() && s.ultimaApp()->pid == app.pid(), 20000);
        s.apri();
        QQuickWindow *panel = s.pannello();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel, 20000));
        const QRect where = panel->geometry();

        QVERIFY(s.passo(QStringLiteral("where is Salva")));
        QTRY_VERIFY_WITH_TIMEOUT(!s.occupato() && s.voci().size() == 2, 30000);
        QCOMPARE(s.voci().last().testo, "ok");
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 20000); // back after the shot

        const QJsonObject body =
            QJsonDocument::fromJson(fake.requests(Schermo::stepPath).first().body).object();
        QCOMPARE(body["app"].toString(), "lumetto-fixture");
        QImage picture;
        QVERIFY(picture.loadFromData(QByteArray::fromBase64(body["immagine"].toString().toLatin1()), "JPG"));
        const double scale = double(picture.width()) / Schermo::primario().width();
        // The fixture shows everywhere, where the panel stands too.
        for (const QPoint p : {where.center(), QPoint(screen.width() - 50, screen.height() - 50)}) {
            const QColor c = picture.pixelColor(int(p.x() * scale), int(p.y() * scale));
            QVERIFY2(c.green() > 200 && c.red() < 60 && c.blue() < 60, qPrintable(c.name()));
        }
        s.chiudi();
    }
};

LUMETTO_WEB_TEST_MAIN(TstSchermoSenzaComposite)
#include "tst_schermo_senza_composite.moc"
