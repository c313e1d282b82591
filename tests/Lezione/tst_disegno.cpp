// Pictures for the lesson server: the panel check (a real off-screen render of the board's views, the
// check line, the redone panel) and the drawing sheet (lines, undo, clear, the sent picture, the marks).
#include "Banco.h"
#include "Core/QmlModule.h"
#include "FakeServer.h"
#include "ViewTest.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stands for a rendering that fails: a null image.
QImage nulla(const std::vector<Vignetta> &, double, double, std::optional<std::vector<Linea>>) { return {}; }

// Gives back the picture in a request body. The 23 is the length of the prefix checked above it. A
// missing or different prefix yields a null image, whose width of 0 then fails the caller's size
// check.
QImage decodifica(const QJsonObject &body) {
    const QString url = body.value("immagine").toString();
    if (!url.startsWith("data:image/jpeg;base64,")) return {};
    return QImage::fromData(QByteArray::fromBase64(url.mid(23).toLatin1()), "JPEG");
}

// Dark enough to be ink: grey below 140 out of 255, which leaves room for smoothed edges and JPEG
// noise.
bool scuro(QRgb c) { return qGray(c) < 140; }
// The colour of the marks on the board. (230, 120, 40) passes; white fails on its green and blue,
// and a dark text colour fails on its red.
bool arancio(QRgb c) { return qRed(c) > 180 && qGreen(c) > 90 && qGreen(c) < 160 && qBlue(c) < 90; }

// A stroke in the form `traccia()` takes, a list of variants that each hold a point.
QVariantList punti(std::initializer_list<QPointF> p) {
    QVariantList out;
    for (const QPointF &x : p)
        out.append(x);
    return out;
}

} // namespace

// Each test has its own server and its own lesson, so nothing carries over between them. The calls
// that talk to the server return tasks, which are kept in a variable and polled, since the replies
// arrive only while the event loop runs. Tests that set a `bianca` photographer skip the real
// rendering because they are about the reply or the lines.
class TstDisegno : public QObject {
    Q_OBJECT

private slots:
    // Icons are looked up on the local machine, so the pictures rendered here do not depend on a
    // server outside.
    void initTestCase() { qputenv("LUMETTO_ICONE", "http://127.0.0.1:9"); }

