// The board under X: panels and pieces as list models changed row by row (a second layout keeps the
// delegates and replays no reveal), the piece roles the views show, the drawing layer's lines and marks
// painted on an image, a drag that draws, the blank drawing sheet, the reported width.
#include "ManoFinta.h"
#include "ModelCheck.h"
#include "ViewTest.h"
#include "board/Lavagna.h"
#include "board/Strato.h"

#include "Core/QmlModule.h"
#include "Kit/Ink.h"

#include <QJsonDocument>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

namespace {

QJsonArray fixture() {
    QFile file(qEnvironmentVariable("LUMETTO_SOURCE_DIR") + "/tests/board/fixtures/lavagna.json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("elementi").toArray();
}

// The tutor's orange (0xE67E22), allowing for antialiasing.
bool arancio(QRgb c) { return qRed(c) > 200 && qGreen(c) > 90 && qGreen(c) < 160 && qBlue(c) < 90; }
bool bianco(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }
bool blu(QRgb c) { return qBlue(c) > 180 && qRed(c) < 120; }

QImage bianca(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The board in a window, over a model and a stand-in lesson.
struct Tavola {
    QQmlEngine engine;
    Vignette vignette;
    ManoFinta mano;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> board;

    bool carica() {
        QQmlComponent component(&engine, qmlFile("board/Lavagna.qml"));
        if (!component.isReady()) {
            qWarning("%s", qPrintable(component.errorString()));
            return false;
        }
        board.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{"vignette", QVariant::fromValue(&vignette)},
                                                   {"mano", QVariant::fromValue<QObject *>(&mano)}})));
        if (!board) qWarning("%s", qPrintable(component.errorString()));
        if (!board) return false;
        window.resize(640, 900);
        board->setParentItem(window.contentItem());
        board->setWidth(600);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    QList<QQuickItem *> pannelli() { return ViewTest::named(board.get(), "vignetta"); }
};

} // namespace

