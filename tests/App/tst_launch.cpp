// The launch sequence of the real main window against a server that counts requests: once per
// process, the onboarding asked for before the conversation starts loading, nothing repeated when the
// content appears again. Built twice: LAUNCH_SEEN runs it with the onboarding already seen.
#include "Aggiorna/Aggiorna.h"
#include "App/LumettoApp.h"
#include "Benvenuto/BenvenutoFinestra.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "FakeServer.h"
#include "Impostazioni/Impostazioni.h"
#include "Lezione/Lezione.h"
#include "Platform/Http.h"
#include "Scene.h"
#include "Schermo/Schermo.h"
#include "ViewTest.h"
#include "WebTest.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <QtWebEngineQuick/QtWebEngineQuick>

#ifndef LAUNCH_SEEN
#define LAUNCH_SEEN 0
#endif

// Hooks every Qt Quick window that appears and counts the frames it swaps.
class FrameWatch : public QObject {
public:
    std::atomic<int> frames = 0;

    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (event->type() == QEvent::Expose && window && !m_hooked.contains(window)) {
            m_hooked.insert(window);
            // On the render thread, right after the swap.
            connect(window, &QQuickWindow::frameSwapped, this, [this] { ++frames; }, Qt::DirectConnection);
        }
        return false;
    }

private:
    QSet<QObject *> m_hooked;
};

class TstLaunch : public QObject {
    Q_OBJECT

    FakeServer server;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

private slots:
    void initTestCase() {
        server.setDefault("GET", "/api/state", {200, QByteArray::fromStdString(Scene::stato)});
        server.setDefault("GET", "/lezione", {200});
        qputenv("LUMETTO_SERVER", server.base().toUtf8());
        qunsetenv("LUMETTO_LAB");
        if (LAUNCH_SEEN)
            Defaults::shared().set("benvenuto-visto", true);
        else
            Defaults::shared().remove("benvenuto-visto");
    }
    void init() { failOnUnexpectedWarnings(); } // the human-check sheet holds a web view
    void cleanupTestCase() { engine.reset(); }

    void firstAppearanceRunsTheSequence() {
        QVERIFY(!LumettoApp::avviato());
        // When the sequence ends, the onboarding has been asked for and no request has been started:
        // the conversation and the probe begin afterwards.
        struct {
            int runs = 0;
            bool onboarding = false, screenHelper = false, updates = false;
            qsizetype requests = -1;
        } atEnd;
        connect(&LumettoApp::shared(), &LumettoApp::lanciata, this, [&] {
            ++atEnd.runs;
            atEnd.onboarding = BenvenutoFinestra::shared().aperta();
            atEnd.screenHelper = Schermo::shared().avviato();
            atEnd.updates = Aggiorna::shared().avviato();
            atEnd.requests = Http::manager().findChildren<QNetworkReply *>().size();
        });
        if (!LAUNCH_SEEN) QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        FrameWatch frames;
        qApp->installEventFilter(&frames);
        engine = std::make_unique<QQmlApplicationEngine>();
        window = LumettoApp::shared().mostra(*engine);
        QVERIFY(window);
        // The window is handed back with its content made and no frame drawn yet: its first frame shows
        // the content.
        QCOMPARE(frames.frames.load(), 0);
        QVERIFY(ViewTest::item(window, "root"));
        QTRY_VERIFY(frames.frames.load() > 0);
        qApp->removeEventFilter(&frames);
        QTRY_COMPARE(atEnd.runs, 1); // when the window's content appears
        QCOMPARE(atEnd.onboarding, !LAUNCH_SEEN);
        QVERIFY(atEnd.screenHelper);
        QVERIFY(atEnd.updates);
        QCOMPARE(atEnd.requests, 0);

        QTRY_COMPARE(server.count("/api/events"), 1); // the conversation is opened once
        QTRY_COMPARE(server.count("/lezione"), 1);
        QTRY_VERIFY(Chat::shared().loaded());
        QTRY_VERIFY(Lezione::shared().acceso());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->minimumSize(), QSize(380, 560));
        QCOMPARE(window->title(), QString("Lumetto"));
    }

    void onboardingStoresTheFlag() {
        if (LAUNCH_SEEN) QSKIP("the onboarding was seen before this launch");
        QQuickWindow *onboarding = nullptr;
        for (QWindow *w :
             QGuiApplication::topLevelWindows()) // the files panel may float beside the study tab
            if (w != window && w->isVisible() && w->objectName() != u"finder")
                onboarding = qobject_cast<QQuickWindow *>(w);
        QVERIFY(onboarding);
        // The window is activated after it is exposed; the key goes to the scene once it has focus.
        QQuickItem *scena = onboarding->findChild<QQuickItem *>("scena");
        QVERIFY(scena);
        QTRY_VERIFY_WITH_TIMEOUT(scena->hasActiveFocus(), 15000);
        QTest::keyClick(onboarding, Qt::Key_Escape);
        QVERIFY(!BenvenutoFinestra::shared().aperta());
        QCOMPARE(Defaults::shared().boolean("benvenuto-visto"), std::optional(true));
    }

    // The window shown again (and its content appearing again) repeats none of the launch work, even
    // with the onboarding flag gone.
    void laterAppearancesRepeatNothing() {
        Defaults::shared().remove("benvenuto-visto");
        window->hide();
        QTest::qWait(50);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        LumettoApp::shared().lancia();
        QTest::qWait(500);
        QCOMPARE(server.count("/api/events"), 1);
        QCOMPARE(server.count("/lezione"), 1);
        QVERIFY(!BenvenutoFinestra::shared().aperta());
    }

    // Ctrl+, opens the settings window on the tab last shown.
    void controlCommaOpensSettings() {
        Defaults::shared().set("impostazioni-scheda", "uso");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        QQuickWindow *settings = Impostazioni::shared().finestra();
        QVERIFY(settings);
        QTRY_VERIFY(settings->isVisible());
        QCOMPARE(Defaults::shared().string("impostazioni-scheda"), std::optional<QString>("uso"));
    }
};

LUMETTO_WEB_TEST_MAIN(TstLaunch)

#include "tst_launch.moc"
