// The chalk hand: the generator, how many values each operation draws, the amplitudes of its jitter,
// sampling, Catmull-Rom smoothing and hatching.
#include "Conta.h"
#include "Schizzo/Mano.h"

#include <QTest>

#include <cmath>

// Tests the hand from its random source up: single segments, freehand outlines, sampling,
// smoothing and hatching. Seeds are fixed, so each run repeats exactly. Results are read mostly in
// two forms: how many values were drawn, worked out from the seed and the generator's present
// state, and the string of path commands. The counts are pinned because one draw more or less
// shifts every stroke that follows from the same generator.
class TstMano : public QObject {
    Q_OBJECT

private slots:
    void generatorFromSeedOne() {
        Caso caso{1};
        QCOMPARE(caso.next(), 0.6270739405881613);
        QCOMPARE(caso.next(), 0.002735721180215478);
        QCOMPARE(caso.next(), 0.5274470399599522);
        QCOMPARE(estratti(1, caso.a), 3u);
        // A fresh generator is needed, as the first has moved on by three draws. pm(4) spreads one
        // draw over −4 to 4: 0.627 becomes 4 × 0.254, about 1.017.
        Caso other{1};
        QCOMPARE(other.pm(4), 4 * (2 * 0.6270739405881613 - 1));
    }

    // Each pass is one move and one curve and costs 11 draws, so two passes cost 22. The threshold
    // is inclusive: a segment of exactly 0.01 still draws nothing and leaves the path empty.
    void lineaDraws_data() {
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<int>("passate");
        QTest::addColumn<quint32>("draws");
        QTest::addColumn<QString>("shape");
        QTest::newRow("0.005 apart: nothing") << QPointF(0.005, 0) << 2 << 0u << "";
        QTest::newRow("exactly 0.01: nothing") << QPointF(0.01, 0) << 2 << 0u << "";
        QTest::newRow("two passes") << QPointF(30, 40) << 2 << 22u << "MCMC";
        QTest::newRow("one pass") << QPointF(30, 40) << 1 << 11u << "MC";
    }
    void lineaDraws() {
        QFETCH(QPointF, b);
        QFETCH(int, passate);
        QFETCH(quint32, draws);
        QFETCH(QString, shape);
        Mano mano{Caso{7}};
        Path path;
        mano.linea({0, 0}, b, path, passate);
        // The seed given here must be the one the hand began with, since draws are counted from
        // it.
        QCOMPARE(estratti(7, mano.caso.a), draws);
        QCOMPARE(forma(path), shape);
    }

    // The largest start-point jitter over many seeds approaches the first pass's amplitude
    // (off × rough × gain, or a tenth of the length for short segments) and never exceeds it; the
    // second pass has half of it.
    void lineaAmplitude_data() {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("amplitude");
        QTest::newRow("100: cap 2, gain 1") << 100.0 << 2.0;
        QTest::newRow("10: cap a tenth of the length") << 10.0 << 1.0;
        QTest::newRow("350: gain 0.7") << 350.0 << 1.4;
        QTest::newRow("800: gain 0.4") << 800.0 << 0.8;
    }
    // Each seed gives an x and a y for each start point, so the maxima run over 800 samples per
    // pass, enough to come within 5% of the limit. With length 100 the first pass must land
    // between 1.9 and 2, the second between 0.95 and 1.
    void lineaAmplitude() {
        QFETCH(double, length);
        QFETCH(double, amplitude);
        double first = 0, second = 0;
        for (quint32 seed = 1; seed <= 400; ++seed) {
            Mano mano{Caso{seed}};
            Path path;
            mano.linea({0, 0}, {length, 0}, path);
            QCOMPARE(forma(path), QStringLiteral("MCMC"));
            first = std::max({first, std::abs(path.elements[0].p.x()), std::abs(path.elements[0].p.y())});
            // A pass takes two elements, so index 2 is the second pass's move.
            second = std::max({second, std::abs(path.elements[2].p.x()), std::abs(path.elements[2].p.y())});
        }
        QVERIFY2(first <= amplitude && first > 0.95 * amplitude, qPrintable(QString::number(first)));
        QVERIFY2(second <= amplitude / 2 && second > 0.95 * amplitude / 2,
                 qPrintable(QString::number(second)));
    }

