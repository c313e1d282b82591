// The onboarding: the backdrop's numbers (tile thresholds, slab and band geometry) from worked
// examples, the blur, and the window's course under a real X server: one window however often it is
// asked for, and every way out storing "benvenuto-visto", the animated ones after the exit has played.
#include "Benvenuto/BenvenutoFinestra.h"
#include "Benvenuto/BenvenutoStato.h"
#include "Benvenuto/Effetti.h"
#include "Benvenuto/Sfocato.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "Platform/Compositore.h"
#include "ViewTest.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>

#include <cmath>

class TstBenvenuto : public QObject {
    Q_OBJECT

    QQmlEngine engine;

    static BenvenutoStato *stato() {
        QQuickWindow *w = BenvenutoFinestra::shared().finestra();
        return w ? w->findChild<BenvenutoStato *>("stato") : nullptr;
    }
    static bool visto() { return Defaults::shared().boolean("benvenuto-visto").value_or(false); }

private slots:
    void initTestCase() {
        Finestre::shared().usa(engine);
        Defaults::shared().set("lingua", "en");
    }
    void init() { Defaults::shared().remove("benvenuto-visto"); }

    void mosaico_data() {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("c");
        QTest::addColumn<double>("threshold");
        QTest::newRow("0,0") << 0 << 0 << 0.0;
        QTest::newRow("0,1") << 0 << 1 << 0.1935;
        QTest::newRow("1,0") << 1 << 0 << 0.28375;
        QTest::newRow("1,1") << 1 << 1 << 0.18325;
    }
    void mosaico() {
        QFETCH(int, r);
        QFETCH(int, c);
        QFETCH(double, threshold);
        QVERIFY(std::abs(Effetti::soglia(r, c, 10) - threshold) < 1e-12);
        // A tile shows once p × 1.08 is strictly above its threshold.
        const double p = threshold / 1.08;
        QVERIFY(!Effetti::visibile(p - 1e-9, r, c, 10));
        QVERIFY(Effetti::visibile(p + 1e-9, r, c, 10));
    }

