// The study tab in the real main window against the real stand-in, driven with the mouse and the keyboard
// as a user drives it, one lesson after the other: a question typed into the welcome box starts a lesson
// at once on the trimmed text; the panels and the paced lines arrive; the student answers by chip and by
// typing; while the lesson is busy (the stand-in held still, so the busy state lasts) the field, the
// chips, the save button, the send button and the drawing bar do nothing and the typed text stays; a
// drawing made with the mouse on the memory sheet goes out and the tutor's marks come back on it; the
// lesson is saved through the name prompt; a question typed in the lesson screen asks first (in Italian,
// the interface switched meanwhile); the saved lesson reopens from the sidebar with every panel at once.
// Any warning fails the test. With LUMETTO_SHOTS set to a folder, the window is saved there as PNG at the
// main moments, light and dark, at the smallest and at a wide size.
#include "App/LumettoApp.h"
#include "Aulario/Quaderno.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "Kit/Ink.h"
#include "Kit/Spento.h"
#include "Lezione/Lezione.h"
#include "StandinFixture.h"
#include "ViewTest.h"
#include "WebTest.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <algorithm>

using namespace Qt::StringLiterals;
using ViewTest::named;
using ViewTest::shown;

namespace {

// The lesson's conversation as "speaker:text" lines.
QStringList righe(const Lezione &l) {
    QStringList out;
    for (const Battuta &b : l.battute())
        out << b.chi + u':' + b.testo;
    return out;
}

// Types a text into a window key by key, as QTest does for widgets (Latin-1 letters by their own keys).
void tasti(QWindow *finestra, const QString &testo) {
    for (const QChar c : testo)
        if (c.unicode() < 0x80)
            QTest::keyClick(finestra, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, finestra, Qt::Key(c.toUpper().unicode()), QString(c), {});
}

// The pixels of the tutor's mark colour (0xE67E22) inside a rectangle of a picture.
int arancioni(const QImage &immagine, QRect dove) {
    int n = 0;
    dove &= immagine.rect();
    for (int y = dove.top(); y <= dove.bottom(); ++y)
        for (int x = dove.left(); x <= dove.right(); ++x) {
            const QColor c = immagine.pixelColor(x, y);
            n += std::abs(c.red() - 0xE6) < 30 && std::abs(c.green() - 0x7E) < 30 &&
                 std::abs(c.blue() - 0x22) < 40;
        }
    return n;
}

} // namespace

class TstStudioE2e : public QObject {
    Q_OBJECT

    Standin standin;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    Lezione *lezione = nullptr; // made once the addresses are set
    QString salvato;            // the lesson saved by savesThroughTheNamePrompt

    // The first item of this name in the window's visual tree (screens load inside loaders).
    QQuickItem *item(const char *name) const {
        return named(window->contentItem(), QString::fromLatin1(name)).value(0);
    }
    QList<QQuickItem *> tutti(const QString &name) const { return named(window->contentItem(), name); }
    // The chip on show with this label, or none.
    QQuickItem *chip(const QString &etichetta) const {
        for (QQuickItem *c : tutti(u"chip"_s))
            if (shown(c) && c->property("text").toString() == etichetta) return c;
        return nullptr;
    }
    QStringList etichette() const {
        QStringList out;
        for (QQuickItem *c : tutti(u"chip"_s))
            if (shown(c)) out << c->property("text").toString();
        return out;
    }
    // The point of the item lies inside every clipping view around it (scrolled into sight).
    static bool inVista(QQuickItem *item, QPointF punto) {
        if (!shown(item)) return false;
        const QPointF scena = item->mapToScene(punto);
        if (!QRectF(QPointF(), item->window()->size()).contains(scena)) return false;
        for (QQuickItem *i = item->parentItem(); i; i = i->parentItem())
            if (i->clip() && !i->mapRectToScene(i->boundingRect()).contains(scena)) return false;
        return true;
    }
    // A user's click in the middle of an item, once it is in sight.
    bool premi(QQuickItem *item) {
        if (!item) return false;
        const QPointF centro(item->width() / 2, item->height() / 2);
        if (!QTest::qWaitFor([&] { return inVista(item, centro); }, 10000)) return false;
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(centro).toPoint());
        return true;
    }
    // Clicks into a field and types, as a user does; Return when asked. False when the field did not take
    // the keyboard.
    bool scrivi(QQuickItem *campo, const QString &testo, bool invio) {
        if (!premi(campo) || !QTest::qWaitFor([campo] { return campo->hasActiveFocus(); }, 10000))
            return false;
        tasti(window, testo);
        if (invio) QTest::keyClick(window, Qt::Key_Return);
        return true;
    }
    // The name prompt's window, once it shows.
    QQuickWindow *prompt() const {
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (auto *q = qobject_cast<QQuickWindow *>(w); q && q != window && q->isVisible())
                if (ViewTest::named(q->contentItem(), u"campo"_s).value(0)) return q;
        return nullptr;
    }
    static void italiano(bool si) {
        Defaults::shared().set("lingua", si ? "it" : "en");
        Lingua::shared().refresh();
    }
    // The main window active again (a dialog took the keyboard).
    bool attiva() {
        window->requestActivate();
        return QTest::qWaitFor([this] { return window->isActive(); }, 10000);
    }

    // The window as PNG, light and dark, at the smallest size and at a wide one.
    void shot(const QString &name) {
        const QString folder = qEnvironmentVariable("LUMETTO_SHOTS");
        if (folder.isEmpty()) return;
        const QSize prima = window->size();
        // The board's scroll position comes back with the size, so that the next steps find what they
        // left there (the conversation keeps to its end by itself).
        QQuickItem *tavola = item("tavola");
        const QVariant y = tavola ? tavola->property("contentY") : QVariant();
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
        QTRY_COMPARE(window->contentItem()->size(), QSizeF(prima));
        QTest::qWait(400); // laid out again before the next click
        if (tavola) tavola->setProperty("contentY", y);
    }