    // The new panel drawn off-screen as the student would see it: 760 wide, 10 of white around it.
    void checkPicture() {
        FakeServer server;
        server.setDefault("POST", "/api/lezione/guarda",
                          {200, json({{"voto", 4}, {"vedo", "un triangolo rettangolo"}})});
        // No photographer is set on this lesson, so the real renderer makes the picture.
        Banco banco(server.base());
        const QJsonArray vignetta{pannello("t"), testo("Un triangolo con un angolo retto e due cateti.")};
        auto task = banco->mostra({{"id", "L1"}, {"vignetta", vignetta}});
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 20000);
        QCOMPARE(server.count("/api/lezione/guarda"), 1);
        const QJsonObject body = oggetto(server.requests("/api/lezione/guarda")[0].body);
        QCOMPARE(body.value("id").toString(), QString("L1"));
        const QImage picture = decodifica(body);
        // 760 of panel and 10 of margin on each side: 10 + 760 + 10 = 780.
        QCOMPARE(picture.width(), 780);
        QVERIFY(picture.height() > 100);
        // One point in the top left margin and one in the bottom right, both of which must have
        // stayed light.
        QVERIFY(!scuro(picture.pixel(3, 3)) && !scuro(picture.pixel(776, picture.height() - 4)));
        // Counts dark pixels inside the margins only: x runs from 10 to 769, which are the panel's
        // 760 columns. An empty picture of the right size would pass the checks above but not this
        // one.
        int inchiostro = 0;
        for (int y = 10; y < picture.height() - 10; ++y)
            for (int x = 10; x < 770; ++x)
                inchiostro += scuro(picture.pixel(x, y));
        QVERIFY2(inchiostro > 200, qPrintable(QString::number(inchiostro))); // the title and the text
        // The mark and the description come from the reply. With no `rifatta` in it, the line has
        // no arrow.
        QCOMPARE(banco.stampate, QStringList{"giudice: 4/5 — un triangolo rettangolo\n"});
        QVERIFY(!banco->occupato());
        QCOMPARE(banco->elementi().front().d, pannello("t")); // kept as sent
    }

    void checkReplies_data() {
        // Each row is one reply to the check of a panel `a` that points at `s.g`. The columns
        // after it say what is printed and which panel and targets the lesson ends up with.
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("giudizio");
        QTest::addColumn<QStringList>("stampate");
        QTest::addColumn<QString>("primo"); // the id of the panel the lesson keeps
        QTest::addColumn<QStringList>("punta");
        // The targets sent with the panel, expected back wherever the panel is kept.
        const QStringList punta{"s.g"};
        // The new panel replaces the old one, and since the reply names no targets the old ones
        // are dropped: they belonged to the panel that is gone.
        QTest::newRow("redone") << 200
                                << QJsonObject{{"voto", 3},
                                               {"rifatta", true},
                                               {"vedo", "una cellula con il nucleo"},
                                               {"vignetta", QJsonArray{pannello("r")}}}
                                << QStringList{"giudice: 3/5 → rifatta — una cellula con il nucleo\n"} << "r"
                                << QStringList{};
        // Targets sent along with the redone panel take the place of the old ones. A missing
        // `voto` is printed as `?`, and a missing `vedo` leaves the end of the line empty.
        QTest::newRow("redone with targets")
            << 200
            << QJsonObject{{"rifatta", true},
                           {"vignetta", QJsonArray{pannello("r")}},
                           {"punta", QJsonArray{"r.x"}}}
            << QStringList{"giudice: ?/5 → rifatta — \n"} << "r" << QStringList{"r.x"};
        // Only a JSON true counts as redone. The text "true" does not, so the panel that came with
        // it is ignored and the line has no arrow.
        QTest::newRow("rifatta as text")
            << 200 << QJsonObject{{"rifatta", "true"}, {"vignetta", QJsonArray{pannello("r")}}}
            << QStringList{"giudice: ?/5 — \n"} << "a" << punta;
        // Here and in the next two rows the reply claims a redone panel without giving a usable
        // one. The printed line repeats the claim, but the old panel and its targets stay, so the
        // board is never left empty.
        QTest::newRow("redone without panel") << 200 << QJsonObject{{"rifatta", true}, {"voto", 1}}
                                              << QStringList{"giudice: 1/5 → rifatta — \n"} << "a" << punta;
        QTest::newRow("redone as an empty list")
            << 200 << QJsonObject{{"rifatta", true}, {"vignetta", QJsonArray{}}}
            << QStringList{"giudice: ?/5 → rifatta — \n"} << "a" << punta;
        QTest::newRow("redone as a list of numbers")
            << 200 << QJsonObject{{"rifatta", true}, {"vignetta", QJsonArray{1, 2}}}
            << QStringList{"giudice: ?/5 → rifatta — \n"} << "a" << punta;
        // The bell, the line end and the escape character are removed, and `[2J` remains as plain
        // text: the log stays on one line and the terminal does not act on it. The mark keeps its
        // decimals.
        QTest::newRow("control characters go")
            << 200 << QJsonObject{{"voto", 3.5}, {"vedo", "a\u0007b\nc\u001b[2Jd"}}
            << QStringList{"giudice: 3.5/5 — abc[2Jd\n"} << "a" << punta;
        // With a status of 500 even a well-formed judgement is ignored: nothing is printed and the
        // panel is shown as it came.
        QTest::newRow("server error") << 500 << QJsonObject{{"voto", 5}} << QStringList{} << "a" << punta;
    }
    void checkReplies() {
        QFETCH(int, status);
        QFETCH(QJsonObject, giudizio);
        QFETCH(QStringList, stampate);
        QFETCH(QString, primo);
        QFETCH(QStringList, punta);
        FakeServer server;
        server.setDefault("POST", "/api/lezione/guarda", {status, json(giudizio)});
        Banco banco(server.base());
        banco->setFotografo(&bianca);
        auto task = banco->mostra(
            {{"id", "L1"}, {"vignetta", QJsonArray{pannello("a")}}, {"punta", QJsonArray{"s.g"}}});
        // The task must finish for every reply, the failed one included, because the lesson goes
        // on only after the check.
        QTRY_VERIFY(task.isReady());
        QCOMPARE(banco.stampate, stampate);
        // The elements and the panels built from them are checked separately, so a replacement
        // that reached only one of the two is noticed.
        QCOMPARE(banco->elementi().front().id(), primo);
        QCOMPARE(banco->vignette().front().id, primo);
        QCOMPARE(banco->punta(), punta);
        QVERIFY(!banco->occupato());
    }

    // No lesson id: shown without a check and without a busy text.
    void noCheckWithoutId() {
        FakeServer server;
        Banco banco(server.base());
        // Connected before the panel is shown, so that even a busy state that came and went at
        // once would be counted.
        QSignalSpy occupato(banco.lezione.get(), &Lezione::occupatoChanged);
        auto task = banco->mostra({{"vignetta", QJsonArray{pannello("a"), pannello("b")}}});
        QTRY_VERIFY(task.isReady());
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(occupato.count(), 0);
        QCOMPARE(int(banco->vignette().size()), 2);
    }

    // Lines on a sheet: empty strokes ignored, undo takes the last unsent line, clear keeps sent lines.
    void lines() {
        FakeServer server;
        server.setDefault("POST", "/api/lezione/disegno", {200, json({{"attesa", "avanti"}})});
        Banco banco(server.base());
        banco->setFotografo(&bianca);
        banco->stato({{"attesa", "disegno"}, {"foglio", "il cuore"}});
        // The drawing sheet gets its own key and is the active one straight away, before anything
        // is drawn on it.
        QCOMPARE(banco->tratti()->attivo(), std::optional<QString>("foglio0"));
        // A stroke without points leaves no line and does not mark the sheet as having something
        // new.
        banco->tratti()->traccia("foglio0", {});
        QVERIFY(!banco->tratti()->nuovi());
        QVERIFY(banco->tratti()->linee("foglio0").empty());
        QSignalSpy nuovi(banco->tratti(), &Tratti::nuoviChanged);
        banco->tratti()->traccia("foglio0", punti({{1, 1}, {5, 5}}));
        banco->tratti()->traccia("foglio0", punti({{2, 2}}));
        // Two lines but one signal: `nuovi` changes when the first line arrives and is already
        // true for the second. The second line has a single point and still counts.
        QCOMPARE(nuovi.count(), 1);
        banco->tratti()->annulla();
        QCOMPARE(int(banco->tratti()->linee("foglio0").size()), 1);
        QVERIFY(banco->tratti()->nuovi());
        // With the last unsent line gone there is nothing new left to send, so the flag goes back
        // to false.
        banco->tratti()->annulla();
        QVERIFY(banco->tratti()->linee("foglio0").empty());
        QVERIFY(!banco->tratti()->nuovi());
        // Two sent lines, then one new: undo removes the new one only.
        banco->tratti()->traccia("foglio0", punti({{1, 1}, {5, 5}}));
        banco->tratti()->traccia("foglio0", punti({{3, 3}, {6, 6}}));
        // Gives the lesson its id, without which `mandaDisegno` would only answer with a notice.
        auto task = banco->mostra({{"id", "L1"}, {"attesa", "disegno"}});
        auto manda = banco->mandaDisegno("");
        QTRY_VERIFY(manda.isReady());
        // The reply has arrived, so both lines now count as sent and the flag is down.
        QVERIFY(!banco->tratti()->nuovi());
        banco->tratti()->traccia("foglio0", punti({{7, 7}, {8, 8}}));
        banco->tratti()->annulla();
        // One undo more than there are unsent lines: the first takes the new line, the second
        // finds none and must leave the two sent ones alone.
        banco->tratti()->annulla();
        QCOMPARE(int(banco->tratti()->linee("foglio0").size()), 2);
        banco->tratti()->traccia("foglio0", punti({{7, 7}, {8, 8}}));
        banco->tratti()->traccia("foglio0", punti({{9, 9}, {8, 8}}));
        // Clearing removes both unsent lines at once, where undo takes one at a time.
        banco->tratti()->cancella();
        const std::vector<Linea> rimaste = banco->tratti()->linee("foglio0");
        QCOMPARE(int(rimaste.size()), 2);
        QVERIFY(rimaste[0].visto && rimaste[1].visto);
        // The lines that stay keep their order: the first one drawn is still in front.
        QCOMPARE(rimaste[0].punti.front(), QPointF(1, 1));
    }

    // A drawing sent: the student's line, the busy text, the picture at the board's width, the marks; only
    // the lines that were in the picture become sent.
    void sendDrawing() {
        FakeServer server;
        const QJsonArray segni{
            QJsonObject{{"tipo", "spunta"}, {"x", 0.5}, {"y", 0.5}},
            QJsonObject{{"tipo", "freccia"}, {"x", 0.1}, {"y", 0.1}, {"x2", 0.4}, {"y2", 0.4}}};
        // The 700 holds the reply back for a moment, so that the test can draw another line while
        // the first ones are on their way.
        server.setDefault(
            "POST", "/api/lezione/disegno",
            {200, json({{"segni", segni}, {"bolle", QJsonArray{"bene", "ancora"}}, {"attesa", "avanti"}}),
             "application/json", 700});
        Banco banco(server.base());
        auto start =
            banco->mostra({{"id", "L1"}, {"vignetta", QJsonArray{pannello("a"), testo("Disegna qui.")}}});
        QTRY_VERIFY(start.isReady()); // its check got a 404: the panel stays
        // There is no board in this test to report its width, so it is set by hand. The picture
        // must then come out 500 wide, and a point of a stroke falls on the pixel with the same
        // coordinates.
        banco->tratti()->setLarghezza(500);
        const QString chiave = banco->tavola()->vignette().front().chiave;
        banco->tratti()->traccia(chiave, punti({{20, 20}, {120, 60}, {200, 40}}));
        banco->tratti()->traccia(chiave, punti({{30, 80}, {90, 90}}));
        auto task = banco->mandaDisegno("è giusto?");
        // Both the student's line and the busy text are there as soon as the call returns, before
        // the reply.
        QCOMPARE(banco.righe().last(), QString("u:✏️ guarda il mio disegno: è giusto?"));
        QCOMPARE(banco->occupatoTesto(), QString("lumetto guarda il tuo disegno…"));
        banco->tratti()->traccia(chiave, punti({{50, 50}, {60, 60}})); // drawn while the drawing is out
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 20000);
        const std::vector<Linea> linee = banco->tratti()->linee(chiave);
        QCOMPARE(int(linee.size()), 3);
        // What was sent is fixed at the moment of sending. The third line was not in the picture,
        // so it stays unsent and keeps `nuovi` true after the reply.
        QVERIFY(linee[0].visto && linee[1].visto && !linee[2].visto);
        QVERIFY(banco->tratti()->nuovi());
        // The marks are kept as the server wrote them, under the key of the panel that was drawn
        // on.
        QCOMPARE(banco->tratti()->segni().at(chiave), segni);
        QCOMPARE(banco.righe().mid(banco.righe().size() - 2), (QStringList{"v:bene", "v:ancora"}));
        QCOMPARE(banco->attesa(), Lezione::Attesa::Avanti);
        const QJsonObject body = oggetto(server.requests("/api/lezione/disegno")[0].body);
        QCOMPARE(body.value("id").toString(), QString("L1"));
        QCOMPARE(body.value("testo").toString(), QString("è giusto?"));
        const QImage picture = decodifica(body);
        QCOMPARE(picture.width(), 500);
        // The two sent lines are in the picture, in the unsent blue.
        int blu = 0;
        // The area holds both strokes: the first runs from (20, 20) to (200, 40) and the second
        // from (30, 80) to (90, 90).
        for (int x = 20; x < 200; ++x)
            for (int y = 15; y < 95; ++y) {
                const QRgb c = picture.pixel(x, y);
                // White fails because its red is 255 and the dark text because its blue is low, so
                // what is left is the strokes.
                blu += qBlue(c) > 170 && qRed(c) < 90;
            }
        QVERIFY2(blu > 50, qPrintable(QString::number(blu)));

        // At most 200 marks on a sheet.
        QJsonArray molti;
        // 300 marks with x from 0 to just under 1; the sheet must keep 200 of them.
        for (int i = 0; i < 300; ++i)
            molti.append(QJsonObject{{"x", i / 300.0}, {"y", 0.5}});
        server.setDefault("POST", "/api/lezione/disegno",
                          {200, json({{"segni", molti}, {"attesa", "avanti"}})});
        auto many = banco->mandaDisegno("");
        QTRY_VERIFY(many.isReady());
        QCOMPARE(banco->tratti()->segni().at(chiave).size(), 200);
        banco->tratti()->traccia(chiave, punti({{5, 5}, {6, 6}}));

        // A second reply without marks takes the marks away.
        server.setDefault("POST", "/api/lezione/disegno", {200, json({{"attesa", "avanti"}})});
        // Sent without a text, the student's line ends after the drawing, with no colon.
        auto again = banco->mandaDisegno("");
        QCOMPARE(banco.righe().last(), QString("u:✏️ guarda il mio disegno"));
        QTRY_VERIFY(again.isReady());
        // The panel keeps its entry, now with an empty list, so the 200 marks from the previous
        // reply are gone from the board.
        QCOMPARE(banco->tratti()->segni().at(chiave), QJsonArray());
    }

    void sendFailures() {
        FakeServer server;
        server.setDefault("POST", "/api/lezione/disegno", {500, "oops", "text/plain"});
        Banco banco(server.base());
        banco->stato({{"attesa", "disegno"}, {"foglio", "il cuore"}});
        banco->tratti()->traccia("foglio0", punti({{1, 1}, {9, 9}}));
        // Before any lesson: only the notice.
        auto prima = banco->mandaDisegno("x");
        // Ready at once, without the event loop having run: with no lesson there is nothing to ask
        // the server.
        QVERIFY(prima.isReady());
        QCOMPARE(
            banco.righe(),
            QStringList{"sistema:prima chiedimi qualcosa e iniziamo una lezione: poi guardo cosa disegni"});
        QVERIFY(banco->tratti()->nuovi());
        auto id = banco->mostra({{"id", "L1"}, {"attesa", "disegno"}});
        // A picture that cannot be made: no student line (it would look sent), a notice instead.
        banco->setFotografo(&nulla);
        auto render = banco->mandaDisegno("x");
        // The picture is made before the request, so this failure too ends the task at once.
        QVERIFY(render.isReady());
        QCOMPARE(banco.righe().last(), QString("sistema:non sono riuscito a mandare il disegno"));
        // Looks through the whole conversation, not just its last line, for anything said by the
        // student.
        QVERIFY(!banco.righe().join('|').contains("u:"));
        QVERIFY(!banco->occupato());
        // Neither of the two attempts so far has reached the server.
        QCOMPARE(server.requests().size(), 0);
        // The server fails: the notice, the lines stay unsent.
        banco->setFotografo(&bianca);
        auto fallita = banco->mandaDisegno("");
        QTRY_VERIFY(fallita.isReady());
        QCOMPARE(banco.righe().last(), QString("sistema:errore: errore del lab"));
        // The lines can be sent again after the failure, and no entry for marks is made for the
        // sheet.
        QVERIFY(banco->tratti()->nuovi());
        QVERIFY(!banco->occupato());
        QVERIFY(!banco->tratti()->segni().contains("foglio0"));
    }

    // Panels without an id keep their own lines and marks, and the board draws them on that panel only.
    void marksPerPanel() {
        FakeServer server;
        // One mark has a kind and one does not: both are stored and handed to the board.
        const QJsonArray segni{QJsonObject{{"tipo", "croce"}, {"x", 0.5}, {"y", 0.5}},
                               QJsonObject{{"x", 0.3}, {"y", 0.4}}};
        server.setDefault("POST", "/api/lezione/disegno",
                          {200, json({{"segni", segni}, {"attesa", "avanti"}})});
        Banco banco(server.base());
        banco->setFotografo(&bianca);
        auto start =
            banco->mostra({{"vignetta", QJsonArray{pannello(""), testo("uno"), pannello(""), testo("due")}}});
        QTRY_VERIFY(start.isReady());
        auto id = banco->mostra({{"id", "L1"}, {"attesa", "disegno"}});
        const std::vector<Vignetta> &tavola = banco->tavola()->vignette();
        // The two panels have no id and the same title, so their keys must come from something
        // else and must differ, or a line on one would appear on both.
        QCOMPARE(int(tavola.size()), 2);
        QVERIFY(tavola[0].chiave != tavola[1].chiave);
        banco->tratti()->traccia(tavola[1].chiave, punti({{10, 10}, {50, 50}}));
        auto manda = banco->mandaDisegno("");
        QTRY_VERIFY(manda.isReady());
        // The maps handed to the board have an entry for the second panel alone, so the first has
        // neither lines nor marks.
        QCOMPARE(banco->tratti()->lineeMappa().keys(), QStringList{tavola[1].chiave});
        QCOMPARE(banco->tratti()->segniMappa().keys(), QStringList{tavola[1].chiave});

        QQmlEngine engine;
        QQmlComponent component(&engine, qmlFile("board/Lavagna.qml"));
        // The board gets the lesson's own panel model and stroke object, so what is drawn in the
        // window goes straight into the lesson, and the other way round.
        std::unique_ptr<QQuickItem> board(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{"vignette", QVariant::fromValue(banco->tavola())},
             {"mano", QVariant::fromValue<QObject *>(banco->tratti())}})));
        QVERIFY2(board, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(640, 700);
        board->setParentItem(window.contentItem());
        board->setWidth(600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(ViewTest::named(board.get(), "vignetta").size(), 2);
        QTRY_COMPARE(banco->tratti()->larghezza(), 600.0); // the board reports its panel width
        const QList<QQuickItem *> pannelli = ViewTest::named(board.get(), "vignetta");
        QImage shot;
        int primo = 0, secondo = 0;
        // Up to 200 pictures 50 ms apart, about 10 seconds, ending as soon as the second panel
        // shows enough orange.
        for (int i = 0; i < 200 && secondo <= 20; ++i) { // the panels fade in
            QTest::qWait(50);
            shot = window.grabWindow();
            // Started again for each picture, so the final numbers describe the last one alone and
            // do not add up over the fade.
            primo = secondo = 0;
            for (int p = 0; p < 2; ++p) {
                // Each panel's rectangle in the window. The loops also stop at the picture's edge,
                // because a panel may reach below the window and a pixel outside the picture
                // cannot be read.
                const QRectF r =
                    pannelli[p]->mapRectToScene(QRectF(0, 0, pannelli[p]->width(), pannelli[p]->height()));
                for (int y = int(r.top()); y < int(r.bottom()) && y < shot.height(); ++y)
                    for (int x = int(r.left()); x < int(r.right()) && x < shot.width(); ++x)
                        (p == 0 ? primo : secondo) += arancio(shot.pixel(x, y));
            }
        }
        QVERIFY2(secondo > 20, qPrintable(QString::number(secondo)));
        // Read from the same picture in which the second panel's marks are visible, so the zero
        // does not come from looking too early.
        QCOMPARE(primo, 0);

        // A drag on the first panel reaches the lesson as a line of that panel, which becomes the active one.
        const QPoint da = pannelli[0]->mapToScene(QPointF(60, 40)).toPoint();
        QTest::mousePress(&window, Qt::LeftButton, {}, da);
        // Eight steps of (10, 3) end at (80, 24), where the button is released. The movement in
        // between is what makes this a drag and not a click.
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(&window, da + QPoint(10 * i, 3 * i), 10);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, da + QPoint(80, 24));
        QTRY_COMPARE(int(banco->tratti()->linee(tavola[0].chiave).size()), 1);
        QCOMPARE(banco->tratti()->attivo(), std::optional<QString>(tavola[0].chiave));
        QVERIFY(banco->tratti()->nuovi());
        // The second panel still has just the line it had before the drag.
        QCOMPARE(int(banco->tratti()->linee(tavola[1].chiave).size()), 1);
    }
};

// Provides `main` and the application object the windows need. The class is defined in this source
// file, so its generated meta-object code has to be included after it.
QTEST_MAIN(TstDisegno)
#include "tst_disegno.moc"
