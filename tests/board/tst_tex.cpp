// Formula text: the conversion table, applied as plain replacements in its order.
#include "board/Tex.h"

#include <QTest>

// Feeds tex() one source string per row and compares the whole result, so a row also pins down
// what happens to text that the table matches only in part. tex_data() supplies the rows and
// QtTest then runs the slot tex() once for each of them.
class TstTex : public QObject {
    Q_OBJECT

private slots:
    void tex_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        // A command can be eaten from its start: "\\pmod{3}" gives "±od3", since \pm matches first
        // and the braces then drop out. With an exponent nested inside it, \frac is not converted
        // either and leaves "fracx²2".
        const QList<std::pair<const char *, const char *>> cases{
            {"x^2 + y^{10}", "x² + y¹⁰"},
            {"e^{-n}", "e⁻ⁿ"},
            {"a^{bc}", "abc"},
            {"H_2O", "H₂O"},
            {"x_{12}", "x₁₂"},
            {"a_n", "an"},
            {"\\frac{1}{2}", "(1)/(2)"},
            {"\\frac{a+b}{c}", "(a+b)/(c)"},
            {"\\frac{x^{2}}{2}", "fracx²2"},
            {"\\alpha \\leq \\beta", "α ≤ β"},
            {"a \\cdot b", "a · b"},
            {"\\sqrt{x}", "√x"},
            {"\\left( x \\right)", "( x )"},
            {"\\rightarrow", "→"},
            {"\\sin x", "sin x"},
            {"\\mathrm{d}x", "mathrmdx"},
            {"a\\quad b", "a   b"},
            {"a\\,b\\;c", "a b c"},
            {"\\Omega", "Omega"},
            {"", ""},
            {"plain (text) = 3", "plain (text) = 3"},
            {"e^\\pi", "eπ"},
            {"x \\to \\infty", "x → ∞"},
            {"\\pi r^2", "π r²"},
            // The table's sources are replaced wherever they stand, also at the start of a longer command.
            {"\\leftarrow", "arrow"},
            {"a \\pmod{3}", "a ±od3"},
            {"\\top", "→p"},
            {"x \\leqslant y", "x ≤slant y"},
            {"a \\cdots b", "a ·s b"},
            {"\\pi2", "π2"},
            {"\\pi_1", "π₁"},
        };
        // The source doubles as the row's name in the test output.
        for (const auto &[source, text] : cases)
            QTest::newRow(source) << QString::fromUtf8(source) << QString::fromUtf8(text);
    }
    void tex() {
        QFETCH(QString, source);
        QFETCH(QString, text);
        // The :: is needed, because inside the class the plain name tex means the slot.
        QCOMPARE(::tex(source), text);
    }
};

QTEST_MAIN(TstTex)
#include "tst_tex.moc"