private slots:
    void initTestCase() {
        failOnUnexpectedWarnings();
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
        QVERIFY(attiva());
        LumettoApp::shared().lancia();
        QTRY_VERIFY_WITH_TIMEOUT(lezione->acceso(), 30000);
        QTRY_VERIFY(item("aularioView") && shown(item("domanda")));
    }
    void init() { failOnUnexpectedWarnings(); }
    // A failed step leaves the stand-in running and the interface in English.
    void cleanup() {
        QVERIFY(standin.resume());
        italiano(false);
    }
    void cleanupTestCase() { engine.reset(); }

    // Typed into the welcome box, Return: the lesson screen at once, busy on the trimmed question while
    // the stand-in holds its answer; then the panels, the paced lines and the chip of the next step.
    void startsFromTheWelcomeBox() {
        QVERIFY(!shown(item("barra")));
        shot("benvenuto");
        QVERIFY(standin.pause());
        QVERIFY(scrivi(item("domanda"), u"  Perché piove?  "_s, true));
        QTRY_VERIFY(shown(item("lezioneView")));
        QCOMPARE(Quaderno::shared().vista(), u"lezione"_s);
        QVERIFY(shown(item("barra")));
        QCOMPARE(lezione->domanda(), u"Perché piove?"_s);
        QCOMPARE(righe(*lezione), QStringList{u"u:Perché piove?"_s}); // no confirmation asked
        QVERIFY(shown(item("segnapostoLavagna")));
        QTRY_VERIFY(lezione->impegnata());
        QVERIFY(shown(item("occupato")));
        QCOMPARE(item("occupato")->property("text").toString(), lezione->occupatoTesto());
        QVERIFY(!item("campoLezione")->isEnabled());
        QVERIFY(!item("mandaLezione")->isEnabled());
        QVERIFY(!shown(item("salva"))); // nothing to save yet
        QVERIFY(etichette().isEmpty());
        QVERIFY(standin.resume());

        QTRY_VERIFY_WITH_TIMEOUT(!tutti(u"vignetta"_s).isEmpty(), 90000);
        QVERIFY(!shown(item("segnapostoLavagna")));
        shot("lezione-in-corso");
        QTRY_VERIFY_WITH_TIMEOUT(!lezione->impegnata() && lezione->attesa() == Lezione::Attesa::Avanti,
                                 90000);
        QCOMPARE(righe(*lezione).mid(1, 3), (QStringList{u"v:Partiamo dalla tua domanda: Perché piove?"_s,
                                                         u"v:Il sole scalda l'acqua del mare."_s,
                                                         u"v:Tutto chiaro? Scrivi avanti o chiedimi."_s}));
        QCOMPARE(tutti(u"battuta"_s).size(), 4);
        QCOMPARE(item("avanzamento")->property("text").toString(), u"passo 1 di 5"_s);
        QVERIFY(shown(item("salva")) && item("salva")->isEnabled());
        QCOMPARE(etichette(), QStringList{L::lezAvanti()});
        QVERIFY(item("campoLezione")->isEnabled());
        QCOMPARE(item("campoLezione")->property("placeholderText").toString(), L::lezSuggAvanti());
        shot("attende");
    }

    // The student has begun to type and then taps "next": while the stand-in holds the answer nothing
    // reacts, neither the chips nor the save button nor the send button nor Return, and the typed text
    // stays. Then a typed answer and a typed code answer, each sent with Return, lead to the drawing.
    void answersAndWaitsWhileBusy() {
        QQuickItem *campo = item("campoLezione");
        QVERIFY(scrivi(campo, u"e la neve?"_s, false));
        QVERIFY(standin.pause());
        QVERIFY(premi(chip(L::lezAvanti())));
        QTRY_VERIFY(lezione->impegnata());
        const QStringList prima = righe(*lezione);
        QVERIFY(shown(item("occupato")));
        QVERIFY(!campo->isEnabled());
        QVERIFY(!item("mandaLezione")->isEnabled());
        QVERIFY(!item("chips")->isEnabled());
        QVERIFY(!item("salva")->isEnabled());
        // Each looks off: the kit's one dimmed look.
        for (const char *spento : {"campoLezione", "mandaLezione", "chips", "salva"})
            QCOMPARE(item(spento)->opacity(), Spento::opacita);
        QVERIFY(premi(item("mandaLezione")));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(premi(chip(L::lezAvanti())));
        QVERIFY(premi(item("salva")));
        QVERIFY(!prompt());
        QCOMPARE(campo->property("text").toString(), u"e la neve?"_s);
        QVERIFY(standin.resume());

        // The second panel, an answer asked for; the typed text is still there.
        QTRY_VERIFY_WITH_TIMEOUT(!lezione->impegnata() && lezione->attesa() == Lezione::Attesa::Risposta,
                                 90000);
        QCOMPARE(righe(*lezione).mid(0, prima.size()), prima);
        QVERIFY(!righe(*lezione).contains(u"u:e la neve?"_s));
        QCOMPARE(campo->opacity(), 1.0);
        QTRY_COMPARE(tutti(u"vignetta"_s).size(), 2);
        QCOMPARE(campo->property("text").toString(), u"e la neve?"_s);
        QCOMPARE(etichette(), QStringList{L::lezNonLoSo()});
        QCOMPARE(campo->property("placeholderText").toString(), L::lezSuggRisposta());

        QVERIFY(premi(campo));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        tasti(window, u"100 gradi"_s);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(campo->property("text").toString(), QString());
        QTRY_VERIFY(righe(*lezione).contains(u"u:100 gradi"_s));
        QTRY_VERIFY_WITH_TIMEOUT(righe(*lezione).contains(u"v:Giusto: 100 gradi."_s), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!lezione->impegnata() && lezione->modo() == u"codice"_s, 90000);
        QTRY_COMPARE(campo->property("placeholderText").toString(), L::lezSuggCodice());

        QVERIFY(scrivi(campo, u"f = lambda c: c * 9 / 5 + 32"_s, true));
        QTRY_VERIFY_WITH_TIMEOUT(!lezione->impegnata() && lezione->attesa() == Lezione::Attesa::Disegno,
                                 90000);
        QCOMPARE(lezione->fogli().size(), std::size_t(1));
        QCOMPARE(etichette(), QStringList{L::lezSalta()});
        QCOMPARE(campo->property("placeholderText").toString(), L::lezSuggDisegno());
        QVERIFY(!shown(item("barraDisegno"))); // nothing drawn yet
    }

    // On the live board (reveals and drawing on) a click on a deep-dive word opens its card and a second
    // click closes it; a drag across the formula selects its text and draws nothing; a drag over the
    // paragraph's plain words draws a line, which the drawing bar takes back. Then the chat tab and back:
    // the board appears where it starts, nothing scrolls it, and it stays inside its content.
    void tapsReachThePiecesAndTheBoardStaysPut() {
        const auto pannello = [&](const QString &id) -> QQuickItem * {
            for (QQuickItem *p : tutti(u"vignetta"_s))
                if (p->property("vignetta").toString() == id) return p;
            return nullptr;
        };
        QQuickItem *tavola = item("tavola");
        auto *contenuto = tavola->property("contentItem").value<QQuickItem *>();
        // The board scrolled (as the wheel would) so that a point of an item is in sight.
        const auto porta = [&](QQuickItem *it, QPointF punto) {
            const double y = it->mapToItem(contenuto, punto).y() - tavola->height() / 2;
            const double fondo =
                std::max(0.0, tavola->property("contentHeight").toDouble() - tavola->height());
            tavola->setProperty("contentY", std::clamp(y, 0.0, fondo));
            return QTest::qWaitFor([&] { return inVista(it, punto); }, 10000);
        };
        // A drag as a hand makes it, mostly sideways (the board scrolls on an up or down drag).
        const auto trascina = [&](QQuickItem *it, QPointF da, double lungo) {
            QTest::mousePress(window, Qt::LeftButton, {}, it->mapToScene(da).toPoint());
            for (int i = 1; i <= 10; ++i)
                QTest::mouseMove(window,
                                 it->mapToScene(da + QPointF(lungo * i / 10, i % 2 ? 2 : 0)).toPoint());
            QTest::mouseRelease(window, Qt::LeftButton, {}, it->mapToScene(da + QPointF(lungo, 0)).toPoint());
        };

        QQuickItem *parole = pannello(u"parole"_s);
        QVERIFY(parole);
        const QString chiave = named(parole, u"strato"_s).value(0)->property("vignetta").toString();
        QQuickItem *testo = named(parole, u"paragrafo"_s).value(0);
        QVERIFY(testo);
        const QPointF link = ViewTest::linkPoint(testo, "appr://1");
        QVERIFY(link.x() >= 0);
        QQuickItem *scheda = named(parole, u"scheda"_s).value(0);
        QVERIFY(scheda && !scheda->isVisible());
        QVERIFY(porta(testo, link));
        QTest::mouseClick(window, Qt::LeftButton, {}, testo->mapToScene(link).toPoint());
        QTRY_COMPARE(scheda->opacity(), 1.0);
        QVERIFY(shown(scheda));
        QVERIFY(lezione->tratti()->linee(chiave).empty());
        shot("approfondimento");
        QVERIFY(porta(testo, link));
        QTest::mouseClick(window, Qt::LeftButton, {}, testo->mapToScene(link).toPoint());
        QTRY_VERIFY(!scheda->isVisible());

        QQuickItem *numeri = pannello(u"numeri"_s);
        QQuickItem *formula = named(numeri, u"formula"_s).value(0);
        QVERIFY(formula);
        const QPointF inizio(2, formula->height() / 2);
        QVERIFY(porta(formula, inizio));
        trascina(formula, inizio, formula->width() - 6);
        QTRY_VERIFY(!formula->property("selectedText").toString().isEmpty());
        QVERIFY(lezione->tratti()
                    ->linee(named(numeri, u"strato"_s).value(0)->property("vignetta").toString())
                    .empty());

        // On the paragraph's first words, plain text with no link under them.
        const QPointF parola(4, 10);
        QVERIFY(porta(testo, parola));
        trascina(testo, parola, 120);
        QTRY_COMPARE(lezione->tratti()->linee(chiave).size(), std::size_t(1));
        QCOMPARE(lezione->tratti()->linee(chiave).front().punti.size() >= 2, true);
        QVERIFY(!scheda->isVisible());
        QVERIFY(premi(item("annullaTratto")));
        QVERIFY(lezione->tratti()->linee(chiave).empty());
        QTRY_VERIFY(!shown(item("barraDisegno")));

        // The chat tab and back: the study tab is kept, and the board is where it was.
        QQuickItem *primo = tutti(u"vignetta"_s).constFirst();
        const double primaY = tavola->property("contentY").toDouble();
        const QPointF primaPosto = primo->mapToItem(tavola, QPointF());
        QVERIFY(premi(item("tabChat")));
        QTRY_VERIFY(!shown(item("lezioneView")));
        QVERIFY(premi(item("tabAulario")));
        QTRY_VERIFY(shown(item("lezioneView")) && tutti(u"vignetta"_s).size() == 4);
        QCOMPARE(item("tavola"), tavola);
        QCOMPARE(tavola->property("contentY").toDouble(), primaY);
        QCOMPARE(primo->mapToItem(tavola, QPointF()), primaPosto);
        QSignalSpy scorre(tavola, SIGNAL(contentYChanged()));
        const QPointF posto = primo->mapToItem(tavola, QPointF());
        // Long enough for any deferred scroll of the appearing screen to have run.
        QVERIFY(!QTest::qWaitFor([&] { return !scorre.isEmpty(); }, 1500));
        QCOMPARE(primo->mapToItem(tavola, QPointF()), posto);
        const double y = tavola->property("contentY").toDouble();
        QVERIFY2(y >= 0 &&
                     y <= std::max(0.0, tavola->property("contentHeight").toDouble() - tavola->height()),
                 qPrintable(QString::number(y)));
        // The memory sheet back in sight, where the drawing goes next.
        contenuto = tavola->property("contentItem").value<QQuickItem *>();
        QQuickItem *foglio = tutti(u"vignetta"_s).constLast();
        QVERIFY(porta(foglio, QPointF(foglio->width() / 2, foglio->height() / 2)));
    }

    // Two strokes with the mouse on the memory sheet, one taken back with the drawing bar; the drawing
    // goes out with the note typed in the field; while the stand-in holds it the bar does nothing; the
    // tutor's marks come back drawn on the sheet.
    void drawsOnTheSheetAndSeesTheMarks() {
        QList<QQuickItem *> pannelli = tutti(u"vignetta"_s);
        QCOMPARE(pannelli.size(), 4); // three panels and the memory sheet
        QQuickItem *strato = named(pannelli.last(), u"strato"_s).value(0);
        QVERIFY(strato);
        const QString foglio = strato->property("vignetta").toString();
        QCOMPARE(foglio, lezione->fogli().front().chiave);
        // The board has scrolled to the new sheet.
        const QPointF a(strato->width() * 0.3, strato->height() * 0.5);
        // (The drawing layer itself is not drawn while it has nothing on it: probe the sheet.)
        QQuickItem *carta = pannelli.last();
        QTRY_VERIFY(inVista(carta, carta->mapFromItem(strato, a)) &&
                    inVista(carta, carta->mapFromItem(strato, a + QPointF(200, 0))));
        QQuickItem *tavola = item("tavola");
        // The part of the sheet in sight.
        const auto rettangolo = [&] {
            return (strato->mapRectToScene(strato->boundingRect()) &
                    tavola->mapRectToScene(tavola->boundingRect()))
                .toRect();
        };
        QCOMPARE(arancioni(window->grabWindow(), rettangolo()), 0);

        // Mostly sideways, as the board scrolls on an up or down drag.
        const auto tratto = [&](QPointF da) {
            QTest::mousePress(window, Qt::LeftButton, {}, strato->mapToScene(da).toPoint());
            for (int i = 1; i <= 10; ++i)
                QTest::mouseMove(window, strato->mapToScene(da + QPointF(20 * i, i % 2 ? 3 : 0)).toPoint());
            QTest::mouseRelease(window, Qt::LeftButton, {},
                                strato->mapToScene(da + QPointF(200, 0)).toPoint());
        };
        tratto(a);
        QTRY_COMPARE(lezione->tratti()->linee(foglio).size(), std::size_t(1));
        QCOMPARE(lezione->tratti()->attivoTesto(), foglio);
        QTRY_VERIFY(shown(item("barraDisegno")));
        tratto(a + QPointF(0, 60));
        QTRY_COMPARE(lezione->tratti()->linee(foglio).size(), std::size_t(2));
        QVERIFY(premi(item("annullaTratto")));
        QCOMPARE(lezione->tratti()->linee(foglio).size(), std::size_t(1));
        QVERIFY(!lezione->tratti()->linee(foglio).front().visto);
        shot("disegno");

        QQuickItem *campo = item("campoLezione");
        QVERIFY(scrivi(campo, u"ecco"_s, false));
        QVERIFY(standin.pause());
        QVERIFY(premi(item("mandaDisegno")));
        QCOMPARE(campo->property("text").toString(), QString());
        QTRY_VERIFY(lezione->impegnata());
        QCOMPARE(righe(*lezione).constLast(), u"u:"_s + L::lezMioDisegno() + u": ecco"_s);
        QCOMPARE(lezione->occupatoTesto(), L::lezGuardaDisegno());
        QVERIFY(shown(item("barraDisegno")));
        QVERIFY(!item("barraDisegno")->isEnabled());
        QVERIFY(!campo->isEnabled());
        QVERIFY(!item("chips")->isEnabled());
        QVERIFY(premi(item("cancellaFoglio")));
        QCOMPARE(lezione->tratti()->linee(foglio).size(), std::size_t(1)); // the bar did nothing
        QVERIFY(standin.resume());

        QTRY_VERIFY_WITH_TIMEOUT(lezione->tratti()->segni().count(foglio) &&
                                     lezione->tratti()->segni().at(foglio).size() == 4,
                                 90000);
        QTRY_VERIFY(lezione->tratti()->linee(foglio).front().visto);
        QTRY_VERIFY(!shown(item("barraDisegno")));
        // The marks are on screen: the tick, the arrow, the word and the ring in the tutor's orange.
        QTRY_VERIFY(arancioni(window->grabWindow(), rettangolo()) > 200);
        shot("segni");
        QTRY_VERIFY_WITH_TIMEOUT(!lezione->impegnata() && lezione->attesa() == Lezione::Attesa::Avanti,
                                 90000);
        QVERIFY(righe(*lezione).contains(u"v:Bel disegno! Hai chiesto: ecco"_s));

        QVERIFY(premi(chip(L::lezAvanti())));
        QTRY_VERIFY_WITH_TIMEOUT(!lezione->impegnata() && lezione->attesa() == Lezione::Attesa::Fine, 90000);
        QCOMPARE(etichette(), QStringList{L::lezNuova()});
    }

    // The save button asks for a name: spaces only save nothing; a name with spaces around it is saved
    // trimmed, with the lesson extension added, and becomes the notebook's open file.
    void savesThroughTheNamePrompt() {
        const int righePrima = int(lezione->battute().size());
        QVERIFY(premi(item("salva")));
        QTRY_VERIFY(prompt());
        QQuickWindow *dialogo = prompt();
        QQuickItem *campo = ViewTest::named(dialogo->contentItem(), u"campo"_s).value(0);
        QCOMPARE(campo->property("text").toString(), u"lezioni/Perché piove.lezione.json"_s);
        dialogo->requestActivate();
        QTRY_VERIFY(campo->hasActiveFocus());
        QTest::keyClick(dialogo, Qt::Key_A, Qt::ControlModifier);
        tasti(dialogo, u"   "_s);
        QTest::keyClick(dialogo, Qt::Key_Return);
        QTRY_VERIFY(!prompt());

        QVERIFY(attiva());
        QVERIFY(premi(item("salva")));
        QTRY_VERIFY(prompt());
        dialogo = prompt();
        campo = ViewTest::named(dialogo->contentItem(), u"campo"_s).value(0);
        dialogo->requestActivate();
        QTRY_VERIFY(campo->hasActiveFocus());
        QTest::keyClick(dialogo, Qt::Key_A, Qt::ControlModifier);
        tasti(dialogo, u"  ripasso/pioggia  "_s);
        shot("nome");
        QTest::keyClick(dialogo, Qt::Key_Return);
        QTRY_VERIFY(!prompt());

        salvato = u"ripasso/pioggia.lezione.json"_s;
        QTRY_COMPARE(int(righe(*lezione).size()), righePrima + 1); // the blank answer saved nothing
        QCOMPARE(righe(*lezione).constLast(), u"sistema:"_s + L::lezSalvata() + salvato);
        QCOMPARE(Quaderno::shared().aperto(), std::optional<QString>(salvato));
        QTRY_VERIFY(std::any_of(Quaderno::shared().file().cbegin(), Quaderno::shared().file().cend(),
                                [&](const FileQ &f) { return f.nome == salvato; }));
        for (const FileQ &f : Quaderno::shared().file())
            QVERIFY2(!f.nome.endsWith(u".lezione.json"_s) || f.nome == salvato, qPrintable(f.nome));
        QVERIFY(attiva());
    }

    // In the finished lesson, with the interface now in Italian, a question typed into the lesson screen's
    // own field starts afresh and asks whether to draw it; "sì, disegnamelo" starts the lesson.
    void questionInTheLessonScreenAsksFirst() {
        italiano(true);
        QVERIFY(L::it());
        QTRY_COMPARE(etichette(), QStringList{u"nuova domanda"_s}); // the chip follows the language at once
        QVERIFY(scrivi(item("campoLezione"), u"  Perché il cielo è blu?  "_s, true));
        QTRY_COMPARE(lezione->attesa(), Lezione::Attesa::Conferma);
        QCOMPARE(righe(*lezione), (QStringList{u"v:cosa vuoi capire adesso?"_s, u"u:Perché il cielo è blu?"_s,
                                               u"v:te lo disegno?"_s}));
        QCOMPARE(L::lezTeLoDisegno(), u"te lo disegno?"_s);
        QCOMPARE(Quaderno::shared().aperto(), std::nullopt);
        QTRY_VERIFY(shown(item("segnapostoLavagna")));
        QVERIFY(!shown(item("salva")));
        QTRY_COMPARE(etichette(), (QStringList{u"sì, disegnamelo"_s, u"no, lascia stare"_s}));
        QTRY_COMPARE(tutti(u"battuta"_s).size(), 3);
        QCOMPARE(item("campoLezione")->property("placeholderText").toString(), u"cosa vuoi capire?"_s);
        shot("conferma");
        // Return on text typed now adds nothing and sends nothing: the text stays in the field.
        QVERIFY(scrivi(item("campoLezione"), u"e il tramonto?"_s, true));
        QCOMPARE(item("campoLezione")->property("text").toString(), u"e il tramonto?"_s);
        QCOMPARE(lezione->attesa(), Lezione::Attesa::Conferma);
        QCOMPARE(tutti(u"battuta"_s).size(), 3);
        item("campoLezione")->setProperty("text", QString());

        QVERIFY(premi(chip(u"sì, disegnamelo"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(!tutti(u"vignetta"_s).isEmpty(), 90000);
        QTRY_VERIFY_WITH_TIMEOUT(!lezione->impegnata() && lezione->attesa() == Lezione::Attesa::Avanti,
                                 90000);
        QCOMPARE(lezione->domanda(), u"Perché il cielo è blu?"_s);
        QVERIFY(righe(*lezione).contains(u"v:Partiamo dalla tua domanda: Perché il cielo è blu?"_s));
    }

    // The saved lesson opened from the sidebar's recent files: every panel at once, without its reveal,
    // "dal quaderno", no save button, the saved conversation and a new question offered.
    void reopensFromTheNotebook() {
        QVERIFY(!salvato.isEmpty());
        QQuickItem *riga = nullptr;
        // The row of the recent file, by its title.
        const auto cerca = [&](auto &&self, QQuickItem *radice) -> QQuickItem * {
            for (QQuickItem *c : radice->childItems()) {
                if (c->property("text").toString() == u"pioggia"_s &&
                    c->metaObject()->indexOfProperty("corrente") >= 0)
                    return c;
                if (QQuickItem *f = self(self, c)) return f;
            }
            return nullptr;
        };
        QTRY_VERIFY(item("aularioLato") && (riga = cerca(cerca, item("aularioLato"))));
        QVERIFY(premi(riga));

        QTRY_COMPARE(lezione->avanzamento(), L::lezDalQuaderno());
        QCOMPARE(Quaderno::shared().aperto(), std::optional<QString>(salvato));
        QCOMPARE(Quaderno::shared().vista(), u"lezione"_s);
        QCOMPARE(lezione->domanda(), u"Perché piove?"_s);
        QCOMPARE(lezione->attesa(), Lezione::Attesa::Fine);
        QTRY_COMPARE(tutti(u"vignetta"_s).size(), 3); // the three panels; the memory sheet is not saved
        for (QQuickItem *v : tutti(u"vignetta"_s)) {
            QVERIFY(!v->property("nuova").toBool());
            QCOMPARE(v->opacity(), 1.0);
        }
        // The board has scrolled to the last panel.
        QQuickItem *ultima = tutti(u"vignetta"_s).constLast();
        QTRY_VERIFY(inVista(ultima, QPointF(ultima->width() / 2, 2)));
        QCOMPARE(item("avanzamento")->property("text").toString(), L::lezDalQuaderno());
        QVERIFY(!shown(item("salva")));
        QVERIFY(!shown(item("segnapostoLavagna")));
        QCOMPARE(righe(*lezione).constFirst(), u"u:Perché piove?"_s);
        QVERIFY(righe(*lezione).contains(u"v:Fine della lezione: bravo!"_s));
        QTRY_COMPARE(etichette(), QStringList{L::lezNuova()});
        shot("riaperta");
    }
};

LUMETTO_WEB_TEST_MAIN(TstStudioE2e)
#include "tst_studio_e2e.moc"