class TstLavagna : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression("qrc:|\\.qml|QML|Binding loop")); }

    void pieceRoles() {
        Vignette vignette;
        checkModel(&vignette);
        vignette.setPunta({"s1.flusso", "altro.flusso", "s1.manca"});
        vignette.setElementi(fixture());
        QCOMPARE(vignette.rowCount(), 5);
        auto *pezzi = vignette.data(vignette.index(0), Vignette::PezziRuolo).value<Pezzi *>();
        QVERIFY(pezzi);
        checkModel(pezzi);
        QCOMPARE(pezzi->rowCount(), 2); // a text and the merged sketch
        QCOMPARE(pezzi->data(pezzi->index(1), Pezzi::Id).toString(), "s1");
        QCOMPARE(pezzi->data(pezzi->index(1), Pezzi::Didascalia).toString(), "Il cuore e le sue frecce");
        QCOMPARE(pezzi->data(pezzi->index(1), Pezzi::Parti).toList().size(), 1);
        QCOMPARE(pezzi->data(pezzi->index(0), Pezzi::Ritardo).toDouble(), 0.4);
        QCOMPARE(pezzi->data(pezzi->index(1), Pezzi::Ritardo).toDouble(), 1.3);
        QCOMPARE(pezzi->data(pezzi->index(0), Pezzi::Durata).toDouble(), 1.2);
        QVERIFY(!pezzi->data(pezzi->index(1), Pezzi::Sfuma).toBool());

        auto *numeri = vignette.data(vignette.index(2), Vignette::PezziRuolo).value<Pezzi *>();
        const QVariantList celle = numeri->data(numeri->index(1), Pezzi::Celle).toList();
        QCOMPARE(numeri->data(numeri->index(1), Pezzi::Colonne).toInt(), 3);
        const auto cella = [&](int r, int c) {
            for (const QVariant &v : celle)
                if (v.toMap()["r"] == r && v.toMap()["c"] == c) return v.toMap();
            return QVariantMap();
        };
        QCOMPARE(cella(0, 0)["fondo"].value<QColor>(), Ink::cellaTesta());
        QCOMPARE(cella(0, 2)["fondo"].value<QColor>(), Ink::cellaAccesa());
        QCOMPARE(cella(2, 1)["fondo"].value<QColor>(), Ink::cellaAccesa());
        QCOMPARE(cella(2, 1)["testo"].toString(), "70.5");
        QCOMPARE(cella(1, 2)["testo"].toString(), "true");
        QCOMPARE(cella(1, 0)["fondo"].value<QColor>().alpha(), 0);
        QCOMPARE(numeri->data(numeri->index(2), Pezzi::Testo).toString(), "Q = f · Vs ≈ 70 · 0,07 ≤ 5 l/min");

        auto *altro = vignette.data(vignette.index(3), Vignette::PezziRuolo).value<Pezzi *>();
        // A local picture never loads: the placeholder stays.
        QCOMPARE(altro->data(altro->index(0), Pezzi::Sorgente).toUrl(), QUrl());
        QCOMPARE(altro->data(altro->index(0), Pezzi::Testo).toString(), "immagine: cuore umano");
        QCOMPARE(altro->data(altro->index(1), Pezzi::Testo).toString(),
                 "«grafico»: questo pezzo di gesso non c'è ancora nell'app");
        QCOMPARE(vignette.data(vignette.index(3), Vignette::Chiave).toString(), "#11");

        // Fast renders and panels seen before reveal nothing.
        vignette.setVistiFino(4);
        QVERIFY(!vignette.data(vignette.index(0), Vignette::Nuova).toBool());
        QVERIFY(vignette.data(vignette.index(1), Vignette::Nuova).toBool());
        QCOMPARE(pezzi->data(pezzi->index(1), Pezzi::Ritardo).toDouble(), 0.0);
        vignette.setVeloce(true);
        QVERIFY(!vignette.data(vignette.index(1), Vignette::Nuova).toBool());
    }

    // Laying out again changes rows in place: earlier rows are neither reset nor replaced.
    void rowsByKey() {
        Vignette vignette;
        checkModel(&vignette);
        QJsonArray elementi = fixture();
        QJsonArray prima = elementi;
        while (prima.size() > 9)
            prima.removeLast();
        vignette.setElementi(prima);
        QCOMPARE(vignette.rowCount(), 3);
        auto *numeri = vignette.data(vignette.index(2), Vignette::PezziRuolo).value<Pezzi *>();
        checkModel(numeri);
        QSignalSpy reset(&vignette, &QAbstractItemModel::modelReset),
            inserted(&vignette, &QAbstractItemModel::rowsInserted),
            removed(&vignette, &QAbstractItemModel::rowsRemoved),
            pieces(numeri, &QAbstractItemModel::rowsInserted);
        vignette.setElementi(elementi);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(pieces.count(), 2); // the table and the formula joined the panel
        QCOMPARE(vignette.data(vignette.index(2), Vignette::PezziRuolo).value<Pezzi *>(), numeri);

        // The lesson's own drawing sheet: no badge, at least 340 high, a key of its own.
        std::vector<Vignetta> conFoglio = vignette.vignette();
        conFoglio.push_back(Vignetta{"prova", 0, "Disegna", {}, 99, true});
        vignette.imposta(conFoglio);
        QCOMPARE(vignette.rowCount(), 6);
        QVERIFY(!vignette.data(vignette.index(5), Vignette::Badge).toBool());
        QCOMPARE(vignette.data(vignette.index(5), Vignette::AltezzaMinima).toInt(), 340);
        QVERIFY(vignette.data(vignette.index(5), Vignette::Chiave).toString() != "prova");
        QCOMPARE(vignette.indice("prova"), 4);
    }

    void marks() {
        QImage image = bianca({600, 400});
        QPainter painter(&image);
        dipingiStrato(painter, image.size(), {}, {},
                      {QVariantMap{{"tipo", "spunta"}, {"x", 0.5}, {"y", 0.5}},
                       QVariantMap{{"tipo", "croce"}, {"x", "0.1"}, {"y", 0.1}},
                       QVariantMap{{"tipo", "parola"}, {"x", 0.2}, {"y", 0.8}, {"testo", ""}}});
        painter.end();
        QVERIFY(arancio(image.pixel(296, 212)));
        QVERIFY(arancio(image.pixel(290, 206))); // on the short stroke into the corner
        QVERIFY(bianco(image.pixel(40, 40)));    // a mark whose x is a string is skipped
        int segnati = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                segnati += !bianco(image.pixel(x, y));
        QVERIFY(segnati > 0 && segnati < 400); // the empty word drew nothing, only the tick is there

        // A ring stands in for an arrow without a tip, with its words at its right.
        QImage ring = bianca({600, 400});
        QPainter p2(&ring);
        dipingiStrato(p2, ring.size(), {}, {},
                      {QVariantMap{{"tipo", "freccia"}, {"x", 0.5}, {"y", 0.5}, {"testo", "qui"}}});
        p2.end();
        QVERIFY(!bianco(ring.pixel(300 - 34, 200)));
        QVERIFY(!bianco(ring.pixel(300 + 34, 200)));
    }

    // Every kind of mark is orange, and its words stand beside it, right of the anchor.
    void markWords_data() {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("tick") << "spunta";
        QTest::newRow("cross") << "croce";
        QTest::newRow("ring") << "cerchio";
        QTest::newRow("arrow") << "freccia";
        QTest::newRow("word") << "parola";
    }
    void markWords() {
        QFETCH(QString, tipo);
        const auto disegna = [&](const QString &testo) {
            QImage image = bianca({600, 400});
            QPainter painter(&image);
            dipingiStrato(
                painter, image.size(), {}, {},
                {QVariantMap{
                    {"tipo", tipo}, {"x", 0.3}, {"y", 0.5}, {"x2", 0.3}, {"y2", 0.9}, {"testo", testo}}});
            painter.end();
            return image;
        };
        const QImage senza = disegna(QString()), con = disegna("MMMMMM");
        // The words' band: above the anchor's line, from the anchor to well past the marks' own shapes.
        int parole = 0;
        for (int y = 150; y < 200; ++y)
            for (int x = 180; x < 420; ++x)
                parole += senza.pixel(x, y) != con.pixel(x, y);
        QVERIFY2(parole > 100, qPrintable(QString::number(parole)));
        // Everything drawn is the tutor's orange (blended towards white at its edges).
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x) {
                const QColor c = con.pixelColor(x, y);
                if (c.hsvSaturation() > 40)
                    QVERIFY2(c.hsvHue() >= 20 && c.hsvHue() <= 36, qPrintable(c.name()));
            }
    }

    // With `foto` the layer draws exactly those lines and no marks.
    void foto() {
        ManoFinta mano;
        mano.aggiungiLinea("a", {{10, 10}, {100, 10}}, false);
        mano.setSegni("a", {QVariantMap{{"tipo", "spunta"}, {"x", 0.5}, {"y", 0.5}}});
        Strato strato;
        strato.setSize({200, 100});
        strato.setVignetta("a");
        strato.setMano(&mano);
        const auto render = [&] {
            QImage image = bianca({200, 100});
            QPainter painter(&image);
            strato.paint(&painter);
            return image;
        };
        QImage conMano = render();
        QVERIFY(blu(conMano.pixel(50, 10)));
        QVERIFY(arancio(conMano.pixel(96, 62)));
        strato.setFoto(QVariantList{variante({{{10, 80}, {100, 80}}, true})});
        QImage conFoto = render();
        QVERIFY(bianco(conFoto.pixel(50, 10)));
        QVERIFY(bianco(conFoto.pixel(96, 62)));
        QVERIFY(!bianco(conFoto.pixel(50, 80)));
        QCOMPARE(QColor(conFoto.pixel(50, 80)), Ink::lineaVista());
    }

    void board() {
        Tavola t;
        t.vignette.setElementi(fixture());
        QVERIFY(t.carica());
        QTRY_COMPARE(t.pannelli().size(), 5);
        QList<QQuickItem *> prima = t.pannelli();
        QList<QQuickItem *> pezzi = ViewTest::named(t.board.get(), "pezzo");
        QCOMPARE(pezzi.size(), 12);
        // Every reveal finishes.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(pezzi.begin(), pezzi.end(),
                        [](QQuickItem *p) { return p->property("fase").toDouble() == 1; }),
            20000);
        QTRY_COMPARE(prima[0]->opacity(), 1.0);

        // The width is reported; the panel's y is offered by id.
        QCOMPARE(t.mano.larghezza(), 600.0);
        QVariant y;
        QVERIFY(QMetaObject::invokeMethod(t.board.get(), "posizione", Q_RETURN_ARG(QVariant, y),
                                          Q_ARG(QVariant, QString("numeri"))));
        QCOMPARE(y.toDouble(), prima[2]->y());
        QVERIFY(y.toDouble() > 0);

        // The same elements and one more panel: the old delegates stay, revealed, and the new one is added.
        QJsonArray piu = fixture();
        piu.append(QJsonObject{{"tipo", "vignetta"}, {"id", "nuova"}, {"titolo", "Ancora"}});
        piu.append(QJsonObject{{"tipo", "testo"}, {"id", "tn"}, {"text", "di più"}});
        t.vignette.setElementi(piu);
        QTRY_COMPARE(t.pannelli().size(), 6);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(t.pannelli()[i], prima[i]);
        for (QQuickItem *p : pezzi)
            QCOMPARE(p->property("fase").toDouble(), 1.0);

        // A tap-sized drag leaves no line; a drag with one move leaves a line of two points.
        QQuickItem *prova = t.pannelli()[4];
        QCOMPARE(prova->property("vignetta").toString(), "prova");
        t.board->setY(50 - prova->y()); // the panel in the window
        const QPoint at = prova->mapToScene(QPointF(100, 60)).toPoint();
        QTest::mousePress(&t.window, Qt::LeftButton, {}, at);
        QTest::mouseMove(&t.window, at + QPoint(1, 0));
        QTest::mouseRelease(&t.window, Qt::LeftButton, {}, at + QPoint(1, 0));
        QVERIFY(t.mano.linee().value("prova").toList().isEmpty());
        QTest::mousePress(&t.window, Qt::LeftButton, {}, at);
        QTest::mouseMove(&t.window, at + QPoint(30, 20));
        QTest::mouseRelease(&t.window, Qt::LeftButton, {}, at + QPoint(30, 20));
        QTRY_COMPARE(t.mano.linee().value("prova").toList().size(), 1);
        const QVariantList punti = t.mano.linee().value("prova").toList()[0].toMap()["punti"].toList();
        QCOMPARE(punti.size(), 2);
        QCOMPARE(punti[0].toPointF(), QPointF(100, 60));
        QCOMPARE(punti[1].toPointF(), QPointF(130, 80));
    }

    // A fast render: nothing is new, every piece is whole at once, nothing can be drawn.
    void fast() {
        Tavola t;
        t.vignette.setVeloce(true);
        t.vignette.setElementi(fixture());
        QVERIFY(t.carica());
        QCOMPARE(t.pannelli().size(), 5);
        for (QQuickItem *p : t.pannelli()) {
            QCOMPARE(p->opacity(), 1.0);
            QVERIFY(!p->property("strato").value<QObject *>()->property("disegnabile").toBool());
        }
        for (QQuickItem *p : ViewTest::named(t.board.get(), "pezzo"))
            QCOMPARE(p->property("fase").toDouble(), 1.0);
        QQuickItem *prova = t.pannelli()[4];
        t.board->setY(50 - prova->y());
        const QPoint at = prova->mapToScene(QPointF(100, 60)).toPoint();
        QTest::mousePress(&t.window, Qt::LeftButton, {}, at);
        QTest::mouseMove(&t.window, at + QPoint(30, 20));
        QTest::mouseRelease(&t.window, Qt::LeftButton, {}, at + QPoint(30, 20));
        QVERIFY(t.mano.linee().isEmpty());
    }

    // A click on a deep-dive word, through the drawing layer above it, opens its card; a second closes it.
    void deepDiveClick() {
        Tavola t;
        t.vignette.setVeloce(true);
        t.vignette.setElementi(fixture());
        QVERIFY(t.carica());
        QQuickItem *text = ViewTest::named(t.board.get(), "paragrafo").value(0);
        QVERIFY(text);
        QCOMPARE(text->property("text").toString().count("<a "), 2);
        QVERIFY(text->property("text").toString().contains("&lt;piccolo&gt;"));
        const QPointF link = ViewTest::linkPoint(text, "appr://1");
        QVERIFY(link.x() >= 0);
        QQuickItem *card = ViewTest::named(t.board.get(), "scheda").value(0);
        QVERIFY(card && !card->isVisible());
        ViewTest::click(text, link);
        QTRY_COMPARE(card->opacity(), 1.0);
        QVERIFY(card->isVisible());
        ViewTest::click(text, link);
        QTRY_VERIFY(!card->isVisible());
    }

    void blankSheet() {
        Tavola t;
        t.vignette.imposta({Vignetta{"foglio", 0, "Disegna a memoria", {}, 0, true}});
        QVERIFY(t.carica());
        QTRY_COMPARE(t.pannelli().size(), 1);
        QQuickItem *sheet = t.pannelli()[0];
        QVERIFY(sheet->height() >= 340);
        QQuickItem *badge = ViewTest::named(sheet, "badge").value(0);
        QVERIFY(badge && !badge->isVisible());
    }
};

QTEST_MAIN(TstLavagna)
#include "tst_lavagna.moc"
