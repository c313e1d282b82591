// The sketch painter, probed on off-screen renders: trimming, label fade, fills, arrow heads, the order of
// highlighters, faded base strokes, the pointer ring and the fit; and the sketch view in QML.
#include "Schizzo/SchizzoPittore.h"
#include "Schizzo/SchizzoTela.h"

#include "Core/QmlModule.h"
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// Leaves fill, head, label and flags at their defaults, so a test that needs one of them sets it
// on the returned value before putting it in a sheet.
Tratto linea(QPointF a, QPointF b, QColor colour, double width) {
    Tratto t;
    t.path.moveTo(a);
    t.path.lineTo(b);
    t.color = colour;
    t.width = width;
    return t;
}

// The default box has the same size as the default image of render, so one sheet unit is one pixel
// and the probes below can use sheet coordinates directly. A test that passes another box must
// pass a matching image size or work out the scale.
Foglio sheet(std::vector<Tratto> tratti, QRectF box = {0, 0, 200, 100}) {
    Foglio f;
    f.tratti = std::move(tratti);
    f.box = box;
    return f;
}

// With the defaults there is no pointer target and no ring, so what the image holds comes from the
// strokes alone.
QImage render(const Foglio &f, double p, QSize size = {200, 100}, QList<QRectF> parti = {},
              double indica = 0) {
    return SchizzoPittore(f).immagine(size, p, 1, parti, indica);
}

int alpha(const QImage &image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// The largest alpha over a rectangle of the image.
int alphaIn(const QImage &image, const QRect &area) {
    // QRect's right() and bottom() are the last columns and rows inside it, hence the inclusive
    // loops. A result of 0 proves the whole area is empty, while a positive result only says that
    // some pixel in it is painted.
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, alpha(image, x, y));
    return best;
}

} // namespace

class TstSchizzoPittore : public QObject {
    Q_OBJECT

private slots:
    // The rule lasts for one test function, so it is set again in init, which runs before each
    // function and data row. It also catches QML warnings, and pixel reads outside an image, which
    // Qt reports as a warning.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    // Both lines are 180 long, so at 0.5 each ends at x 100: 60 is covered and 140 is not. Were
    // the strokes drawn one after the other, the line at y 30 would already be whole and the other
    // one absent.
    void outlinesGrowTogether() {
        const Foglio f =
            sheet({linea({10, 30}, {190, 30}, Qt::black, 4), linea({10, 70}, {190, 70}, Qt::black, 4)});
        const QImage half = render(f, 0.5);
        for (int y : {30, 70}) {
            QCOMPARE(alpha(half, 60, y), 255);
            QCOMPARE(alpha(half, 140, y), 0);
        }
        QCOMPARE(alpha(render(f, 1), 180, 30), 255);
        QCOMPARE(alphaIn(render(f, 0), QRect(0, 0, 200, 100)), 0);
    }

    // Here the two lines are subpaths of one stroke, 100 long each. Half of the total of 200 is
    // spent on the first, unlike separate strokes, which grow side by side.
    void trimRunsOverAllSubpathsInOrder() {
        Tratto two = linea({10, 30}, {110, 30}, Qt::black, 4);
        two.path.moveTo({10, 70});
        two.path.lineTo({110, 70});
        const QImage half = render(sheet({two}), 0.5);
        QCOMPARE(alpha(half, 100, 30), 255); // the first pass is complete
        QCOMPARE(alpha(half, 30, 70), 0);    // the second has not begun
    }

    // Nothing shows up to 0.5, and 0.75 is half way through the fade, so the strongest pixel
    // should be near 127. The bounds leave room for glyph edges that do not fill a pixel.
    void labelsFadeInDuringTheSecondHalf() {
        Tratto label;
        label.color = Qt::black;
        label.testo = Etichetta{"MMMM", {20, 60}, 30, true, "start"};
        const Foglio f = sheet({label});
        const QRect area(15, 25, 120, 45);
        QCOMPARE(alphaIn(render(f, 0.5), area), 0);
        const int at75 = alphaIn(render(f, 0.75), area);
        QVERIFY2(at75 > 100 && at75 < 160, qPrintable(QString::number(at75)));
        QCOMPARE(alphaIn(render(f, 1), area), 255);
    }

