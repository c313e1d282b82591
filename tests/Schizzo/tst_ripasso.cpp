// The sketch tracer: random draws per element, the fitting of a viewBox, pens and classes, fills, arrows,
// labels, groups and copies, ready-made shapes, icons, and the caps that keep hostile markup bounded.
#include "Conta.h"
#include "Kit/Ink.h"
#include "Schizzo/Icone.h"
#include "Schizzo/Ripasso.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Runs the whole path from markup to strokes under the identity transform. Markup that cannot be
// read gives a tracer with an empty sheet and an unused generator. Tests that count draws pass 1
// to estratti because 1 is the default seed here.
Ripasso trace(const QString &markup, const std::optional<QString> &astuccio = std::nullopt,
              quint32 seed = 1) {
    Ripasso tracer(seed, astuccio);
    const std::shared_ptr<const Nodo> root = SVGLettore::leggi(markup);
    if (root) tracer.ripassa(*root, Affine(), 1);
    return tracer;
}

// Returns a copy, because callers pass a temporary tracer that is gone at the end of the
// statement; binding the result to a const reference then keeps the copy alive. It stops the
// program on a wrong count, since QTest's checks return without a value and cannot be used in a
// function that has a result.
Tratto only(const Ripasso &r) {
    if (r.foglio.tratti.size() != 1) qFatal("expected one stroke, got %zu", r.foglio.tratti.size());
    return r.foglio.tratti.front();
}

// The tolerance applies to each axis separately, not to the distance.
bool near(QPointF a, QPointF b, double tolerance = 1e-9) {
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

// Comparing two opposite corners covers position and size together. The default is looser than for
// points.
bool near(const QRectF &a, const QRectF &b, double tolerance = 1e-6) {
    return near(a.topLeft(), b.topLeft(), tolerance) && near(a.bottomRight(), b.bottomRight(), tolerance);
}

} // namespace

