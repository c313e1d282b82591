// The marks' geometry on a view, in top-left coordinates, and their painting order.
#include "Kit/Ink.h"
#include "SchermoDisegno/Disegno.h"
#include "SchermoDisegno/Forme.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

namespace {

Segno segno(const QString &tipo, double x, double y, std::optional<double> w = {},
            std::optional<double> h = {}, std::optional<QString> testo = {}) {
    Segno s;
    s.tipo = tipo;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.testo = testo;
    return s;
}

QSizeF fissa(const QString &) { return QSizeF(60, 18); }

bool vicino(QColor a, QColor b, int tolleranza = 24) {
    return std::abs(a.red() - b.red()) <= tolleranza && std::abs(a.green() - b.green()) <= tolleranza &&
           std::abs(a.blue() - b.blue()) <= tolleranza;
}

} // namespace

class TstForme : public QObject {
    Q_OBJECT
private slots:
    void evidenza_data() {
        QTest::addColumn<Segno>("mark");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QRectF>("outline");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QSizeF>("rippleGrowth"); // points added to width and height at a ripple's end
        QTest::newRow("a tenth of the screen")
            << segno("evidenzia", .5, .5, .1, .1) << QSizeF(1000, 800) << QRectF(498, 398, 104, 84) << 10.0
            << QSizeF(104 * 28 / 104.0, 84 * 28 / 84.0);
        QTest::newRow("no size: 4 by 4 on the point")
            << segno("evidenzia", .3, .3) << QSizeF(1000, 800) << QRectF(298, 238, 4, 4) << 1.6
            << QSizeF(4 * 28 / 20.0, 4 * 28 / 20.0);
        QTest::newRow("tall and narrow") << segno("evidenzia", .1, .1, .026, .37) << QSizeF(1000, 800)
                                         << QRectF(98, 78, 30, 300) << 10.0 << QSizeF(28, 280);
        QTest::newRow("wide and flat: radius from the height")
            << segno("evidenzia", 0, 0, .5, .01) << QSizeF(1000, 800) << QRectF(-2, -2, 504, 12) << 12 / 2.5
            << QSizeF(504 * 28 / 504.0, 12 * 28 / 20.0);
    }
    void evidenza() {
        QFETCH(Segno, mark);
        QFETCH(QSizeF, view);
        QFETCH(QRectF, outline);
        QFETCH(double, radius);
        QFETCH(QSizeF, rippleGrowth);
        const QList<Forme::Forma> shapes = Forme::forme({mark}, view, fissa);
        QCOMPARE(shapes.size(), 1);
        const auto &e = std::get<Forme::Evidenza>(shapes.first());
        QCOMPARE(e.r, outline);
        QVERIFY(qFuzzyCompare(e.raggio, radius));
        QVERIFY(qFuzzyCompare(e.r.width() * e.ondaX, rippleGrowth.width()));
        QVERIFY(qFuzzyCompare(e.r.height() * e.ondaY, rippleGrowth.height()));
    }

    void pillola_data() {
        QTest::addColumn<QPointF>("point"); // fractions of the view
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QRectF>("frame"); // for a text of 60 by 18: a pill of 84 by 28
        QTest::newRow("top-left corner: 8 in") << QPointF(0, 0) << QSizeF(1000, 800) << QRectF(8, 8, 84, 28);
        QTest::newRow("centred") << QPointF(.5, .5) << QSizeF(1000, 800) << QRectF(458, 386, 84, 28);
        QTest::newRow("bottom-right corner: 8 in")
            << QPointF(1, 1) << QSizeF(1000, 800) << QRectF(908, 764, 84, 28);
        QTest::newRow("view too small: the far edge wins")
            << QPointF(0, 0) << QSizeF(90, 40) << QRectF(-2, 4, 84, 28);
    }
    void pillola() {
        QFETCH(QPointF, point);
        QFETCH(QSizeF, view);
        QFETCH(QRectF, frame);
        const QList<Forme::Forma> shapes = Forme::forme(
            {segno("parola", point.x(), point.y(), {}, {}, QStringLiteral("Salva"))}, view, fissa);
        QCOMPARE(shapes.size(), 1);
        QCOMPARE(std::get<Forme::Pillola>(shapes.first()).r, frame);
        QCOMPARE(std::get<Forme::Pillola>(shapes.first()).testo, QStringLiteral("Salva"));
    }

