// The sketch markup reader: the tree, numbers, classes, point lists, path data with arcs, transforms.
#include "Conta.h"
#include "Schizzo/SVGLettore.h"

#include <QTest>

#include <cmath>

namespace {

// Needs a root that is not null and has at least one child. The reference points into the tree, so
// the root must outlive it.
const Nodo &first(const std::shared_ptr<const Nodo> &root) { return *root->figli.at(0); }

// Builds a node by hand, so the attribute readers are tested without the markup parser. The
// element name plays no part.
Nodo with(const char *name, const QString &value) { return Nodo("x", {{QString::fromLatin1(name), value}}); }

} // namespace

class TstSvgLettore : public QObject {
    Q_OBJECT

private slots:
    // The reader puts the markup inside an svg element of its own, so empty input still gives a
    // root, and a fragment with several top-level elements is readable. Null is kept for markup
    // that cannot be read.
    void readsTheWrapper() {
        const auto empty = SVGLettore::leggi("");
        QVERIFY(empty);
        QCOMPARE(empty->nome, QStringLiteral("svg"));
        QVERIFY(empty->attr.isEmpty() && empty->figli.empty() && empty->testo.isEmpty());

        // A complete document is not merged with the wrapper: its svg becomes the wrapper's child
        // and keeps its viewBox, so callers find the drawing one level further down.
        const auto whole = SVGLettore::leggi("<svg viewBox=\"0 0 10 10\"><rect/></svg>");
        QCOMPARE(whole->figli.size(), std::size_t(1));
        QCOMPARE(first(whole).nome, QStringLiteral("svg"));
        QCOMPARE(first(whole).attr.value("viewBox"), QStringLiteral("0 0 10 10"));
        QCOMPARE(first(whole).figli.at(0)->nome, QStringLiteral("rect"));
    }

    void texts_data() {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("testo"); // of the first element
        // An ampersand that starts no known reference stays as written, where strict XML would
        // reject the text.
        QTest::newRow("stray ampersand") << "<text>a & b</text>"
                                         << "a & b";
        QTest::newRow("Q&A") << "<text>Q&A</text>"
                             << "Q&A";
        QTest::newRow("&amp;") << "<text>a &amp; b</text>"
                               << "a & b";
        QTest::newRow("&nbsp; is not an entity here") << "<text>x&nbsp;y</text>"
                                                      << "x&nbsp;y";
        // Decimal 233 and hexadecimal E9 are the same character, é.
        QTest::newRow("character references") << "<text>&lt;&#233;&#xE9;&gt;</text>"
                                              << "<éé>";
        // The pieces around the child are joined, so both spaces remain and the place where the
        // child stood is lost.
        QTest::newRow("child text stays in the child") << "<text>Hello <tspan>big</tspan> world</text>"
                                                       << "Hello  world";
        // Three characters before the child and one after it: a container's text can be nothing
        // but layout, so text that is not empty does not mean there is a label.
        QTest::newRow("white space kept") << "<g>\n  <rect/>\n</g>"
                                          << "\n  \n";
        QTest::newRow("CDATA skipped") << "<text>a<![CDATA[<b>]]>c</text>"
                                       << "ac";
        QTest::newRow("comments and instructions skipped") << "<text>a<!-- b --><?pi x?>c</text>"
                                                           << "ac";
    }
    void texts() {
        QFETCH(QString, markup);
        QFETCH(QString, testo);
        const auto root = SVGLettore::leggi(markup);
        QVERIFY(root);
        QCOMPARE(first(root).testo, testo);
    }