// Feeds short markup through the tracer and inspects the sheet of strokes it leaves, along with
// the state of its generator. Most cases use the highlighter class when geometry matters, because
// that pen keeps the exact path, and count draws when the jittered pens matter. Icons must be in
// the process-wide cache before any markup is traced, which the set-up step sees to. The later
// tests push size, nesting and repetition to the limits and check that work stops at fixed budgets
// with the same result each time.
class TstRipasso : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Icons for this test come from files in the cache folder: nothing is downloaded.
        QDir().mkpath(Icone::dir());
        // Between them the bodies hold a plain circle, a rect with ry alone, and one of each
        // drawing element together with cases that must add nothing.
        const QList<QPair<QString, QByteArray>> icons{
            {"prova-cerchio", "<svg viewBox=\"0 0 24 24\"><circle cx=\"12\" cy=\"12\" r=\"10\"/></svg>"},
            {"prova-rect", "<svg><rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" ry=\"4\"/></svg>"},
            {"prova-tutto",
             "<svg><path d=\"M1 1 L2 2\"/><ellipse cx=\"5\" cy=\"5\" rx=\"2\" ry=\"1\"/>"
             "<line x1=\"0\" y1=\"0\" x2=\"3\" y2=\"0\"/><polyline points=\"0 0 1 1 2 0\"/>"
             "<polygon points=\"0 0 1 1\"/><polygon points=\"9\"/><g><circle r=\"3\"/></g></svg>"}};
        for (const auto &[name, body] : icons) {
            // The file object ends with each turn of the loop, which flushes and closes the file
            // before the icons are loaded.
            QFile file(Icone::dir() + u'/' + name + ".svg");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(body);
        }
        qputenv("LUMETTO_ICONE", "http://127.0.0.1:1"); // nothing listens: a download would fail the icon
        const QFuture<void> loaded = Icone::carica({"prova-cerchio", "prova-rect", "prova-tutto"});
        // The wait keeps the event loop running until the load is done; tracing afterwards finds
        // the icons already in the cache.
        QVERIFY(QTest::qWaitFor([&] { return loaded.isFinished(); }, 30000));
        // Fails both for an icon never asked for and for one marked unavailable, as either yields
        // a null pointer here.
        QVERIFY(Icone::cache("prova-cerchio").value_or(nullptr));
    }

    // A straight segment costs 22 draws, 11 in each of two passes, so the rect takes 88 and the
    // closed triangle 66. Strokes and draws are counted apart because they can differ: a line of
    // 0.005 draws nothing yet still leaves a stroke.
    void draws_data() {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<quint32>("draws");
        QTest::addColumn<int>("strokes");
        QTest::newRow("plain rect: four segments") << "<rect width='100' height='100'/>" << 88u << 1;
        QTest::newRow("line") << "<line x2='100'/>" << 22u << 1;
        QTest::newRow("polygon of three") << "<polygon points='0 0 50 0 0 50'/>" << 66u << 1;
        QTest::newRow("line of 0.005") << "<line x2='0.005'/>" << 0u << 1;
        // The diagonal is 50 and the gap 5.5, so there are 10 hatch lines of 4 draws each: 88 +
        // 40.
        QTest::newRow("40 x 30 hatch after the outline")
            << "<rect width='40' height='30' class='pieno-blu'/>" << 128u << 1;
        // Two angles of ⌊50 / 9⌋ + 1 = 6 lines each, at 4 draws a line: 88 + 48.
        QTest::newRow("cross-hatch of gap 9")
            << "<rect width='40' height='30' class='pieno-blu biro'/>" << 136u << 1;
        // A solid fill reuses the exact outline, so only the four sides cost draws.
        QTest::newRow("solid fill draws nothing more")
            << "<rect width='40' height='30' class='pieno-blu pennarello'/>" << 88u << 1;
        QTest::newRow("highlighter") << "<path d='M0 0 L100 0' class='evidenziatore'/>" << 0u << 1;
        QTest::newRow("one-point polyline") << "<polyline points='5 5'/>" << 0u << 0;
        // The name that is not in the cache still gives a stroke, the placeholder, which is why
        // there are two.
        QTest::newRow("icon") << "<icona nome='prova-cerchio'/><icona nome='manca'/>" << 0u << 2;
        QTest::newRow("label") << "<text>ciao</text>" << 0u << 1;
        QTest::newRow("blank label") << "<text> \n </text>" << 0u << 0;
        // Children of an element the tracer does not know are not visited.
        QTest::newRow("unknown element with children")
            << "<foo><rect width='9' height='9'/></foo>" << 0u << 0;
        QTest::newRow("path without points") << "<path d='Z 1 2'/>" << 0u << 0;
        // The value overflows a double and is taken as 0, so the circle shrinks to a point. It
        // still leaves one stroke.
        QTest::newRow("radius 1e400 reads as 0") << "<circle cx='5' cy='5' r='1e400'/>" << 8u << 1;
        // Hatching needs a closed outline, so the count stays that of a bare line.
        QTest::newRow("fill word on an open outline") << "<line x2='100' class='pieno-blu'/>" << 22u << 1;
    }
    void draws() {
        QFETCH(QString, markup);
        QFETCH(quint32, draws);
        QFETCH(int, strokes);
        const Ripasso tracer = trace(markup);
        QCOMPARE(estratti(1, tracer.caso.a), draws);
        QCOMPARE(int(tracer.foglio.tratti.size()), strokes);
    }

    // The sheet is 400 by 300. A 200 by 100 box is scaled by 2, the smaller of 400 / 200 and 300 /
    // 100, and the spare 100 of height is split into 50 above and below. With the origin at 100
    // 50, the point 0 0 lands at (−100 × 2, −50 × 2 + 50) = (−200, −50). Fewer than four numbers,
    // or a zero width, leaves coordinates as they are.
    void viewBox_data() {
        QTest::addColumn<QString>("viewBox");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::newRow("fits the width, centred") << "0 0 200 100" << QPointF(0, 50) << QPointF(400, 250);
        QTest::newRow("commas") << "0,0,200,100" << QPointF(0, 50) << QPointF(400, 250);
        QTest::newRow("offset origin") << "100 50 200 100" << QPointF(-200, -50) << QPointF(200, 150);
        QTest::newRow("three numbers: no fitting") << "0 0 200" << QPointF(0, 0) << QPointF(200, 100);
        QTest::newRow("zero width: no fitting") << "0 0 0 100" << QPointF(0, 0) << QPointF(200, 100);
        // Dropping the word leaves four usable numbers, so the fitting still takes place.
        QTest::newRow("a word dropped") << "0 x 0 200 100" << QPointF(0, 50) << QPointF(400, 250);
    }
    void viewBox() {
        QFETCH(QString, viewBox);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        const Tratto &t = only(
            trace("<svg viewBox='" + viewBox + "'><path d='M0 0 L200 100' class='evidenziatore'/></svg>"));
        QVERIFY(near(t.path.elements[0].p, start));
        QVERIFY(near(t.path.elements[1].p, end));
    }

    // The outline starts on the top edge just past the corner, at x equal to the radius. A radius
    // of 10 on a width of 12 is cut to half the width, 6. A single ry serves for both directions.
    void rectCorners_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QPointF>("start");
        QTest::newRow("radius limited by the width") << "width='12' height='40' rx='10'"
                                                     << "MLCLCLCLCZ" << QPointF(6, 0);
        QTest::newRow("ry alone") << "width='100' height='100' ry='5'"
                                  << "MLCLCLCLCZ" << QPointF(5, 0);
        QTest::newRow("square corners") << "width='100' height='100'"
                                        << "MLLLZ" << QPointF(0, 0);
    }
    void rectCorners() {
        QFETCH(QString, attributes);
        QFETCH(QString, shape);
        QFETCH(QPointF, start);
        const Tratto &t = only(trace("<rect " + attributes + " class='evidenziatore'/>"));
        QCOMPARE(forma(t.path), shape);
        QVERIFY(near(t.path.elements[0].p, start));
    }

    // A plain stroke is 2.2 wide with roughness 1.3. Pen classes multiply the width by 0.7 or 1.6,
    // presets by 0.75 or 1.45, while the thickness words set it outright. Under a preset the
    // roughness is the preset's own.
    void pens_data() {
        QTest::addColumn<QString>("classes");
        QTest::addColumn<QString>("astuccio");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("rough");
        QTest::newRow("no classes") << ""
                                    << "" << 0x3A3F47u << 2.2 << 1.3;
        // The arrow's ink colour takes the place of the ballpoint's blue, but the width and
        // roughness of biro stay.
        QTest::newRow("biro and freccia: ink") << "biro freccia"
                                               << "" << 0x1D2733u << 0.7 * 2.2 << 0.5;
        QTest::newRow("biro alone") << "biro"
                                    << "" << 0x1F3A8Au << 0.7 * 2.2 << 0.5;
        QTest::newRow("fine matita: under 1.5 halves the roughness") << "fine matita"
                                                                     << "" << 0x4A4F57u << 1.2 << 0.7;
        QTest::newRow("rosso spesso") << "rosso spesso"
                                      << "" << 0xE03131u << 3.6 << 1.3;
        // Here grafite does not count as a colour, so verde is the first one. The width is that of
        // guida, 1.0, not of spesso; being under 1.5, it halves the roughness from 1.3 to 0.65.
        QTest::newRow("first colour and first pen win") << "grafite verde blu guida spesso"
                                                        << "" << 0x2F9E44u << 1.0 << 0.65;
        QTest::newRow("pennarello") << "pennarello"
                                    << "" << 0x3A3F47u << 1.6 * 2.2 << 0.6;
        // The two pens combine: the width is pennarello's, the roughness pastello's.
        QTest::newRow("pastello over pennarello") << "pastello pennarello"
                                                  << "" << 0x3A3F47u << 1.6 * 2.2 << 1.2;
        QTest::newRow("preset biro") << ""
                                     << "biro" << 0x1F3A8Au << 0.75 * 2.2 << 0.6;
        QTest::newRow("preset pennarello") << "rosa"
                                           << "pennarello" << 0xE64980u << 1.45 * 2.2 << 0.7;
        QTest::newRow("freccia under a preset") << "freccia"
                                                << "biro" << 0x1D2733u << 0.75 * 2.2 << 0.6;
    }
    void pens() {
        QFETCH(QString, classes);
        QFETCH(QString, astuccio);
        QFETCH(quint32, colour);
        QFETCH(double, width);
        QFETCH(double, rough);
        const Tratto &t = only(trace("<line x1='10' y1='20' x2='90' y2='60' class='" + classes + "'/>",
                                     astuccio.isEmpty() ? std::nullopt : std::optional(astuccio), 7));
        QCOMPARE(t.color, Ink::hex(colour));
        QCOMPARE(t.width, std::max(0.6, width));
        const std::vector<double> dash =
            classes.contains("guida") ? std::vector<double>{6, 5} : std::vector<double>{};
        QCOMPARE(t.dash, dash);
        // The same segment drawn by a hand of that roughness.
        Mano mano{Caso{7}, rough, 2};
        Path expected;
        mano.linea({10, 20}, {90, 60}, expected);
        QCOMPARE(testo(t.path), testo(expected));
    }

    // The gap is 5.5, or 9 with biro: 113.1 / 5.5 gives 20 + 1 lines, and 113.1 / 9 gives 12 + 1
    // for each of two angles. A solid fill has no lines.
    void fills_data() {
        QTest::addColumn<QString>("classes");
        QTest::addColumn<bool>("solid");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<double>("fillWidth");
        QTest::addColumn<int>("lines");
        // A circle of radius 40: diagonal 113.1, so ⌊113.1 / gap⌋ + 1 lines per angle.
        QTest::newRow("hatch") << "pieno-blu" << false << 0.69 << 1.3 << 21;
        QTest::newRow("pastello hatches at 5.5") << "pieno-blu pastello" << false << 0.69 << 1.3 << 21;
        QTest::newRow("cross-hatch with biro") << "pieno-blu biro" << false << 0.5 << 1.0 << 2 * 13;
        QTest::newRow("solid with pennarello") << "pieno-blu pennarello" << true << 0.36 << 1.3 << 0;
        QTest::newRow("grafite is a fill colour") << "pieno-grafite" << false << 0.69 << 1.3 << 21;
    }
    void fills() {
        QFETCH(QString, classes);
        QFETCH(bool, solid);
        QFETCH(double, alpha);
        QFETCH(double, fillWidth);
        QFETCH(int, lines);
        const Tratto &t = only(trace("<circle cx='50' cy='50' r='40' class='" + classes + "'/>"));
        Path circle;
        circle.addEllipse(QRectF(10, 10, 80, 80));
        QVERIFY(t.fill && t.fillColor);
        const quint32 rgb = classes.contains("grafite") ? 0x4A4F57u : 0x1E7FD0u;
        QCOMPARE(t.fillColor->rgb() & 0xFFFFFF, rgb);
        // The tolerance admits an opacity rounded to 8 bits, where the error is at most half of
        // 1/255, about 0.00196.
        QVERIFY(std::abs(t.fillColor->alphaF() - alpha) < 0.002);
        QCOMPARE(t.fillSolid, solid);
        QCOMPARE(t.fillWidth, fillWidth);
        if (solid) {
            // The fill area is the exact circle, not the jittered outline: as the fill itself when
            // solid, as the clip when hatched. Hatch lines reach past the shape, so without the
            // clip they would show outside it.
            QCOMPARE(testo(*t.fill), testo(circle));
            QVERIFY(!t.fillClip);
        } else {
            QCOMPARE(forma(*t.fill), QStringLiteral("ML").repeated(lines));
            QCOMPARE(testo(*t.fillClip), testo(circle));
        }
    }

    // Lines of the first angle come first in the path and those of the second last, so the two
    // ends of the path show both directions, 90° apart. Each line is a move and a line, so the
    // last one starts two elements from the end.
    void crossHatchRunsBothWays() {
        const Tratto &t = only(trace("<rect width='90' height='90' class='pieno-blu biro'/>"));
        QVERIFY(t.fill && !t.fillSolid);
        const auto angle = [&](qsizetype i) {
            const QPointF a = t.fill->elements[i].p, b = t.fill->elements[i + 1].p;
            return std::atan2(b.y() - a.y(), b.x() - a.x()) * 180 / M_PI;
        };
        QVERIFY(std::abs(angle(0) + 41) < 2);
        QVERIFY(std::abs(angle(t.fill->size() - 2) - 49) < 2);
    }

    void arrows() {
        const Ripasso tracer =
            trace("<line x2='100' class='freccia'/><curva points='0 0 50 20 100 0' class='freccia rosso'/>"
                  "<rect width='9' height='9' class='freccia'/>");
        QCOMPARE(tracer.foglio.tratti.size(), std::size_t(3));
        const Tratto &line = tracer.foglio.tratti[0];
        // Must come before the reads below, as the arrow is optional and may only be dereferenced
        // when present.
        QVERIFY(line.freccia);
        // The head sits at the end of the last pass, pointing along its last stretch.
        QCOMPARE(line.freccia->second, line.path.elements.constLast().p);
        // The second point of the pair is the tip; the first lies behind it on the stroke, more
        // than 5 units to the left for this line.
        QVERIFY(line.freccia->first.x() < line.freccia->second.x() - 5);
        QCOMPARE(line.color, Gesso::ink);
        QVERIFY(tracer.foglio.tratti[1].freccia);
        // A colour class wins over the ink that an arrow otherwise brings.
        QCOMPARE(tracer.foglio.tratti[1].color, Ink::hex(0xE03131));
        QVERIFY(!tracer.foglio.tratti[2].freccia); // not for closed shapes
        // On the closed rect the class has no effect at all: not only is there no head, the colour
        // also stays that of a plain stroke.
        QCOMPARE(tracer.foglio.tratti[2].color, Ink::hex(0x3A3F47));
    }

    // The path keeps its quadratic curve unsampled and without jitter, in one pass. Width and
    // opacity are the pen's own, while the colour and the dash still follow the classes; without a
    // colour word it is yellow.
    void highlighter() {
        const Tratto &t = only(trace("<path d='M0 0 Q50 50 100 0' class='evidenziatore azzurro guida'/>"));
        QVERIFY(t.evid);
        QCOMPARE(testo(t.path), QStringLiteral("M 0 0 Q 50 50 100 0"));
        QCOMPARE(t.width, 14.0);
        QCOMPARE(t.color.rgb() & 0xFFFFFF, 0x15AABFu);
        QVERIFY(std::abs(t.color.alphaF() - 0.44) < 0.002);
        QCOMPARE(t.dash, (std::vector<double>{6, 5}));
        QCOMPARE(only(trace("<path d='M0 0 L9 9' class='evidenziatore'/>")).color.rgb() & 0xFFFFFF,
                 0xF0B400u);
    }

    // A label travels as a stroke with an empty path and zero width, its content held in the text
    // part. White space at both ends is trimmed. The group's scale moves the anchor point from 5 6
    // to 10 12 but leaves the size at 20, so lettering keeps the same size under any scale tried
    // here.
    void labels() {
        const Ripasso tracer =
            trace("<text x='5' y='6' class='titolo rosso'>  Ciao\n</text>"
                  "<g transform='scale(2)'><text x='5' y='6' text-anchor='end'>b</text></g>");
        const Tratto &title = tracer.foglio.tratti[0];
        QVERIFY(title.testo && title.path.isEmpty());
        QCOMPARE(title.width, 0.0);
        QCOMPARE(title.color, Ink::hex(0xE03131));
        QCOMPARE(title.testo->testo, QStringLiteral("Ciao"));
        QCOMPARE(title.testo->punto, QPointF(5, 6));
        QCOMPARE(title.testo->size, 30.0);
        QVERIFY(title.testo->bold);
        QCOMPARE(title.testo->ancora, QStringLiteral("start"));
        const Tratto &scaled = tracer.foglio.tratti[1];
        QCOMPARE(scaled.testo->punto, QPointF(10, 12)); // moved, but not resized
        QCOMPARE(scaled.testo->size, 20.0);
        QVERIFY(!scaled.testo->bold);
        QCOMPARE(scaled.testo->ancora, QStringLiteral("end"));
        QCOMPARE(scaled.color, Gesso::ink);
    }

    // The id loses its space and punctuation, so 'a b!' is found as ab. The first copy comes
    // before its group and adds nothing, as does the one naming an unknown id. That leaves three
    // originals and three copies. A group without strokes gets no entry, since it has no box.
    void groupsAndCopies() {
        const Ripasso tracer = trace("<copia id='ab' dx='100'/>"
                                     "<g id='a b!' transform='translate(5 0)'><line x2='50' class='freccia'/>"
                                     "<rect width='20' height='20' class='pieno-rosso'/><text>t</text></g>"
                                     "<g id='vuoto'/><copia id='ab' dx='100' dy='1'/><copia id='nessuno'/>");
        const std::vector<Tratto> &t = tracer.foglio.tratti;
        QCOMPARE(t.size(), std::size_t(6));
        QCOMPARE(tracer.foglio.gruppi.count("ab"), std::size_t(1));
        QCOMPARE(tracer.foglio.gruppi.count("vuoto"), std::size_t(0));
        std::optional<QRectF> box;
        // The stored box is the union of the boxes of the group's three strokes, taken as drawn
        // and after its transform.
        for (int i = 0; i < 3; ++i)
            box = unione(box, riquadro(t[std::size_t(i)]));
        QCOMPARE(tracer.foglio.gruppi.at("ab"), *box);
        const QPointF d(100, 1);
        for (std::size_t i = 0; i < 3; ++i) {
            // Copies are the first strokes moved by (100, 1), not drawn again with new jitter. The
            // arrow head, hatching, clip and label point have to move along with the path, or they
            // would stay behind at the original.
            QCOMPARE(testo(t[i + 3].path), testo(t[i].path.translated(d)));
            QCOMPARE(t[i + 3].color, t[i].color);
        }
        QCOMPARE(t[3].freccia->second, t[0].freccia->second + d);
        QCOMPARE(testo(*t[4].fillClip), testo(t[1].fillClip->translated(d)));
        QCOMPARE(testo(*t[4].fill), testo(t[1].fill->translated(d)));
        QCOMPARE(t[5].testo->punto, t[2].testo->punto + d);
    }

    // The default box is 60 by 60, with the egg and the star both starting at the top centre, 30
    // 0. A turn of 90° about the centre 30 30 carries that point to 60 30; about the origin it
    // goes to 0 30. A pivot needs two numbers, so '5' falls back to the centre. In the given box
    // the top centre is 10 + 100 / 2 = 60 across and 20 down.
    void readyMadeShapes_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QPointF>("first");
        QTest::newRow("egg by default") << "" << QPointF(30, 0);
        QTest::newRow("unknown kind is an egg") << "tipo='drago' x='10'" << QPointF(40, 0);
        QTest::newRow("star turned about its centre") << "tipo='stella' rot='90'" << QPointF(60, 30);
        QTest::newRow("pivot at the origin") << "tipo='stella' rot='90' perno='0 0'" << QPointF(0, 30);
        QTest::newRow("one number: the centre") << "tipo='stella' rot='90' perno='5'" << QPointF(60, 30);
        QTest::newRow("box") << "tipo='goccia' x='10' y='20' w='100' h='50'" << QPointF(60, 20);
    }
    void readyMadeShapes() {
        QFETCH(QString, attributes);
        QFETCH(QPointF, first);
        const Tratto &t = only(trace("<forma " + attributes + " class='evidenziatore'/>"));
        QVERIFY(near(t.path.elements[0].p, first));
        QCOMPARE(t.path.elements.constLast().kind, Path::Kind::Close);
    }

    // Points are stored as fractions of a unit box, and each says whether it is a corner. The
    // star's second point is an inner one, at radius 0.2 and 36° on from the top, so its x is
    // about 0.618.
    void shapeTable() {
        QCOMPARE(SAGOME.size(), 10);
        QCOMPARE(SAGOME.value("nuvola").size(), std::size_t(16));
        QVERIFY(SAGOME.value("nuvola")[1].spigolo && !SAGOME.value("nuvola")[0].spigolo);
        QVERIFY(std::abs(SAGOME.value("stella")[1].p.x() - (0.5 + 0.2 * std::cos(M_PI / 5 - M_PI / 2))) <
                1e-12);
        QVERIFY(SAGOME.value("cuore")[5].spigolo && SAGOME.value("foglia")[3].spigolo);
        // A corner gives a sharp tip: the curve leaves the goccia's top with a zero handle.
        const Path drop = sagomaPronta(Nodo("forma", {{"tipo", "goccia"}}));
        QCOMPARE(drop.elements[1].c1, drop.elements[0].p);
    }

    // Icons are drawn on a grid of 24, so the scale is size / 24. At 48 the circle spanning 2 to
    // 22 becomes 4 to 44, then moves by 100 and 50. The placeholder is a box from 1 to 23 on the
    // same grid: 22 wide at size 24, 44 at 48.
    void icons_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("placeholder");
        QTest::newRow("circle scaled and moved") << "nome='prova-cerchio' size='48' x='100' y='50'"
                                                 << QRectF(104, 54, 40, 40) << 0x1D2733u << 2.6 << false;
        QTest::newRow("name in capitals")
            << "nome='Prova-Cerchio' size='24'" << QRectF(2, 2, 20, 20) << 0x1D2733u << 2.6 << false;
        QTest::newRow("colour and pen") << "nome='prova-cerchio' size='24' class='x rosso spesso'"
                                        << QRectF(2, 2, 20, 20) << 0xE03131u << 3.6 << false;
        // Unlike for ordinary strokes, grafite does count as a colour here.
        QTest::newRow("grafite counts") << "nome='prova-cerchio' size='24' class='grafite'"
                                        << QRectF(2, 2, 20, 20) << 0x4A4F57u << 2.6 << false;
        QTest::newRow("ry alone rounds the corners")
            << "nome='prova-rect' size='24'" << QRectF(2, 2, 20, 20) << 0x1D2733u << 2.6 << false;
        // Small sizes are raised to 24, so the placeholder is not shrunk to 10.
        QTest::newRow("size 10 is 24")
            << "nome='manca' size='10'" << QRectF(1, 1, 22, 22) << 0x1D2733u << 1.0 << true;
        QTest::newRow("no size: 70") << "nome='manca'"
                                     << QRectF(70 / 24.0, 70 / 24.0, 22 * 70 / 24.0, 22 * 70 / 24.0)
                                     << 0x1D2733u << 1.0 << true;
        QTest::newRow("lato when size is no number")
            << "nome='manca' size='big' lato='48'" << QRectF(2, 2, 44, 44) << 0x1D2733u << 1.0 << true;
        QTest::newRow("no name") << "class='verde'"
                                 << QRectF(70 / 24.0, 70 / 24.0, 22 * 70 / 24.0, 22 * 70 / 24.0) << 0x2F9E44u
                                 << 1.0 << true;
    }
    void icons() {
        QFETCH(QString, attributes);
        QFETCH(QRectF, bounds);
        QFETCH(quint32, colour);
        QFETCH(double, width);
        QFETCH(bool, placeholder);
        const Tratto &t = only(trace("<icona " + attributes + "/>"));
        QVERIFY2(near(*t.path.bounds(), bounds), qPrintable(testo(t.path)));
        QCOMPARE(t.color, Ink::hex(colour));
        QCOMPARE(t.width, width);
        const std::vector<double> dash = placeholder ? std::vector<double>{4, 4} : std::vector<double>{};
        QCOMPARE(t.dash, dash);
        // An icon is a bare outline whatever its classes: no fill, clip, arrow head, label or
        // highlighter.
        QVERIFY(!t.fill && !t.fillClip && !t.freccia && !t.testo && !t.evid && !t.base);
        // The single ry of 4 must serve as rx too, so the outline starts 4 past the left edge at
        // 2, at x = 6.
        if (attributes.contains("prova-rect")) QVERIFY(near(t.path.elements[0].p, QPointF(6, 2)));
    }

    void iconElements() {
        // All the icon's elements are joined into a single path in document order, so the icon
        // stays one stroke.
        const Tratto &t = only(trace("<icona nome='prova-tutto' size='24'/>"));
        // path, ellipse, line, polyline, polygon of two; a one-number polygon and nested groups add nothing.
        QCOMPARE(forma(t.path), QStringLiteral("ML") + "MCCCCZ" + "ML" + "MLL" + "MLZ");
    }

    // Hostile markup stays bounded.
    void tinyViewBox() {
        // Fitting a box of 1e-9 on the sheet enlarges it by 300 / 1e-9 = 3e11, which makes the
        // circle's radius about 1.2e13.
        const Ripasso tracer =
            trace("<svg viewBox='0 0 1e-9 1e-9'><circle cx='50' cy='50' r='40' class='pieno-blu biro'/>"
                  "<line x2='100' class='freccia'/></svg>");
        // The circle alone paints far more than a sheet's budget: it is cut, without its hatching, and
        // the sheet takes nothing more.
        QCOMPARE(tracer.foglio.tratti.size(), std::size_t(1));
        const Tratto &circle = tracer.foglio.tratti[0];
        QVERIFY(circle.path.lunghezza() <= Ripasso::maxLunghezza);
        QVERIFY(!circle.fill);
    }

    // Two scales of 1e300 multiply past the range of a double. The shapes inside must be dropped
    // before any draw is made, so that the line after the group, back under the plain transform,
    // is the only stroke and accounts for all 22 draws.
    void overflowingTransformIsSkipped() {
        const Ripasso tracer = trace("<g transform='scale(1e300)'><g transform='scale(1e300)'>"
                                     "<rect width='10' height='10' class='pieno-blu'/><line x2='5'/></g></g>"
                                     "<line x2='5'/>");
        QCOMPARE(tracer.foglio.tratti.size(), std::size_t(1));
        QCOMPARE(estratti(1, tracer.caso.a), 22u);
    }

    // Each level of copies of copies doubles the sheet: levels past the cap copy nothing, and what
    // follows is traced as usual.
    void doublingCopies() {
        QString markup = "<g id='a0'><line x2='10'/></g>";
        for (int i = 1; i <= 40; ++i)
            markup += QString("<g id='a%1'><copia id='a%2'/><copia id='a%2' dx='1'/></g>").arg(i).arg(i - 1);
        const Ripasso tracer = trace(markup + "<rect width='5' height='5'/>");
        // Group i holds twice the strokes of the one before: 1, 2, 4 and so on. Up to the cap they
        // add up to 2^(cap + 1) − 1, which is what the shift gives, and the last 1 is the rect.
        // Without the cap, 40 levels would ask for some 2^41 strokes.
        QCOMPARE(tracer.foglio.tratti.size(), (std::size_t(2) << Ripasso::maxCopieAnnidate) - 1 + 1);
        // A line has 4 elements, a move and a curve in each of two passes, and a rect has 16. More
        // than 4 therefore shows that the last stroke is no copied line.
        QVERIFY(tracer.foglio.tratti.back().path.size() > 4); // the rect
    }

    void strokeCap() {
        QString markup = "<g id='a'>";
        for (int i = 0; i < 10; ++i)
            markup += "<line x2='10'/>";
        markup += "</g>";
        // The group's ten lines and these copies of ten together ask for more strokes than the cap
        // allows, so the last copies are cut off. Copies use no draws, which leaves 22 for each of
        // the ten originals.
        for (std::size_t i = 0; i < Ripasso::maxTratti / 10; ++i)
            markup += "<copia id='a' dy='1'/>";
        const Ripasso tracer = trace(markup + "<rect width='5' height='5'/>");
        QCOMPARE(tracer.foglio.tratti.size(), Ripasso::maxTratti);
        QCOMPARE(estratti(1, tracer.caso.a), 22u * 10); // the rect after the cap draws nothing
    }

    // A sheet stops where its budget of path elements and painted length ends, the same way every time.
    void workBudget_data() {
        QTest::addColumn<QString>("markup");
        QString polyline;
        for (int i = 0; i < 20'000; ++i) // far past the budget, and not too long to read
            polyline += QString("%1,%2 ").arg(i * 37 % 400).arg(i * 91 % 300);
        QTest::newRow("20,000-point polyline") << "<polyline points='" + polyline + "'/>";
        QString arcs = "M100 100";
        // Each large arc of radius 50 is nearly a full circle, about 314 long, though its ends are
        // only 0.1 apart. The ends alternate because SVG leaves out an arc whose two ends
        // coincide. The painted length thus grows fast while the drawing stays in one place.
        for (int i = 0; i < 2'000; ++i)
            arcs += i % 2 ? " A50 50 0 1 1 100 100" : " A50 50 0 1 1 100.1 100";
        QTest::newRow("2,000 arcs on one spot") << "<path d='" + arcs + "'/>";
        QTest::newRow("hatched circles")
            << QString("<circle cx='200' cy='150' r='140' class='pieno-blu'/>").repeated(300);
    }
    // The element total includes the clip, which takes memory and time too. The length leaves it
    // out, since a clip is not painted.
    void workBudget() {
        QFETCH(QString, markup);
        const Ripasso tracer = trace(markup);
        qsizetype elements = 0;
        double length = 0;
        for (const Tratto &t : tracer.foglio.tratti) {
            elements += t.path.size() + (t.fill ? t.fill->size() : 0) + (t.fillClip ? t.fillClip->size() : 0);
            length += t.path.lunghezza() + (t.fill ? t.fill->lunghezza() : 0);
        }
        QVERIFY2(elements <= Ripasso::maxElementi, qPrintable(QString::number(elements)));
        QVERIFY2(length <= Ripasso::maxLunghezza, qPrintable(QString::number(length)));
        // Also guards the call to back() below, which needs at least one stroke.
        QVERIFY(!tracer.foglio.tratti.empty());
        // Tracing again has to end in the same last stroke. The budgets count work rather than
        // time, so the cut does not depend on the machine's speed.
        QCOMPARE(testo(trace(markup).foglio.tratti.back().path), testo(tracer.foglio.tratti.back().path));
    }

    // A cut outline is the start of the whole one: its first segment is drawn as on its own.
    void cutOutlineKeepsItsStart() {
        QString points;
        for (int i = 0; i < 20'000; ++i)
            points += QString("%1,%2 ").arg(i * 37 % 400).arg(i * 91 % 300);
        const Path cut = only(trace("<polyline points='" + points + "'/>")).path;
        // These are the first two points of the long polyline: i = 1 gives 37 and 91. Both traces
        // start from seed 1, and segments are drawn one after the other, so the opening elements
        // must agree exactly. Drawing a whole first pass before the second would break this.
        const Path first = only(trace("<polyline points='0,0 37,91'/>")).path;
        QVERIFY(cut.size() > first.size());
        QCOMPARE(testo(cut.primi(first.size())), testo(first));
    }

    // Two hundred circles, each enlarged 3e11 times, with fills and clips counted. The tracer has
    // to give up after fewer than 20 strokes, and the total may pass the element budget by less
    // than 200,000.
    void elementBudget() {
        QString markup = "<svg viewBox='0 0 1e-9 1e-9'>";
        for (int i = 0; i < 200; ++i)
            markup += "<circle cx='50' cy='50' r='40' class='pieno-blu'/>";
        const Ripasso tracer = trace(markup + "</svg>");
        qsizetype elements = 0;
        for (const Tratto &t : tracer.foglio.tratti)
            elements += t.path.size() + (t.fill ? t.fill->size() : 0) + (t.fillClip ? t.fillClip->size() : 0);
        QVERIFY(tracer.foglio.tratti.size() < 20);
        QVERIFY(elements < Ripasso::maxElementi + 200'000);
    }

    void sameMarkupSameStrokes() {
        const QString markup =
            "<circle cx='50' cy='50' r='40' class='pieno-blu'/><path d='M0 0 C 10 20 30 40 50 0'/>";
        // The second stroke is compared because its jitter depends on every draw the hatched
        // circle used before it. A circle that drew a varying number of values would show up here,
        // which comparing the first stroke alone could miss.
        QCOMPARE(testo(trace(markup).foglio.tratti[1].path), testo(trace(markup).foglio.tratti[1].path));
        QVERIFY(testo(trace(markup, {}, 2).foglio.tratti[1].path) !=
                testo(trace(markup).foglio.tratti[1].path));
    }
};

// Supplies the application object and event loop that the wait in the set-up step relies on.
QTEST_MAIN(TstRipasso)
#include "tst_ripasso.moc"