    void labelAnchors() {
        // The anchor point sits 80 % down the text, at its start, middle or end.
        const double w = QFontMetricsF(Gesso::mano(20, false)).horizontalAdvance("MMMMM");
        // Keeps the text inside the 200-wide image for each anchor: from x 100 it may run fewer
        // than 95 pixels to either side. A fallback font of an odd width fails here instead of in
        // the probes below.
        QVERIFY(w > 40 && w < 95);
        for (const auto &[ancora, shift] :
             {std::pair{"start", 0.0}, std::pair{"middle", 0.5}, std::pair{"end", 1.0}}) {
            // With a width of 80, for example, the text spans 100 to 180 for start, 60 to 140 for
            // middle and 20 to 100 for end.
            const int from = int(100 - shift * w), to = int(100 + (1 - shift) * w);
            Tratto label;
            label.color = Qt::black;
            label.testo = Etichetta{"MMMMM", {100, 50}, 20, false, ancora};
            const QImage image = render(sheet({label}), 1);
            QVERIFY2(alphaIn(image, QRect(from + 2, 35, to - from - 4, 15)) > 0, ancora);
            // The margins of two pixels inside and three outside allow for rounding and for the
            // side bearings of the letters.
            QVERIFY2(alphaIn(image, QRect(0, 0, from - 3, 100)) == 0, ancora);
            QVERIFY2(alphaIn(image, QRect(to + 3, 0, 196 - to, 100)) == 0, ancora);
            QCOMPARE(alphaIn(image, QRect(0, 55, 200, 45)), 0); // little below the anchor
        }
    }

    void fillsFadeInAndAreClipped() {
        // The outline has no length and sits in the corner, so it adds nothing at the probed pixel
        // and the alpha read there is the fill's own.
        Tratto solid = linea({0, 0}, {0, 0}, Qt::black, 1);
        solid.fill = Path();
        solid.fill->addRect(QRectF(20, 20, 60, 60));
        QColor blue(Qt::blue);
        blue.setAlphaF(0.36f);
        solid.fillColor = blue;
        solid.fillSolid = true;
        const int full = alpha(render(sheet({solid}), 1), 50, 50);
        const int half = alpha(render(sheet({solid}), 0.5), 50, 50);
        // Full strength is 0.36 × 255, about 92, and half way it is 46: the fade multiplies the
        // colour's own alpha instead of replacing it.
        QVERIFY2(std::abs(full - 92) <= 2 && std::abs(half - 46) <= 2,
                 qPrintable(QString("%1 %2").arg(full).arg(half)));

        // Without fillSolid the fill path is stroked with fillWidth instead of being filled. The
        // line crosses the whole sheet but the clip starts at x 100, so the same line shows at x
        // 150 and is cut off at x 50.
        Tratto hatch = linea({0, 0}, {0, 0}, Qt::black, 1);
        hatch.fill = Path();
        hatch.fill->moveTo({0, 50});
        hatch.fill->lineTo({200, 50});
        hatch.fillClip = Path();
        hatch.fillClip->addRect(QRectF(100, 0, 100, 100));
        hatch.fillColor = QColor(Qt::red);
        hatch.fillWidth = 4;
        const QImage image = render(sheet({hatch}), 1);
        QCOMPARE(alpha(image, 150, 50), 255);
        QCOMPARE(alpha(image, 50, 50), 0);
    }