    void lineaBowsBothPassesToOneSide() {
        // Controls sit at about t and 2t of the segment, pushed along the normal (dy, −dx)·off/200·len.
        for (quint32 seed = 1; seed <= 50; ++seed) {
            // Zero roughness removes the jitter but not the random t, so only the bow is left to
            // measure.
            Mano mano{Caso{seed}, 0.0};
            Path path;
            mano.linea({0, 0}, {100, 0}, path);
            for (int pass : {0, 1}) {
                const Path::Element &c = path.elements[pass * 2 + 1];
                QCOMPARE(c.c1.y(), -1.0); // (a.x − b.x)·off/200 with no jitter
                QCOMPARE(c.c2.y(), -1.0);
                // t lies between 0.2 and 0.4, which puts the first control at 20 to 40 of the 100
                // units and the second, at 2t, at 40 to 80.
                QVERIFY(c.c1.x() >= 20 && c.c1.x() < 40);
                QCOMPARE(c.c2.x(), 2 * c.c1.x());
                QCOMPARE(c.p, QPointF(100, 0));
            }
        }
    }

    // Samples lie 6 apart: a line of 60 gives its start and 10 more points, hence one move and 10
    // curves per pass. The jitter is drawn at 3 knots rather than at each of the 11 points, so a
    // pass costs 6 draws.
    void curvaOfAStraightLine() {
        Path line;
        line.moveTo({0, 0});
        line.lineTo({60, 0});
        QCOMPARE(campiona(line).size(), std::size_t(1));
        QCOMPARE(campiona(line)[0].size(), std::size_t(11));
        Mano mano{Caso{3}};
        Path out;
        mano.curva(line, out, false);
        QCOMPARE(estratti(3, mano.caso.a), 12u); // 3 knots × 2 values × 2 passes
        QCOMPARE(forma(out), QStringLiteral("MCCCCCCCCCC") + QStringLiteral("MCCCCCCCCCC"));
    }

    void curvaClosedRepeatsTheSecondPoint() {
        Path circle;
        circle.addEllipse(QRectF(0, 0, 100, 100));
        Mano mano{Caso{5}};
        Path out;
        mano.curva(circle, out, true);
        // Splitting at the moves leaves one run of C per pass, whose length is that pass's number
        // of curves. Only the second pass has the extra one.
        const QStringList passes = forma(out).split(u'M', Qt::SkipEmptyParts);
        QCOMPARE(passes.size(), 2);
        QCOMPARE(passes[1].size(), passes[0].size() + 1);
        // The extra point is a copy of the pass's second point.
        const qsizetype second = passes[0].size() + 1;
        QCOMPARE(out.elements.constLast().p, out.elements[second + 1].p);
    }

