// The study tab in the real main window against the real stand-in: a question typed into the welcome
// box starts a lesson at once on the trimmed text, with the field and the send button disabled while
// busy; the panels replace the board's placeholder and the paced lines arrive until the lesson waits
// for the student with its save button. With LUMETTO_SHOTS set to a folder, the window is saved there as PNG
// at each of those moments, light and dark, at the smallest and at a wide size.
#include "App/LumettoApp.h"
#include "Aulario/Quaderno.h"
#include "Chat/L.h"
#include "Core/Defaults.h"
#include "Kit/Ink.h"
#include "Lezione/Lezione.h"
#include "StandinFixture.h"
#include "ViewTest.h"
#include "WebTest.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(LumettoPlugin)

using namespace Qt::StringLiterals;
using ViewTest::named;
using ViewTest::shown;

class TstStudioE2e : public QObject {
    Q_OBJECT

    Standin standin;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    Lezione *lezione = nullptr; // made once the addresses are set

    // The first item of this name in the window's visual tree (screens load inside loaders).
    QQuickItem *item(const char *name) const {
        return named(window->contentItem(), QString::fromLatin1(name)).value(0);
    }
    QList<QQuickItem *> tutti(const QString &name) const { return named(window->contentItem(), name); }

    // The window as PNG, light and dark, at the smallest size and at a wide one.
    void shot(const QString &name) {
        const QString folder = qEnvironmentVariable("LUMETTO_SHOTS");
        if (folder.isEmpty()) return;
        const QSize prima = window->size();
        for (const QSize size : {QSize(380, 560), QSize(1400, 860)}) {
            window->resize(size);
            for (const bool scuro : {false, true}) {
                Ink::shared().setScuro(scuro);
                QTest::qWait(400); // layout and the layers redrawn before the picture
                window->grabWindow().save(QDir(folder).filePath(u"%1-%2-%3.png"_s.arg(
                    name, size.width() < 500 ? u"min"_s : u"wide"_s, scuro ? u"dark"_s : u"light"_s)));
            }
        }
        Ink::shared().setScuro(false);
        window->resize(prima);
    }

private slots:
    void initTestCase() {
        QVERIFY(standin.start());
        qputenv("LUMETTO_SERVER", standin.base().toUtf8());
        qputenv("LUMETTO_LAB", standin.base().toUtf8());
        qputenv("LUMETTO_ICONE", standin.base().toUtf8());
        Defaults::shared().set("benvenuto-visto", true);
        Defaults::shared().set("lingua", "en");
        Defaults::shared().set("scheda", "lezioni");
        lezione = &Lezione::shared();
        engine = std::make_unique<QQmlApplicationEngine>();
        window = LumettoApp::shared().mostra(*engine);
        QVERIFY(window);
        window->resize(1200, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        LumettoApp::shared().lancia();
        QTRY_VERIFY_WITH_TIMEOUT(lezione->acceso(), 30000);
        QTRY_VERIFY(item("aularioView") && shown(item("domanda")));
    }
    // Not failing on warnings yet: the live board logs "QQmlComponent: Component is not ready" while a
    // lesson starts, not yet traced.
    void init() {}
    void cleanupTestCase() { engine.reset(); }

    void wholeLessonFromTheWelcomeBox() {
        QVERIFY(!shown(item("barra")));
        shot("benvenuto");
        QQuickItem *domanda = item("domanda");
        domanda->forceActiveFocus();
        domanda->setProperty("text", u"  Perché piove?  "_s);
        QTest::keyClick(window, Qt::Key_Return);
        // No confirmation: the lesson starts at once on the trimmed question.
        QTRY_VERIFY(shown(item("lezioneView")));
        QCOMPARE(Quaderno::shared().vista(), u"lezione"_s);
        QVERIFY(shown(item("barra")));
        QCOMPARE(lezione->domanda(), u"Perché piove?"_s);
        QVERIFY(shown(item("segnapostoLavagna")));
        QTRY_VERIFY_WITH_TIMEOUT(lezione->impegnata(), 30000);
        QVERIFY(!item("campoLezione")->isEnabled());
        QVERIFY(!item("mandaLezione")->isEnabled());
        // Panels, then the paced lines.
        QTRY_VERIFY_WITH_TIMEOUT(!tutti(u"vignetta"_s).isEmpty(), 90000);
        QVERIFY(!shown(item("segnapostoLavagna")));
        shot("lezione-in-corso");
        QTRY_VERIFY_WITH_TIMEOUT(!lezione->impegnata() && lezione->attesa() == u"avanti", 90000);
        QVERIFY(lezione->battute().size() >= 4);
        QVERIFY(shown(item("salva")));

        shot("attende");
    }
};

LUMETTO_WEB_TEST_MAIN(TstStudioE2e)
#include "tst_studio_e2e.moc"