    void nothingToDraw_data() {
        QTest::addColumn<Segno>("mark");
        QTest::newRow("word without text") << segno("parola", .5, .5);
        QTest::newRow("word with empty text") << segno("parola", .5, .5, {}, {}, QString());
        QTest::newRow("arrow") << segno("freccia", .5, .5, .1, .1, QStringLiteral("qui"));
        QTest::newRow("kind in capitals") << segno("EVIDENZIA", .5, .5, .1, .1);
    }
    void nothingToDraw() {
        QFETCH(Segno, mark);
        QVERIFY(Forme::forme({mark}, QSizeF(1000, 800), fissa).isEmpty());
        Disegno item;
        item.resize(200, 100);
        item.setSegni({mark});
        QVERIFY(!item.vivo());
        QVERIFY(item.ingombro().isEmpty());
    }

    // A later mark lies above an earlier one: a pill over the comet's head hides it, and the other way
    // round the white comet runs over the pill.
    void laterMarksAbove_data() {
        QTest::addColumn<bool>("pillLast");
        QTest::newRow("highlight, then pill") << true;
        QTest::newRow("pill, then highlight") << false;
    }
    void laterMarksAbove() {
        QFETCH(bool, pillLast);
        const QSizeF view(400, 300);
        const Segno highlight = segno("evidenzia", .25, .25, .5, .5);
        const Forme::Evidenza e = std::get<Forme::Evidenza>(Forme::forme({highlight}, view, fissa).first());
        QPainterPath outline;
        outline.addRoundedRect(e.r, e.raggio, e.raggio);
        // Just behind the comet's head at the start of its run.
        const QPointF head = outline.pointAtPercent(0.06);
        // The pill's left end over it, away from its text.
        const double across = Disegno::misura(QStringLiteral("qui")).width() / 2 + 12 - 6;
        const Segno pill = segno("parola", (head.x() + across) / view.width(), head.y() / view.height(), {},
                                 {}, QStringLiteral("qui"));
        const QList<Segno> marks = pillLast ? QList{highlight, pill} : QList{pill, highlight};

        QImage image(view.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // A new round of the comet: its head runs over the start of the outline; the pill has faded in.
        Disegno::dipingi(p, Forme::forme(marks, view, &Disegno::misura), 1.81);
        p.end();
        const QColor pixel = image.pixelColor(head.toPoint());
        if (pillLast)
            QVERIFY2(vicino(pixel, Ink::glow()), qPrintable(pixel.name()));
        else
            QVERIFY2(vicino(pixel, Qt::white, 40), qPrintable(pixel.name()));
    }

    // With no marks nothing is painted and nothing needs animating; the shape goes with them.
    void emptyListClears() {
        Disegno item;
        item.resize(200, 100);
        item.setSagomato(true);
        item.setSegni({segno("evidenzia", .25, .25, .5, .5)});
        QVERIFY(item.vivo());
        QVERIFY(!item.ingombro().isEmpty());
        QVERIFY(!item.forma().isEmpty());
        item.setSegni({});
        QVERIFY(!item.vivo());
        QCOMPARE(item.tempo(), 0.0);
        QVERIFY(item.area().isEmpty());
        QVERIFY(item.forma().isEmpty());
    }

    // The shape without a compositor keeps what is clearly painted, made opaque in its own colour, and
    // nothing faint: a soft fill or glow would show as a dark veil over what lies under it.
    void ritaglia_data() {
        QTest::addColumn<QColor>("painted");
        QTest::addColumn<bool>("kept");
        QTest::newRow("opaque") << QColor(89, 199, 255) << true;
        QTest::newRow("half transparent") << QColor(89, 199, 255, 128) << true;
        QTest::newRow("the highlight's fill") << QColor(89, 199, 255, 31) << false;
        QTest::newRow("a faint glow") << QColor(89, 199, 255, 60) << false;
        QTest::newRow("nothing") << QColor(Qt::transparent) << false;
    }
    void ritaglia() {
        QFETCH(QColor, painted);
        QFETCH(bool, kept);
        QImage tela(40, 30, QImage::Format_ARGB32_Premultiplied);
        tela.fill(Qt::transparent);
        QPainter(&tela).fillRect(QRect(10, 5, 20, 10), painted);
        const QRegion shape = Disegno::ritaglia(tela);
        QCOMPARE(shape, kept ? QRegion(10, 5, 20, 10) : QRegion());
        const QColor inside = tela.pixelColor(15, 10);
        if (kept) {
            QCOMPARE(inside.alpha(), 255);
            QVERIFY2(vicino(inside, QColor(89, 199, 255), 3), qPrintable(inside.name()));
        } else {
            QCOMPARE(inside.alpha(), 0);
        }
        QCOMPARE(tela.pixelColor(0, 0).alpha(), 0);
    }

    // A highlight's shape over the whole animation: its outline and the pill are in it, the marked
    // control never is, so the control shows through, a large one and a menu's small title alike; the
    // shape follows the comet.
    void theShapeLeavesTheControlVisible_data() {
        QTest::addColumn<QRectF>("control"); // fractions of a 1000 by 800 view
        QTest::newRow("a large button") << QRectF(.4, .4, .1, .05);
        QTest::newRow("a menu's title, 30 by 20") << QRectF(.4, .4, .03, .025);
    }
    void theShapeLeavesTheControlVisible() {
        QFETCH(QRectF, control);
        Disegno item;
        item.resize(1000, 800);
        item.setSagomato(true);
        item.setSegni({segno("evidenzia", control.x(), control.y(), control.width(), control.height()),
                       segno("parola", .45, .6, {}, {}, QStringLiteral("Salva"))});
        const QList<Forme::Forma> &forme = item.forme();
        const QRectF outline = std::get<Forme::Evidenza>(forme.at(0)).r;
        // The control, but for its very corners, which the rounded outline crosses.
        const QRect box = outline.adjusted(2, 2, -2, -2).toAlignedRect().adjusted(1, 1, -1, -1);
        const QRegion inside = QRegion(box.adjusted(3, 0, -3, 0)) + QRegion(box.adjusted(0, 3, 0, -3));
        const QRectF pill = std::get<Forme::Pillola>(forme.at(1)).r;
        QRegion before;
        for (double t : {0.5, 0.9, 1.3, 2.2, 3.1}) {
            QImage tela(item.size(), QImage::Format_ARGB32_Premultiplied);
            tela.fill(Qt::transparent);
            QPainter p(&tela);
            p.setRenderHint(QPainter::Antialiasing);
            Disegno::dipingi(p, forme, t, true);
            p.end();
            const QRegion shape = Disegno::ritaglia(tela);
            QVERIFY2(!shape.intersects(inside), qPrintable(QStringLiteral("at %1 s").arg(t)));
            QVERIFY(shape.contains(QPoint(int(outline.center().x()), int(outline.bottom()))));
            QVERIFY(shape.contains(QPoint(int(pill.left() + 4), int(pill.center().y()))));
            QVERIFY(!shape.contains(QPoint(0, 0)));
            QVERIFY(shape != before); // the comet runs on
            before = shape;
        }
    }
};

QTEST_MAIN(TstForme)
#include "tst_forme.moc"