    void arrowHeadsAppearAfter95Percent() {
        Tratto arrow = linea({10, 50}, {110, 50}, Qt::black, 1);
        // The second point is the tip, at the end of the line; the first lies behind it on the
        // same line and gives the direction.
        arrow.freccia = {{100, 50}, {110, 50}};
        // Inside the 9-long head but off the 1-wide line.
        const QPoint probe(104, 51);
        // The limit itself still shows no head, and one hundredth later it is there at nearly full
        // strength, so it appears at once and does not grow or fade in.
        QCOMPARE(alpha(render(sheet({arrow}), 0.95), probe.x(), probe.y()), 0);
        QVERIFY(alpha(render(sheet({arrow}), 0.96), probe.x(), probe.y()) > 200);
        // A wide stroke has a head four widths long.
        Tratto wide = linea({10, 50}, {180, 50}, Qt::black, 3.6);
        // Four widths are 14.4 here. For the 1-wide arrow above they would be 4, yet its head is 9
        // long, so 9 acts as the least length. The probe at x 170 is 10 behind the tip, which a
        // 9-long head would not reach.
        wide.freccia = {{170, 50}, {180, 50}};
        const QImage image = render(sheet({wide}), 1);
        QVERIFY(alpha(image, 170, 53) > 200); // 10 back, 3 off the axis: inside a 14.4 head, off the line
    }

    void highlightersPaintFirst() {
        QColor yellow(0xF0, 0xB4, 0x00);
        yellow.setAlphaF(0.44f);
        Tratto marker = linea({10, 50}, {190, 50}, yellow, 14);
        marker.evid = true;
        Tratto blueMarker = linea({100, 10}, {100, 90}, QColor(0, 0, 255, 112), 14);
        blueMarker.evid = true;
        // The red line comes first in the list on purpose: painted in list order, it would end up
        // under the yellow marker.
        const Foglio f = sheet({linea({10, 50}, {190, 50}, Qt::red, 4), marker, blueMarker});
        const QImage image = render(f, 1);
        QCOMPARE(QColor(image.pixel(50, 50)), QColor(Qt::red)); // the later highlighter is beneath
        // Five pixels off the axis is outside the red line, which reaches 2 to each side, but
        // inside the marker, which reaches 7, so this pixel shows the yellow alone.
        QVERIFY(qRed(image.pixel(50, 55)) > qBlue(image.pixel(50, 55)));
        // Highlighters keep their own order: the blue one over the yellow one.
        const QRgb crossing = image.pixel(100, 55);
        // Both markers are about 44 % opaque. Blue on top gives a blue of 112 against a red of
        // about 59; yellow on top would give about 63 against 106, so the comparison tells the two
        // orders apart.
        QVERIFY(qBlue(crossing) > qRed(crossing));
    }

    void baseStrokesAreFadedAndWhole() {
        Tratto base = linea({10, 50}, {190, 50}, Qt::black, 4);
        base.base = true;
        // At 0.3 an ordinary stroke would end at x 64, far short of the probe at 170. The expected
        // 102 is 40 % of 255, the same at both values.
        for (const double p : {0.0, 0.3}) {
            const QImage image = render(sheet({base}), p);
            QVERIFY(std::abs(alpha(image, 170, 50) - 102) <= 2);
        }
    }