    // One error makes the whole markup unreadable: the result is null, not the part read so far.
    void unreadable_data() {
        QTest::addColumn<QString>("markup");
        QTest::newRow("a < b in a label") << "<text>a < b</text>";
        QTest::newRow("misnested") << "<g><rect></g></rect>";
        QTest::newRow("unclosed") << "<g>";
        QTest::newRow("DOCTYPE") << "<!DOCTYPE svg><rect/>";
        QTest::newRow("DOCTYPE with an entity") << "<!DOCTYPE x [<!ENTITY e \"boom\">]><text>&e;</text>";
        // A declaration may stand only at the very start of a document, and here the wrapper's
        // opening tag comes before it. Other processing instructions are skipped, as the texts
        // above show.
        QTest::newRow("XML declaration") << "<?xml version=\"1.0\"?><rect/>";
        // The markup closes the wrapper and opens another element, which leaves two roots once the
        // wrapper's own tags are added around it.
        QTest::newRow("a second root after the wrapper") << "</svg><svg>";
        QTest::newRow("duplicate attribute") << "<rect x=\"1\" x=\"2\"/>";
        // The wrapper counts as a level too, so these are 257 deep; 255 in the markup, 256 with
        // the wrapper, are still read.
        QTest::newRow("nesting deeper than the parser allows")
            << QString("<g>").repeated(256) + QString("</g>").repeated(256);
        // The padding sits in a comment, so the markup is well formed and its length alone makes
        // it unreadable.
        QTest::newRow("longer than any sketch")
            << "<rect/><!--" + QString(SVGLettore::maxLunghezza, u'x') + "-->";
    }
    void unreadable() {
        QFETCH(QString, markup);
        QVERIFY(!SVGLettore::leggi(markup));
    }

    void deepButAllowed() {
        const auto root = SVGLettore::leggi(QString("<g>").repeated(255) + QString("</g>").repeated(255));
        QVERIFY(root);
    }

    // Prefixes need no declaration. They are dropped from element names but kept in attribute
    // names, so svg:x has to be looked up by its full name and is not found as x.
    void prefixes() {
        const auto root = SVGLettore::leggi(
            "<svg:g><svg:rect xlink:href=\"#a\" svg:x=\"3\"/></svg:g><svg:text>t</svg:text>");
        QVERIFY(root);
        QCOMPARE(first(root).nome, QStringLiteral("g"));
        const Nodo &rect = *first(root).figli.at(0);
        QCOMPARE(rect.nome, QStringLiteral("rect"));
        QCOMPARE(rect.attr.value("xlink:href"), QStringLiteral("#a"));
        QCOMPARE(rect.attr.value("svg:x"), QStringLiteral("3"));
        QCOMPARE(root->figli.at(1)->nome, QStringLiteral("text"));
    }

