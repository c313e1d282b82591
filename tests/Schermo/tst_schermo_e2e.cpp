// The screen helper end to end under Xvfb: the real stand-in, the real X11 desktop and AT-SPI, and the
// fixture application in front (made active here as a window manager would). The panel's state is
// driven from the test.
#include "Fixture.h"
#include "Schermo/Schermo.h"

#include "Core/Utilizzo.h"
#include "StandinFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

struct Scena {
    Standin standin;
    Fixture app{{"--at", "100,100,700,500"}};
    std::unique_ptr<Schermo> schermo;
    std::optional<QString> token;
    int controlli = 0;

    explicit Scena(QStringList options = {}) : standin(std::move(options)) {}

    bool start() {
        if (!standin.start()) return false;
        Schermo::Parti parti;
        parti.chatServer = standin.base();
        parti.desktop = x11Desktop();
        parti.words = atspiWords();
        parti.umano = [this]() -> QCoro::Task<std::optional<QString>> {
            ++controlli;
            co_return token;
        };
        schermo = std::make_unique<Schermo>(std::move(parti));
        schermo->avvia(); // turns the accessibility bus on before the application starts
        if (!app.start()) return false;
        setX11Property(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {app.window});
        if (!QTest::qWaitFor([&] { return schermo->ultimaApp().has_value(); }, 10000)) return false;
        // The fixture's controls are on the accessibility bus.
        std::unique_ptr<AccessibleWords> words = atspiWords();
        return find(readWhenThere(*words, app.pid(), Schermo::primario(), std::nullopt, "Salva"), "Salva");
    }
};

QPointF centreOf(const Riquadro &r) {
    const QRectF f = QGuiApplication::primaryScreen()->geometry();
    return {f.x() + (r.x + r.w / 2) * f.width(), f.y() + (r.y + r.h / 2) * f.height()};
}

} // namespace

class TstSchermoE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        qunsetenv("LUMETTO_SCHERMO");
    }

    // A whole guided task: the stand-in points at the control the text names; a click in it sends
    // "fatto" after 1.2 s, and the task ends.
    void aTwoStepTask() {
        Scena scena;
        QVERIFY(scena.start());
        Schermo &s = *scena.schermo;
        QCOMPARE(s.ultimaApp()->pid, scena.app.pid());
        const qint64 before = Utilizzo::oggi("schermo");
        s.apri();
        s.passo(QStringLiteral("how do I press Salva?"));
        QTRY_VERIFY_WITH_TIMEOUT(!s.occupato(), 30000);
        QCOMPARE(s.voci().size(), 2);
        QCOMPARE(s.voci().at(1).testo, "click «Salva»");
        QVERIFY(s.sessione());
        QVERIFY(s.bersaglio());
        const Riquadro target = *s.bersaglio();
        QCOMPARE(target, (Riquadro{120 / 1920.0, 120 / 1080.0, 100 / 1920.0, 30 / 1080.0}));
        QCOMPARE(s.segni().size(), 2);
        QCOMPARE(s.segni().at(0).tipo, "evidenzia");
        QCOMPARE(s.segni().at(1).tipo, "parola");
        QCOMPARE(s.segni().at(1).testo, "Salva");
        QCOMPARE(Utilizzo::oggi("schermo") - before, 1);

        QElapsedTimer clock;
        clock.start();
        s.cliccato(centreOf(target));
        QVERIFY(!s.bersaglio());
        QTRY_COMPARE_WITH_TIMEOUT(s.voci().size(), 3, 10000);
        QVERIFY(clock.elapsed() >= 1200);
        QCOMPARE(s.voci().at(2).testo, "fatto");
        QTRY_VERIFY_WITH_TIMEOUT(!s.occupato(), 30000);
        QCOMPARE(s.voci().at(3).testo, "fatto! serve altro?");
        QVERIFY(!s.sessione());
        QCOMPARE(Utilizzo::oggi("schermo") - before, 2);
    }

    // The stand-in asks for a human check: one check, then the same step with the stand-in's token.
    void theHumanCheck() {
        Scena scena({"--screen-check", "1"});
        QVERIFY(scena.start());
        const HttpResult issued = httpPost(scena.standin.url("/turnstile/token"), {}, false);
        scena.token = issued.json().value("token").toString();
        QVERIFY(!scena.token->isEmpty());
        Schermo &s = *scena.schermo;
        s.apri();
        s.passo(QStringLiteral("press Salva"));
        QTRY_VERIFY_WITH_TIMEOUT(!s.occupato(), 30000);
        QCOMPARE(scena.controlli, 1);
        QCOMPARE(s.voci().last().testo, "click «Salva»");
    }

    void aFailingStepAndTheRouting() {
        Scena scena({"--screen-fail", "1"});
        QVERIFY(scena.start());
        Schermo &s = *scena.schermo;
        s.apri();
        s.passo(QStringLiteral("press Salva"));
        QTRY_VERIFY_WITH_TIMEOUT(!s.occupato(), 30000);
        QCOMPARE(s.voci().last().testo, "I can't: the screen helper is resting");

        std::optional<bool> screen, chat;
        [](Schermo &s, std::optional<bool> &screen, std::optional<bool> &chat) -> QCoro::Task<> {
            screen = co_await s.serveSchermo(QStringLiteral("come cambio lo sfondo del computer?"));
            chat = co_await s.serveSchermo(QStringLiteral("come si fa la pasta?"));
        }(s, screen, chat);
        QTRY_VERIFY_WITH_TIMEOUT(chat.has_value(), 20000);
        QCOMPARE(screen, true);
        QCOMPARE(chat, false);
    }
};

QTEST_MAIN(TstSchermoE2e)
#include "tst_schermo_e2e.moc"