    void mosaicoGrid() {
        QCOMPARE(Effetti::colonne(560), 32); // 31 whole tiles and the one that reaches past the edge
        QCOMPARE(Effetti::colonne(540), 31); // an exact multiple still gets one more
        QCOMPARE(Effetti::righe(17), 1);
        const int cols = Effetti::colonne(560), rows = Effetti::righe(400);
        int atZero = 0, atOne = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                atZero += Effetti::visibile(0, r, c, rows);
                atOne += Effetti::visibile(1, r, c, rows);
            }
        QCOMPARE(atZero, 0);
        QCOMPARE(atOne, cols * rows);
    }

    // The card's window shows what the tile mask lets through: nothing at 0; at 1 the whole card but its
    // rounded corners; and a tile once shown stays shown as p grows.
    void sagoma() {
        const QSizeF card(560, 400);
        QVERIFY(Effetti::sagoma(card, 32, 0).isEmpty());
        const QRegion full = Effetti::sagoma(card, 32, 1);
        for (const QPoint in : {QPoint(280, 200), QPoint(280, 1), QPoint(1, 200), QPoint(558, 398)})
            QVERIFY2(full.contains(in) == (in != QPoint(558, 398)), qPrintable(QString::number(in.x())));
        QVERIFY(!full.contains(QPoint(2, 2))); // a rounded corner
        QCOMPARE(full.boundingRect(), QRect(0, 0, 560, 400));
        QRegion before;
        for (double p : {0.1, 0.3, 0.5, 0.7, 0.9, 1.0}) {
            const QRegion now = Effetti::sagoma(card, 32, p);
            QVERIFY2(before.subtracted(now).isEmpty(), qPrintable(QString::number(p)));
            if (p <= 0.7) QVERIFY(now != before); // the last tiles to show may all lie in the corners
            before = now;
        }
    }

    void lastre() {
        const Effetti::Lastra zero = Effetti::lastra(0, 0, 1000, 800);
        QCOMPARE(zero.w, 120.0);
        QCOMPARE(zero.h, 72.0);
        QCOMPARE(zero.x, 80.0);
        QCOMPARE(zero.y, 450.0);
        QCOMPARE(zero.angolo, 0.0);
        const Effetti::Lastra one = Effetti::lastra(1, 0, 1000, 800);
        QCOMPARE(one.w, 170.0);
        QCOMPARE(one.h, 127.5);
        QVERIFY(std::abs(one.angolo - 15.7318) < 1e-4);
    }

    void riflesso_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("cx");
        QTest::newRow("phase 0") << 0.0 << -0.325 * 500;
        QTest::newRow("phase 0.5") << 1.6 << 0.675 * 500;
        QTest::newRow("next sweep") << 3.2 * 1000 << -0.325 * 500;
    }
    void riflesso() {
        QFETCH(double, t);
        QFETCH(double, cx);
        const Effetti::Banda b = Effetti::banda(t, 500, 300);
        QVERIFY2(std::abs(b.cx - cx) < 1e-6, qPrintable(QString::number(b.cx)));
        QCOMPARE(b.cy, 0.6 * 300);
        QCOMPARE(b.w, 0.35 * 500);
        QCOMPARE(b.h, 1.6 * 300);
        QCOMPARE(b.angolo, 20.0);
    }

    // The blur keeps a flat picture flat and softens an edge.
    void sfoca() {
        QImage image(160, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        QImage flat = Sfocato::sfoca(image);
        QCOMPARE(flat.size(), QSize(20, 10));
        QCOMPARE(flat.pixelColor(10, 5), QColor(Qt::white));
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                image.setPixelColor(x, y, Qt::black);
        const QImage edge = Sfocato::sfoca(image);
        const int mid = edge.pixelColor(10, 5).red();
        QVERIFY2(mid > 40 && mid < 215, qPrintable(QString::number(mid)));
        QCOMPARE(edge.pixelColor(0, 5).red(), 0);
    }

    // The window is see-through only where a compositor runs: the owner of _NET_WM_CM_S0.
    void compositore() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        QVERIFY(!Compositore::attivo());
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
        const xcb_window_t owner = xcb_generate_id(other);
        xcb_create_window(other, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(other, xcb_intern_atom(other, 0, 13, "_NET_WM_CM_S0"), nullptr);
        QVERIFY(atom);
        xcb_set_selection_owner(other, owner, atom->atom, XCB_CURRENT_TIME);
        free(atom);
        free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other),
                                       nullptr)); // the requests have arrived
        QVERIFY(Compositore::attivo());
        xcb_disconnect(other);
        QTRY_VERIFY(!Compositore::attivo());
    }

    void mostraTwiceOneWindow() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        const qsizetype before = QGuiApplication::topLevelWindows().size();
        BenvenutoFinestra::shared().mostra();
        QQuickWindow *w = BenvenutoFinestra::shared().finestra();
        QVERIFY(w);
        BenvenutoFinestra::shared().mostra();
        QCOMPARE(BenvenutoFinestra::shared().finestra(), w);
        QCOMPARE(QGuiApplication::topLevelWindows().size(), before + 1);
        QVERIFY(w->flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(w->geometry(), w->screen()->geometry());
        QVERIFY(!Sfocato::immagine().isNull());
        QCOMPARE(stato()->pagina(), 0);
        QVERIFY(stato()->salta());
        QCOMPARE(stato()->bottone(), QString("Next"));
        BenvenutoFinestra::shared().chiudi();
        QVERIFY(visto());
    }

    // Return on pages one and two goes on; on page three it starts the exit, and the window goes once
    // the exit has played. Skip does the same from any of the first two pages; Esc ends at once, also
    // during the exit.
    void waysOut_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Return") << "Return";
        QTest::newRow("Skip") << "Skip";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Esc during the exit") << "Esc late";
    }
    void waysOut() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        QFETCH(QString, way);
        BenvenutoFinestra::shared().mostra();
        QQuickWindow *w = BenvenutoFinestra::shared().finestra();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        BenvenutoStato *s = stato();
        QVERIFY(s);
        QElapsedTimer clock;
        QPointer<QQuickWindow> window(w);
        QQuickItem *scena = w->findChild<QQuickItem *>("scena");
        QVERIFY(scena);
        // The window is activated after it is exposed; the keys go to the scene once it has focus.
        QTRY_VERIFY_WITH_TIMEOUT(scena->hasActiveFocus(), 15000);
        if (way == u"Return") {
            QTest::keyClick(w, Qt::Key_Return);
            QCOMPARE(s->pagina(), 1);
            QCOMPARE(s->testoAiuto(),
                     QString("From any app press Ctrl+Alt+V, tell me what you want to do (\"how do "
                             "I export a PDF?\") and I'll light up where to click, one step at a "
                             "time."));
            QTest::keyClick(w, Qt::Key_Return);
            QCOMPARE(s->pagina(), 2);
            QVERIFY(!s->salta());
            QCOMPARE(s->bottone(), QString("Let's start"));
            clock.start();
            QTest::keyClick(w, Qt::Key_Return);
        } else if (way == u"Skip") {
            QTest::keyClick(w, Qt::Key_Return);
            QCOMPARE(s->pagina(), 1);
            clock.start();
            s->chiudi();
        } else {
            clock.start();
            if (way == u"Esc late") s->chiudi();
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(!BenvenutoFinestra::shared().aperta());
            QVERIFY(visto());
            return;
        }
        QVERIFY(s->uscendo());
        QVERIFY(BenvenutoFinestra::shared().aperta()); // the exit plays first
        QVERIFY(!visto());
        QTRY_VERIFY_WITH_TIMEOUT(!BenvenutoFinestra::shared().aperta(), 15000);
        QVERIFY(clock.elapsed() >= BenvenutoStato::uscitaMs);
        QVERIFY(visto());
        QTRY_VERIFY(!window); // released, so the next opening starts afresh
    }

    // The card is a native window of its own inside the onboarding's, so that its frames redraw the card
    // alone: shaped to the card, taking real clicks, and leaving the keyboard with the backdrop.
    void cardWindow() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        BenvenutoFinestra::shared().mostra();
        QQuickWindow *w = BenvenutoFinestra::shared().finestra();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *scheda = qobject_cast<QQuickWindow *>(w->property("carta").value<QObject *>());
        QVERIFY(scheda);
        QCOMPARE(scheda->parent(), w);
        QVERIFY(QTest::qWaitForWindowExposed(scheda));
        QTRY_VERIFY_WITH_TIMEOUT(w->property("mosaico").toDouble() == 1, 15000);
        auto *carta = scheda->findChild<QQuickItem *>("carta");
        QVERIFY(carta);
        const QRect card = carta->mapRectToScene(QRectF(0, 0, carta->width(), carta->height())).toRect();
        QTRY_COMPARE_WITH_TIMEOUT(scheda->mask().boundingRect(), card, 15000);
        QVERIFY(!scheda->mask().contains(card.topLeft() + QPoint(2, 2)));
        QVERIFY(scheda->mask().contains(card.center()));
        QQuickItem *scena = w->findChild<QQuickItem *>("scena");
        QVERIFY(scena);
        QTRY_VERIFY_WITH_TIMEOUT(scena->hasActiveFocus(), 15000);

        BenvenutoStato *s = stato();
        QVERIFY(s);
        ViewTest::pointer(scheda->findChild<QQuickItem *>("avanti"), {"click", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(s->pagina(), 1, 15000);
        QVERIFY(scena->hasActiveFocus());
        ViewTest::xdotool({"key", "Escape"});
        QTRY_VERIFY_WITH_TIMEOUT(!BenvenutoFinestra::shared().aperta(), 15000);
        QVERIFY(visto());
    }

    // The card is as tall as the page it shows (pages one and three are shorter than two) and follows a
    // page change; the old page leaves to the left as it fades while the new one comes in from the right.
    void cardFollowsItsPage() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        BenvenutoFinestra::shared().mostra();
        QQuickWindow *w = BenvenutoFinestra::shared().finestra();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        BenvenutoStato *s = stato();
        auto *carta = w->findChild<QQuickItem *>("carta");
        QList<QQuickItem *> pagine;
        for (const char *name : {"pagina0", "pagina1", "pagina2"})
            pagine << w->findChild<QQuickItem *>(name);
        QVERIFY(s && carta && !pagine.contains(nullptr));
        // Around the page: the card's padding, the dots and the buttons, the same on every page.
        const auto resto = [&](int pagina) { return carta->height() - pagine[pagina]->implicitHeight(); };
        QTRY_VERIFY_WITH_TIMEOUT(w->property("mosaico").toDouble() == 1, 15000);
        const double restoPrimo = resto(0);
        QList<double> alte;
        for (int pagina = 0; pagina < 3; ++pagina) {
            if (pagina > 0) {
                QQuickItem *vecchia = pagine[pagina - 1], *nuova = pagine[pagina];
                // Where the new page is at each step, and whether the old one is still on show then.
                QList<double> xNuova;
                QList<bool> vecchiaInVista;
                const auto passo = connect(nuova, &QQuickItem::xChanged, this, [&] {
                    xNuova << nuova->x();
                    vecchiaInVista << (vecchia->isVisible() && vecchia->opacity() > 0);
                });
                s->avanti();
                QTRY_VERIFY_WITH_TIMEOUT(!vecchia->isVisible(), 15000);
                QTRY_COMPARE_WITH_TIMEOUT(nuova->x(), 0.0, 15000);
                disconnect(passo);
                QCOMPARE(vecchia->x(), -30.0);
                QVERIFY(xNuova.size() >= 2);
                QCOMPARE(xNuova.first(), 30.0);  // from the right
                QVERIFY(vecchiaInVista.first()); // while the old one is still going
            }
            QTRY_COMPARE_WITH_TIMEOUT(pagine[pagina]->opacity(), 1.0, 15000);
            QCOMPARE(pagine[pagina]->x(), 0.0);
            QTRY_COMPARE_WITH_TIMEOUT(resto(pagina), restoPrimo, 15000);
            alte << carta->height();
        }
        QVERIFY2(alte[0] < alte[1] - 20 && alte[2] < alte[1] - 20,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(alte[0]).arg(alte[1]).arg(alte[2])));
        BenvenutoFinestra::shared().chiudi();
    }
};

QTEST_MAIN(TstBenvenuto)
#include "tst_benvenuto.moc"