    // 5 is the fallback passed in by the test, so a row expecting 5 means the value was rejected.
    // No row holds a readable 5, which would look the same.
    void numbers_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("n");
        QTest::newRow("40") << "40" << 40.0;
        QTest::newRow("40px") << "40px" << 40.0;
        QTest::newRow("spaces and tabs round") << " \t40 " << 40.0;
        QTest::newRow("4e1") << "4e1" << 40.0;
        QTest::newRow("-.5") << "-.5" << -0.5;
        QTest::newRow("+3.") << "+3." << 3.0;
        QTest::newRow("p in the middle") << "4p0" << 5.0;
        // px is removed wherever it stands, not just at the end, so 4px0 becomes 40, while the
        // lone p in the row above spoils the number.
        QTest::newRow("px inside") << "4px0" << 40.0;
        QTest::newRow("40pt") << "40pt" << 5.0;
        QTest::newRow("empty") << "" << 5.0;
        // Taking out px leaves "40 " with a space at its end, which is not trimmed again, so the
        // number is rejected.
        QTest::newRow("40 then space then px") << "40 px" << 5.0;
        QTest::newRow("line break not trimmed") << "40\n" << 5.0;
        QTest::newRow("50%") << "50%" << 5.0;
        QTest::newRow("inf") << "inf" << 5.0;
        QTest::newRow("nan") << "nan" << 5.0;
        QTest::newRow("hex") << "0x10" << 5.0;
        // Too large a value counts as unreadable and gives the fallback, while one too small to
        // represent is read as 0.
        QTest::newRow("1e400 does not fit") << "1e400" << 5.0;
        QTest::newRow("1e-400 is zero") << "1e-400" << 0.0;
        QTest::newRow("a comma is no decimal point") << "1,5" << 5.0;
        QTest::newRow("Arabic-Indic digits") << "٤٠" << 5.0;
    }
    void numbers() {
        QFETCH(QString, value);
        QFETCH(double, n);
        QCOMPARE(with("w", value).n("w", 5), n);
    }

    void absentNumber() { QCOMPARE(Nodo("x", {}).n("w", 5), 5.0); }

    // Splits at any run of white space, including line breaks, and drops empty pieces. Order and
    // repeats are kept, so a caller that wants each class once has to remove duplicates itself.
    void classes() {
        QCOMPARE(with("class", " rosso\tspesso\nrosso  freccia ").classi(),
                 (QStringList{"rosso", "spesso", "rosso", "freccia"}));
        QCOMPARE(Nodo("x", {}).classi(), QStringList());
    }

    void pointLists_data() {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("odd number dropped") << "points"
                                            << "0,0 10,10 20" << QList<QPointF>{{0, 0}, {10, 10}};
        QTest::newRow("one number") << "points"
                                    << "7" << QList<QPointF>{};
        // Unreadable pieces are removed before the numbers are paired. "1;2" is one bad piece, so
        // 3 and 4 form the first point; a bad piece therefore shifts the pairing of what follows
        // it.
        QTest::newRow("unreadable piece skipped") << "points"
                                                  << "1;2 3 4" << QList<QPointF>{{3, 4}};
        QTest::newRow("line feeds separate") << "points"
                                             << "1\n2\n3,4" << QList<QPointF>{{1, 2}, {3, 4}};
        // A tab does not separate here, so "1\t2" is one unreadable piece. In a single number,
        // tabs at the ends are trimmed.
        QTest::newRow("tabs do not") << "points"
                                     << "1\t2 3 4" << QList<QPointF>{{3, 4}};
        QTest::newRow("punti") << "punti"
                               << "5 6 7 8" << QList<QPointF>{{5, 6}, {7, 8}};
    }
    void pointLists() {
        QFETCH(QString, attribute);
        QFETCH(QString, value);
        QFETCH(QList<QPointF>, points);
        const std::vector<QPointF> read = punti(with(attribute.toLatin1().constData(), value));
        QCOMPARE(QList<QPointF>(read.begin(), read.end()), points);
    }

    // A reader that can use only so many points gets the first ones, unreadable pieces skipped as ever.
    void pointsUpTo() {
        // The limit counts points, not pieces: x is skipped without using it up, and reading stops
        // after 3 4.
        const std::vector<QPointF> read = punti(with("points", "1 2 x 3 4 5 6 7"), 2);
        QCOMPARE(QList<QPointF>(read.begin(), read.end()), (QList<QPointF>{{1, 2}, {3, 4}}));
    }

    // When both attributes are present, points wins and punti is ignored; the two lists are not
    // joined.
    void pointsBeforePunti() {
        const Nodo both("x", {{"points", "1 2 3 4"}, {"punti", "5 6 7 8"}});
        QCOMPARE(punti(both).at(0), QPointF(1, 2));
    }

    void paths_data() {
        QTest::addColumn<QString>("d");
        QTest::addColumn<QString>("path");
        // Numbers before any command count as a move, and further pairs after a move are lines. In
        // the relative form below, 20 0 is added to 10 10 and gives 30 10.
        QTest::newRow("implicit move and line") << "10 10 20 20"
                                                << "M 10 10 L 20 20";
        QTest::newRow("relative move then lines") << "m10 10 20 0"
                                                  << "M 10 10 L 30 10";
        QTest::newRow("closed square") << "M0 0 h 10 v 10 H0 Z"
                                       << "M 0 0 L 10 0 L 10 10 L 0 10 Z";
        // A sign or a second decimal point starts a new number, so .5.5 is read as 0.5 and 0.5.
        QTest::newRow("numbers glued to signs") << "M10-5L.5.5"
                                                << "M 10 -5 L 0.5 0.5";
        QTest::newRow("Z takes no numbers") << "M0 0 L5 0 Z 7 8"
                                            << "M 0 0 L 5 0 Z";
        // Closing puts the current point back at the start of the subpath, so the relative line
        // goes from (1, 1), not (5, 1), to (1, 5).
        QTest::newRow("after Z from the start") << "M1 1 L5 1 Z l 0 4"
                                                << "M 1 1 L 5 1 Z L 1 5";
        // The missing control point is the last one mirrored in the current point: (5, 10) in (10,
        // 0) gives (15, -10).
        QTest::newRow("T reflects") << "M0 0 Q5 10 10 0 T20 0"
                                    << "M 0 0 Q 5 10 10 0 Q 15 -10 20 0";
        // With no quadratic curve just before it there is nothing to mirror, so the current point
        // (20, 0) serves as the control. S behaves the same way without a cubic before it.
        QTest::newRow("a line clears the quad control") << "M0 0 Q5 10 10 0 L20 0 T30 0"
                                                        << "M 0 0 Q 5 10 10 0 L 20 0 Q 20 0 30 0";
        QTest::newRow("S reflects") << "M0 0 C0 5 5 5 5 0 S10 -5 10 0"
                                    << "M 0 0 C 0 5 5 5 5 0 C 5 -5 10 -5 10 0";
        QTest::newRow("S without a cubic before") << "M0 0 S10 5 10 0"
                                                  << "M 0 0 C 0 0 10 5 10 0";
        QTest::newRow("relative cubic") << "M1 1 c1 1 2 2 3 3"
                                        << "M 1 1 C 2 2 3 3 4 4";
        // C needs six numbers and finds four. The L is used up with it, so 5 6 does not become a
        // line.
        QTest::newRow("short data loses the command and the next token") << "M0 0 C 1 2 3 4 L 5 6"
                                                                         << "M 0 0";
        // The lone 1 is thrown away and not paired with the 2, and 2 3 4 5 then make two lines.
        QTest::newRow("short data keeps the command") << "M0 0 L 1 L 2 3 4 5"
                                                      << "M 0 0 L 2 3 L 4 5";
        // 1e400 is skipped, so 1 and 2 make the point and the 3 left over is dropped.
        QTest::newRow("a number that does not fit is not a number") << "M0 0 L 1e400 1 2 3"
                                                                    << "M 0 0 L 1 2";
        QTest::newRow("unknown letters are skipped") << "M0 0 X L 3 3"
                                                     << "M 0 0 L 3 3";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("line before any move") << "L 5 5"
                                              << "M 0 0 L 5 5";
    }
    void paths() {
        QFETCH(QString, d);
        QFETCH(QString, path);
        QCOMPARE(testo(pathSVG(d)), path);
    }

    // An arc becomes straight pieces of about 11.25 degrees: 180 degrees give 16, 90 give 8 and
    // 270 give 24. 60 degrees would be 5.33 and give 5; 50 would be 4.44 and give 4.
    void arcs_data() {
        QTest::addColumn<QString>("d");
        QTest::addColumn<int>("segments");
        QTest::addColumn<QPointF>("through"); // the middle point (0, 0 when not checked)
        QTest::newRow("half circle") << "M0 0 A10 10 0 0 1 20 0" << 16 << QPointF(10, -10);
        QTest::newRow("sweep 0") << "M0 0 A10 10 0 0 0 20 0" << 16 << QPointF(10, 10);
        // Two points 20 apart need a radius of at least 10, so the radius of 5 is raised to 10 and
        // the arc is the same half circle as in the first row.
        QTest::newRow("radii scaled up") << "M0 0 A5 5 0 0 1 20 0" << 16 << QPointF(10, -10);
        QTest::newRow("quarter circle") << "M10 0 A10 10 0 0 1 0 10" << 8 << QPointF();
        // Seventeen digits carry a double through text unchanged, so the angle read back is the
        // one meant.
        QTest::newRow("60 degrees") << QString("M10 0 A10 10 0 0 1 %1 %2")
                                           .arg(10 * std::cos(M_PI / 3), 0, 'g', 17)
                                           .arg(10 * std::sin(M_PI / 3), 0, 'g', 17)
                                    << 5 << QPointF();
        QTest::newRow("50 degrees: four") << QString("M10 0 A10 10 0 0 1 %1 %2")
                                                 .arg(10 * std::cos(50 * M_PI / 180), 0, 'g', 17)
                                                 .arg(10 * std::sin(50 * M_PI / 180), 0, 'g', 17)
                                          << 4 << QPointF();
        // The chord from (0, 0) to (10, -10) fits a quarter or three quarters of a circle of
        // radius 10; the large flag picks the 270 degrees.
        QTest::newRow("large arc") << "M0 0 A10 10 0 1 1 10 -10" << 24 << QPointF();
        QTest::newRow("zero radius: a line") << "M0 0 A0 10 0 0 1 20 0" << 1 << QPointF();
        QTest::newRow("negative radii taken as absolute")
            << "M0 0 A-10 -10 0 0 1 20 0" << 16 << QPointF(10, -10);
        QTest::newRow("end at the start: nothing") << "M3 3 A10 10 0 0 1 3 3" << 0 << QPointF();
        QTest::newRow("relative end") << "M5 0 a10 10 0 0 1 20 0" << 16 << QPointF(15, -10);
    }
    void arcs() {
        QFETCH(QString, d);
        QFETCH(int, segments);
        QFETCH(QPointF, through);
        const Path path = pathSVG(d);
        QCOMPARE(forma(path), QStringLiteral("M") + QString("L").repeated(segments));
        // A point at (0, 0) counts as null and skips the check, so an arc whose middle lies at the
        // origin cannot be tested with this column.
        if (!through.isNull()) {
            // Element 0 is the move, so element segments / 2 ends the first half of the pieces:
            // number 8 of 16. This needs an even count.
            const QPointF mid = path.elements[segments / 2].p;
            QVERIFY2(std::abs(mid.x() - through.x()) < 1e-9 && std::abs(mid.y() - through.y()) < 1e-9,
                     qPrintable(testo(path)));
        }
    }

    // The relative line shows where the arc leaves the current point: 20 + 5 gives 25, so it
    // continues from the end point written in the data.
    void arcEndsExactlyAtItsEndPoint() {
        const Path path = pathSVG("M0 0 A10 10 0 0 1 20 0 l 5 0");
        QCOMPARE(path.elements.constLast().p, QPointF(25, 0));
    }

    void transforms_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        // With y pointing down, a positive angle turns clockwise on screen: the point 50 above the
        // centre moves to 50 right of it.
        QTest::newRow("rotate about a point") << "rotate(90 50 50)" << QPointF(50, 0) << QPointF(100, 50);
        QTest::newRow("rotate with two values: about the origin")
            << "rotate(90 50)" << QPointF(10, 0) << QPointF(0, 10);
        // Five values are one short, so the item has no effect and the missing value is not taken
        // as 0.
        QTest::newRow("matrix needs six") << "matrix(1 0 0 1 5)" << QPointF(1, 2) << QPointF(1, 2);
        QTest::newRow("matrix") << "matrix(2,0,0,3,5,6)" << QPointF(1, 1) << QPointF(7, 9);
        // The rightmost item acts on the point first: 0 + 10, then times 2, gives 20. The other
        // order would give 10. A missing second value of translate counts as 0.
        QTest::newRow("later items first") << "scale(2) translate(10)" << QPointF(0, 0) << QPointF(20, 0);
        QTest::newRow("translate then scale")
            << "translate(10,0) scale(2)" << QPointF(1, 1) << QPointF(12, 2);
        QTest::newRow("scale one value") << "scale(3)" << QPointF(1, 2) << QPointF(3, 6);
        // Without values the scale is 1, not 0, so an empty item does not collapse the drawing to
        // a point.
        QTest::newRow("empty scale") << "scale()" << QPointF(1, 2) << QPointF(1, 2);
        // An item that is not supported is passed over on its own, and the rest of the list still
        // applies.
        QTest::newRow("skewX ignored") << "skewX(30) translate(1 1)" << QPointF(0, 0) << QPointF(1, 1);
        QTest::newRow("names are case-sensitive") << "Translate(5 5)" << QPointF(0, 0) << QPointF(0, 0);
        // "5\t" is unreadable and dropped, so 7 moves up to be the x shift and y stays 0.
        QTest::newRow("a tab spoils its piece") << "translate(5\t,7)" << QPointF(0, 0) << QPointF(7, 0);
        QTest::newRow("space before the bracket") << "translate (4 4)" << QPointF(0, 0) << QPointF(4, 4);
    }
    void transforms() {
        QFETCH(QString, list);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        const QPointF got = trasformazione(list).map(from);
        // The tolerance is needed because the cosine of 90 degrees does not come out as exactly 0
        // in floating point.
        QVERIFY2(std::abs(got.x() - to.x()) < 1e-9 && std::abs(got.y() - to.y()) < 1e-9,
                 qPrintable(QString("%1,%2").arg(got.x()).arg(got.y())));
    }

    // An absent attribute gives the identity, so callers can apply the result without testing for
    // it.
    void noTransform() { QCOMPARE(trasformazione(std::nullopt), Affine()); }
};

QTEST_MAIN(TstSvgLettore)
#include "tst_svglettore.moc"
