// The demo lesson in the real main window: a process started with LUMETTO_GESSO_DEMO naming the project's
// demo file opens on the study tab with the finished lesson on the lesson screen, every panel of the file
// on the board and in sight one after the other, the "new question" chip offered, no greeting, no probe.
// The chat and the icons come from the real stand-in.
#include "App/LumettoApp.h"
#include "Aulario/Quaderno.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "Lezione/Lezione.h"
#include "StandinFixture.h"
#include "ViewTest.h"
#include "WebTest.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;
using ViewTest::named;
using ViewTest::shown;

class TstDemo : public QObject {
    Q_OBJECT

    Standin standin;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    QList<QQuickItem *> tutti(const QString &name) const { return named(window->contentItem(), name); }
    QQuickItem *item(const char *name) const { return tutti(QString::fromLatin1(name)).value(0); }

private slots:
    void initTestCase() { QVERIFY(standin.start()); }
    void init() { failOnUnexpectedWarnings(); }
    void cleanupTestCase() { engine.reset(); }

    void showsTheDemoLesson() {
        const QString file = qEnvironmentVariable("LUMETTO_SOURCE_DIR") + u"/data/demo/lezione.json"_s;
        QFile demo(file);
        QVERIFY(demo.open(QIODevice::ReadOnly));
        QStringList titoli;
        for (const QJsonValue &e :
             QJsonDocument::fromJson(demo.readAll()).object().value("elementi").toArray())
            if (e.toObject().value("tipo") == u"vignetta"_s)
                titoli << e.toObject().value("titolo").toString();
        QCOMPARE(titoli.size(), 3);

        qputenv("LUMETTO_GESSO_DEMO", file.toUtf8());
        for (const char *name : {"LUMETTO_SERVER", "LUMETTO_LAB", "LUMETTO_ICONE"})
            qputenv(name, standin.base().toUtf8());
        Defaults::shared().set("benvenuto-visto", true);
        Defaults::shared().set("lingua", "en");
        Defaults::shared().set("scheda", "chat"); // the demo brings the study tab by itself
        Lezione &lezione = Lezione::shared();
        engine = std::make_unique<QQmlApplicationEngine>();
        window = LumettoApp::shared().mostra(*engine);
        QVERIFY(window);
        window->resize(1200, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        LumettoApp::shared().lancia();

        QTRY_VERIFY_WITH_TIMEOUT(lezione.acceso(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("lezioneView")), 30000);
        QCOMPARE(Quaderno::shared().vista(), u"lezione"_s);
        QVERIFY(!shown(item("domanda"))); // not the welcome box
        QTRY_COMPARE(tutti(u"vignetta"_s).size(), 3);
        QQuickItem *tavola = item("tavola");
        auto *contenuto = tavola->property("contentItem").value<QQuickItem *>();
        const QList<QQuickItem *> pannelli = tutti(u"vignetta"_s);
        for (int i = 0; i < 3; ++i) {
            QQuickItem *p = pannelli[i];
            QCOMPARE(p->property("titolo").toString(), titoli[i]);
            QVERIFY(!named(p, u"pezzo"_s).isEmpty());
            // Scrolled to as the wheel would (again while the board's own scroll to its last panel runs),
            // the panel shows whole once its reveal has run.
            const auto inVista = [&] {
                const double fondo =
                    std::max(0.0, tavola->property("contentHeight").toDouble() - tavola->height());
                tavola->setProperty("contentY",
                                    std::clamp(p->mapToItem(contenuto, QPointF()).y(), 0.0, fondo));
                return (p->mapRectToItem(tavola, p->boundingRect()) & tavola->boundingRect()).height() > 40;
            };
            QTRY_VERIFY_WITH_TIMEOUT(inVista(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(p->opacity(), 1.0, 10000);
            QVERIFY(shown(p));
        }
        QVERIFY(lezione.battute().isEmpty()); // no greeting
        QCOMPARE(lezione.attesa(), Lezione::Attesa::Fine);
        QTRY_VERIFY(!named(item("lezioneView"), u"chip"_s).isEmpty());
        QCOMPARE(named(item("lezioneView"), u"chip"_s).value(0)->property("text").toString(), L::lezNuova());
    }
};

LUMETTO_WEB_TEST_MAIN(TstDemo)
#include "tst_demo.moc"