    // From 0 to 1 the ring is traced and from 1 to 2 it fades, so both ends of the range leave
    // nothing. The complete ring is 85 % opaque: 0.85 × 255 is about 217.
    void pointerRing_data() {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<double>("indica");
        QTest::addColumn<QPoint>("onRing");
        QTest::addColumn<int>("ringAlpha");
        // A 100 × 100 target gets an ellipse grown by 10: through (20, 130) on its left side.
        QTest::newRow("ellipse, complete") << QRectF(30, 80, 100, 100) << 1.0 << QPoint(20, 130) << 217;
        QTest::newRow("fading at 1.5") << QRectF(30, 80, 100, 100) << 1.5 << QPoint(20, 130) << 128;
        QTest::newRow("none at 2") << QRectF(30, 80, 100, 100) << 2.0 << QPoint(20, 130) << 0;
        QTest::newRow("none at 0") << QRectF(30, 80, 100, 100) << 0.0 << QPoint(20, 130) << 0;
        // A 300 × 100 target gets a rounded rectangle grown by 6: its top edge at y 44.
        QTest::newRow("rounded rectangle") << QRectF(50, 50, 300, 100) << 1.0 << QPoint(200, 44) << 217;
    }
    void pointerRing() {
        QFETCH(QRectF, target);
        QFETCH(double, indica);
        QFETCH(QPoint, onRing);
        QFETCH(int, ringAlpha);
        // The sheet has no strokes, so each painted pixel belongs to the ring, and its box equals
        // the image size, so targets are in pixels.
        const QImage image = render(sheet({}, {0, 0, 400, 300}), 1, {400, 300}, {target}, indica);
        QVERIFY2(std::abs(alpha(image, onRing.x(), onRing.y()) - ringAlpha) <= 3,
                 qPrintable(QString::number(alpha(image, onRing.x(), onRing.y()))));
        // The image holds premultiplied colours, so the alpha must be divided out before
        // comparing, and a fully transparent pixel has no colour to compare. The check at the
        // centre shows that the ring is an outline without a fill.
        if (ringAlpha) {
            const QRgb ring = qUnpremultiply(image.pixel(onRing));
            QVERIFY(std::abs(qRed(ring) - 0xE5) <= 3 && std::abs(qGreen(ring) - 0x48) <= 3 &&
                    std::abs(qBlue(ring) - 0x4D) <= 3);
            QCOMPARE(alpha(image, int(target.center().x()), int(target.center().y())), 0);
        }
    }

    void ringIsTracedAround() {
        // Half way through the first phase, half the ellipse (starting at its right) is drawn.
        const QImage image =
            render(sheet({}, {0, 0, 400, 300}), 1, {400, 300}, {QRectF(100, 100, 100, 100)}, 0.5);
        // The target grown by 10 is a circle of radius 60 around (150, 150). Tracing goes from the
        // right by way of the bottom, so half a turn covers y 210 and has yet to reach y 90.
        QVERIFY(alpha(image, 150, 210) > 150); // bottom: drawn
        QCOMPARE(alpha(image, 150, 90), 0);    // top: not yet
    }

    void fitsTheBox() {
        // An 800 × 200 box in a 400 × 300 canvas: scale 0.5, centred vertically.
        const Foglio f = sheet({linea({0, 100}, {800, 100}, Qt::black, 4)}, {0, 0, 800, 200});
        const QImage image = render(f, 1, {400, 300});
        // The scaled box is 100 high in 300, which leaves 100 above it. The line at sheet height
        // 100 therefore lands at 100 + 50 = 150.
        QCOMPARE(alpha(image, 200, 150), 255);
        QCOMPARE(alpha(image, 200, 152), 0); // 4 wide at scale 0.5
        // This is where the line would be if it were painted without scaling or centring.
        QCOMPARE(alpha(image, 200, 100), 0);
        QCOMPARE(SchizzoPittore::proporzione(f.box), 4.0);
        // A box without height is treated as 1 high, which avoids a division by zero for a flat
        // sketch.
        QCOMPARE(SchizzoPittore::proporzione(QRectF(0, 0, 300, 0)), 300.0);
    }

