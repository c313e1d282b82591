// Formula text: the conversion table, and commands that only begin like a known one stay readable.
#include "board/Tex.h"

#include <QTest>

class TstTex : public QObject {
    Q_OBJECT

private slots:
    void tex_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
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
            // A command that only begins like a known one is left whole.
            {"\\leftarrow", "leftarrow"},
            {"a \\pmod{3}", "a pmod3"},
            {"\\top", "top"},
            {"x \\leqslant y", "x leqslant y"},
            {"a \\cdots b", "a cdots b"},
            {"\\pi2", "π2"},
            {"\\pi_1", "π₁"},
        };
        for (const auto &[source, text] : cases)
            QTest::newRow(source) << QString::fromUtf8(source) << QString::fromUtf8(text);
    }
    void tex() {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QCOMPARE(::tex(source), text);
    }
};

QTEST_MAIN(TstTex)
#include "tst_tex.moc"
