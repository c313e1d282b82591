// The chalk palette, pen cases, the bundled hand-lettering font and the bounds of a stroke.
#include "Schizzo/Gesso.h"
#include "Schizzo/Ripasso.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>

// Pins the numbers that sketch drawing rests on: what a pen name resolves to when a Ripasso is
// built, a few palette values, the lettering font with its text widths, and the boxes around
// strokes. The boxes build on one another: a path's bounds feed riquadro, which gives the box of
// one Tratto or nothing, and scatola turns a list of strokes into the box of a sheet. Each test
// builds its own values, so the order of the slots does not matter.
class TstGesso : public QObject {
    Q_OBJECT

private slots:
    void penCases_data() {
        QTest::addColumn<QVariant>("name"); // a string, or nothing
        QTest::addColumn<quint32>("ink");
        QTest::addColumn<QString>("riemp");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("rough");
        QTest::addColumn<double>("gap");
        QTest::newRow("pennarello") << QVariant("pennarello") << 0x1D2733u << "solid" << 1.45 << 0.7 << 5.5;
        QTest::newRow("biro") << QVariant("biro") << 0x1F3A8Au << "cross-hatch" << 0.75 << 0.6 << 9.0;
        QTest::newRow("unknown name") << QVariant("gessetti") << 0x3A3F47u << "hachure" << 1.0 << 1.3 << 5.5;
        QTest::newRow("no name") << QVariant() << 0x3A3F47u << "hachure" << 1.0 << 1.3 << 5.5;
    }
    void penCases() {
        QFETCH(QVariant, name);
        QFETCH(quint32, ink);
        QFETCH(QString, riemp);
        QFETCH(double, w);
        QFETCH(double, rough);
        QFETCH(double, gap);
        // An invalid QVariant becomes std::nullopt, so the last row tests a missing name, not an
        // empty string. It must give the same style as an unknown name.
        const Ripasso tracer(1, name.isValid() ? std::optional(name.toString()) : std::nullopt);
        QCOMPARE(tracer.stile.ink, ink);
        QCOMPARE(tracer.stile.riemp, riemp);
        QCOMPARE(tracer.stile.w, w);
        QCOMPARE(tracer.stile.rough, rough);
        QCOMPARE(tracer.stile.gap, gap);
    }

    void palette() {
        QCOMPARE(Gesso::col.size(), 11);
        QCOMPARE(Gesso::col.value("azzurro"), 0x15AABFu);
        QCOMPARE(Gesso::ink, QColor(0x1D, 0x27, 0x33));
        QCOMPARE(Gesso::penna.value("spesso"), 3.6);
        QCOMPARE(Gesso::penna.value("guida"), 1.0);
    }

    // The bundled Comic Neue, at pixel sizes, with unhinted (fractional) advances: label widths feed
    // boxes and label separation and must not depend on the machine.
    void handLettering() {
        for (const bool bold : {false, true}) {
            const QFont font = Gesso::mano(20, bold);
            const QFontInfo info(font);
            // QFontInfo describes the font that was really matched, so a silent fallback to
            // another family fails here.
            QCOMPARE(info.family(), QStringLiteral("Comic Neue"));
            QCOMPARE(info.pixelSize(), 20);
            QCOMPARE(info.weight(), bold ? int(QFont::Bold) : int(QFont::Light));
        }
        const double light = QFontMetricsF(Gesso::mano(20, false)).horizontalAdvance("Hello chalk");
        const double bold = QFontMetricsF(Gesso::mano(20, true)).horizontalAdvance("Hello chalk");
        // The fraction shows that advances are not rounded to whole pixels. Bold is the narrower
        // of the two, so a width measured in one weight cannot stand in for the other.
        QCOMPARE(light, 98.5625);
        QCOMPARE(bold, 95.5);
    }

    void labelBox_data() {
        QTest::addColumn<QString>("ancora");
        QTest::addColumn<double>("shift"); // left edge = 100 − shift × width
        QTest::newRow("middle") << "middle" << 0.5;
        QTest::newRow("end") << "end" << 1.0;
        QTest::newRow("start") << "start" << 0.0;
        QTest::newRow("any other word") << "centre" << 0.0;
    }
    void labelBox() {
        QFETCH(QString, ancora);
        QFETCH(double, shift);
        Tratto label;
        label.testo = Etichetta{"Acqua", {100, 50}, 20, false, ancora};
        label.width = 5; // not added to a label's box
        const double w = QFontMetricsF(Gesso::mano(20, false)).horizontalAdvance("Acqua");
        // The box runs from 17 above the anchor's y to 5 below it: 50 − 17 = 33, height 22. With
        // "middle" its left edge is 100 − w / 2.
        QCOMPARE(riquadro(label), std::optional(QRectF(100 - shift * w, 33, w, 22)));
    }

    void strokeBox() {
        Tratto line;
        line.path.moveTo({0, 10});
        line.path.lineTo({100, 10});
        line.width = 2.2;
        // Half the width, 1.1, goes on every side: x from −1.1 to 101.1, y from 8.9 to 11.1.
        QCOMPARE(riquadro(line), std::optional(QRectF(-1.1, 8.9, 102.2, 2.2)));

        // A solid fill widens the box by its exact outline; hatch lines never do.
        Tratto shape;
        shape.path.moveTo({10, 10});
        shape.path.lineTo({20, 20});
        shape.width = 2;
        shape.fill = Path();
        shape.fill->addRect(QRectF(0, 0, 40, 40));
        shape.fillSolid = false;
        QCOMPARE(riquadro(shape), std::optional(QRectF(9, 9, 12, 12)));
        shape.fillSolid = true;
        // The fill spans 0 to 40 and takes in the path's 10 to 20; half the width, 1, is then
        // added around the whole, giving −1 to 41.
        QCOMPARE(riquadro(shape), std::optional(QRectF(-1, -1, 42, 42)));

        QCOMPARE(riquadro(Tratto()), std::nullopt); // nothing drawn, no box
    }

    void curveBoundsAreTight() {
        // A circle's bounds are the circle's, not its control points'.
        Path circle;
        circle.addEllipse(QRectF(0, 0, 100, 50));
        const QRectF b = *circle.bounds();
        QVERIFY(std::abs(b.left()) < 1e-9 && std::abs(b.top()) < 1e-9);
        QVERIFY(std::abs(b.right() - 100) < 1e-9 && std::abs(b.bottom() - 50) < 1e-9);
        Path quad;
        quad.moveTo({0, 0});
        quad.quadTo({50, 100}, {100, 0});
        // The curve peaks at t = 0.5, where y is 2 × 0.5 × 0.5 × 100 = 50, half the control
        // point's height.
        QCOMPARE(quad.bounds()->bottom(), 50.0);
    }

    void sheetBox() {
        QCOMPARE(scatola({}), QRectF(0, 0, 400, 300));
        Tratto line;
        line.path.moveTo({0, 10});
        line.path.lineTo({100, 10});
        line.width = 2;
        // The stroke's own box is (−1, 9, 102, 2); a margin of 12 on each side makes it (−13, −3,
        // 126, 26).
        QCOMPARE(scatola({line}), QRectF(-13, -3, 126, 26));
    }
};

QTEST_MAIN(TstGesso)
#include "tst_gesso.moc"