    // A run counts its start point plus one sample per 6 units, with at least one per segment. The
    // square gives 1 + 4 × 10 = 41, its closing side included; the two lines give 1 + 2 and 1 + 1.
    void campionaRuns_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QList<int>>("runs");
        QTest::newRow("empty") << "empty" << QList<int>{};
        QTest::newRow("single move") << "move" << QList<int>{};
        QTest::newRow("closed square of 60") << "square" << QList<int>{41};
        QTest::newRow("a move ends a run") << "two lines" << QList<int>{3, 2};
        QTest::newRow("quad by its control polygon") << "quad" << QList<int>{5};
    }
    void campionaRuns() {
        QFETCH(QString, what);
        QFETCH(QList<int>, runs);
        Path path;
        if (what == u"move") path.moveTo({5, 5});
        if (what == u"square") path.addRect(QRectF(0, 0, 60, 60));
        if (what == u"two lines") {
            path.moveTo({0, 0});
            path.lineTo({12, 0});
            path.moveTo({0, 10});
            path.lineTo({5, 10});
        }
        if (what == u"quad") {
            path.moveTo({0, 0});
            path.quadTo({12, 0}, {12, 12}); // control polygon 24: 4 samples
        }
        QList<int> sizes;
        for (const Corsa &run : campiona(path))
            sizes.append(int(run.size()));
        QCOMPARE(sizes, runs);
    }

    // Lengths too large to divide into steps must neither hang the sampler nor exhaust memory.
    // Each segment is capped, and so is the path: once the total is used up, every further segment
    // adds a single point. The formula counts the start, the full total, and one point for each
    // segment left of the 40.
    void campionaCapsRunawaySegments() {
        Path huge;
        huge.moveTo({0, 0});
        huge.lineTo({1e12, 0});
        huge.lineTo({std::numeric_limits<double>::infinity(), 0});
        const std::vector<Corsa> runs = campiona(huge);
        QCOMPARE(runs.size(), std::size_t(1));
        QCOMPARE(runs[0].size(), std::size_t(1 + maxCampioniSegmento + 1)); // capped, then one for infinity
        Path many;
        many.moveTo({0, 0});
        for (int i = 1; i <= 40; ++i)
            many.lineTo({i % 2 ? 1e12 : 0.0, 0});
        QCOMPARE(int(campiona(many)[0].size()), 1 + maxCampioni + (40 - maxCampioni / maxCampioniSegmento));
    }

    // Handles are a sixth of the distance between a point's neighbours, an open end standing in
    // for its own missing neighbour: (60 − 0) / 6 = 10, so the controls fall at 10 and 50. One
    // point alone gives no path. The last argument lists the indices of sharp corners.
    void lisciaCases() {
        QCOMPARE(forma(liscia({{3, 3}}, false)), QString());
        const Path two = liscia({{0, 0}, {60, 0}}, false);
        QCOMPARE(forma(two), QStringLiteral("MC"));
        QCOMPARE(two.elements[1].c1, QPointF(10, 0));
        QCOMPARE(two.elements[1].c2, QPointF(50, 0));
        const Corsa square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        const Path closed = liscia(square, true, {0});
        QCOMPARE(forma(closed), QStringLiteral("MCCCCZ"));
        QCOMPARE(closed.elements[1].c1, QPointF(0, 0)); // leaves the tip with a zero handle
        QCOMPARE(closed.elements[4].c2, QPointF(0, 0)); // and reaches it with one
        QVERIFY(closed.elements[2].c1 != QPointF(10, 0));
    }

    void tratteggioCases() {
        Caso caso{9};
        Path flat;
        flat.moveTo({0, 5});
        flat.lineTo({40, 5});
        QVERIFY(tratteggio(flat, 5.5, -41, caso).isEmpty());
        // The flat path used no draw, so the same generator still stands at its seed and the count
        // below covers the box alone.
        QCOMPARE(caso.a, 9u);
        Path box;
        box.addRect(QRectF(0, 0, 40, 30));
        const Path hatch = tratteggio(box, 5.5, -41, caso);
        // The 40 by 30 box has a diagonal of 50, and ⌊50 / 5.5⌋ + 1 = 10 lines. Each costs 4
        // draws, 40 in all.
        QCOMPARE(forma(hatch), QStringLiteral("ML").repeated(10));
        QCOMPARE(estratti(9, caso.a), 40u);
        // Lines run at the angle and reach past the box.
        const QPointF a = hatch.elements[0].p, b = hatch.elements[1].p;
        QVERIFY(std::abs(std::atan2(b.y() - a.y(), b.x() - a.x()) * 180 / M_PI + 41) < 3);
        QVERIFY(std::hypot(b.x() - a.x(), b.y() - a.y()) > 48);
    }
};

QTEST_MAIN(TstMano)
#include "tst_mano.moc"