    // No event loop runs between creation and the checks, so the finished state must be set during
    // creation. The ring stays at 0 although a target is given.
    void viewWithoutAnimation() {
        // The engine is declared first so that it is destroyed last, after the component and the
        // view that depend on it.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Lumetto\nSchizzoView { width: 400 }",
                          QUrl("qrc:/prova.qml"));
        const Foglio f = sheet({linea({0, 100}, {800, 100}, Qt::black, 4)}, {0, 0, 800, 200});
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{"foglio", QVariant::fromValue(f)},
                                                   {"anima", false},
                                                   {"parti", QVariantList{QRectF(0, 0, 50, 50)}}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        auto *tela = view->findChild<SchizzoTela *>();
        QVERIFY(tela);
        QCOMPARE(tela->p(), 1.0);
        QCOMPARE(tela->indica(), 0.0);
        QCOMPARE(tela->height(), 100.0); // 4 : 1
        QCOMPARE(view->property("implicitHeight").toDouble(), 100.0);
        // Never more than 420 high.
        tela->setFoglio(QVariant::fromValue(sheet({}, {0, 0, 100, 400})));
        // The ratio is 1 : 4, so a width of 400 would ask for a height of 1600.
        QCOMPARE(tela->height(), 420.0);
    }

    void viewAnimates() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Lumetto\nSchizzoView { width: 400 }",
                          QUrl("qrc:/prova.qml"));
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{"foglio", QVariant::fromValue(sheet({linea({10, 30}, {190, 30}, Qt::black, 4)}))},
             {"ritardo", 0.2},
             {"parti", QVariantList{QRectF(10, 10, 50, 50)}}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        auto *tela = view->findChild<SchizzoTela *>();
        QVERIFY(tela && tela->indicabile());
        // Holds because the animation has not had an event loop to run in yet; it has to come
        // before the first waiting check.
        QCOMPARE(tela->p(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(tela->p(), 1.0, 20000);
        // The value is polled, so the ring has to rest at exactly 1 for a while before it fades; a
        // single sweep from 0 to 2 would be likely to slip past this check.
        QTRY_COMPARE_WITH_TIMEOUT(tela->indica(), 1.0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(tela->indica(), 2.0, 20000);
    }

    // On screen, a finished sketch is kept as a picture and only the ring is drawn over it per frame.
    void canvasInAWindow() {
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // Initial properties take effect when the source is loaded, so they must be set before
        // setSource.
        view.setInitialProperties(
            {{"foglio",
              QVariant::fromValue(sheet({linea({20, 150}, {380, 150}, Qt::black, 4)}, {0, 0, 400, 300}))},
             {"anima", false},
             {"parti", QVariantList{QRectF(100, 50, 100, 100)}}});
        view.setSource(qmlFile("Schizzo/SchizzoView.qml"));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.resize(400, 300);
        view.setColor(Qt::white);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *tela = view.rootObject()->findChild<SchizzoTela *>();
        QVERIFY(tela);
        QTRY_COMPARE(tela->height(), 300.0);
        // (90, 100) is the leftmost point of the ring around the target, grown by 10, and is well
        // away from the black line at y 150. A complete ring over white has a green of about 99.
        const auto red = [](const QImage &image) {
            return qRed(image.pixel(90, 100)) > 200 && qGreen(image.pixel(90, 100)) < 150;
        };
        tela->setIndica(1);
        QImage shot = view.grabWindow();
        QCOMPARE(QColor(shot.pixel(200, 150)), QColor(Qt::black));
        QVERIFY(red(shot));
        // Checks that the ring leaves no trace in the kept picture: the line is still there and
        // the ring's pixel is back to the white background.
        tela->setIndica(2);
        shot = view.grabWindow();
        QCOMPARE(QColor(shot.pixel(200, 150)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(90, 100)), QColor(Qt::white));
        tela->setIndica(1.5);
        shot = view.grabWindow();
        // At half strength over white the green rises to about 163, while the complete ring stays
        // just under 100, so this also tells a fading ring from a full one.
        QVERIFY(qRed(shot.pixel(90, 100)) > 200 && qGreen(shot.pixel(90, 100)) > 100);
    }

    void viewWithoutTargetsHasNoPointer() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Lumetto\nSchizzoView { width: 400 }",
                          QUrl("qrc:/prova.qml"));
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{"foglio", QVariant::fromValue(sheet({linea({10, 30}, {190, 30}, Qt::black, 4)}))}}));
        auto *tela = view->findChild<SchizzoTela *>();
        QVERIFY(tela && !tela->indicabile());
        QTRY_COMPARE_WITH_TIMEOUT(tela->p(), 1.0, 20000);
        // There is nothing to wait for when something must not happen, so the test gives a pointer
        // animation time to start before checking that it did not.
        QTest::qWait(100);
        QCOMPARE(tela->indica(), 0.0);
    }
};

QTEST_MAIN(TstSchizzoPittore)
#include "tst_schizzo_pittore.moc"
