#include "board/Tex.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Longest source first, so "\rightarrow" is an arrow before "\right" is removed.
const std::vector<std::pair<QString, QString>> &sostituzioni() {
    static const std::vector<std::pair<QString, QString>> table = [] {
        std::vector<std::pair<QString, QString>> t{
            {"\\cdot", "·"},  {"\\times", "×"}, {"\\pi", "π"},     {"\\alpha", "α"},      {"\\beta", "β"},
            {"\\gamma", "γ"}, {"\\delta", "δ"}, {"\\Delta", "Δ"},  {"\\theta", "θ"},      {"\\lambda", "λ"},
            {"\\mu", "μ"},    {"\\sigma", "σ"}, {"\\omega", "ω"},  {"\\infty", "∞"},      {"\\leq", "≤"},
            {"\\geq", "≥"},   {"\\neq", "≠"},   {"\\approx", "≈"}, {"\\rightarrow", "→"}, {"\\to", "→"},
            {"\\pm", "±"},    {"\\sqrt", "√"},  {"\\left", ""},    {"\\right", ""},       {"\\,", " "},
            {"\\;", " "},     {"\\quad", "  "},
        };
        std::stable_sort(t.begin(), t.end(),
                         [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
        return t;
    }();
    return table;
}

QString alza(const QHash<QChar, QChar> &mappa, QChar segno, const QString &text) {
    const QString s = QRegularExpression::escape(QString(segno));
    static constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    const QRegularExpression re(s + QStringLiteral("\\{([^{}]*)\\}|") + s + QStringLiteral("(\\w)"), unicode);
    QString marked = text;
    marked.replace(re, QStringLiteral("\u0001\\1\\2\u0002"));
    QString out;
    bool alto = false;
    for (const QChar c : marked) {
        if (c == u'\u0001') {
            alto = true;
        } else if (c == u'\u0002') {
            alto = false;
        } else {
            out += alto ? mappa.value(c, c) : c;
        }
    }
    return out;
}

} // namespace

QString tex(const QString &sorgente) {
    static const QHash<QChar, QChar> su{
        {u'0', u'⁰'}, {u'1', u'¹'}, {u'2', u'²'}, {u'3', u'³'}, {u'4', u'⁴'}, {u'5', u'⁵'}, {u'6', u'⁶'},
        {u'7', u'⁷'}, {u'8', u'⁸'}, {u'9', u'⁹'}, {u'n', u'ⁿ'}, {u'-', u'⁻'}, {u'+', u'⁺'},
    };
    static const QHash<QChar, QChar> giu{
        {u'0', u'₀'}, {u'1', u'₁'}, {u'2', u'₂'}, {u'3', u'₃'}, {u'4', u'₄'},
        {u'5', u'₅'}, {u'6', u'₆'}, {u'7', u'₇'}, {u'8', u'₈'}, {u'9', u'₉'},
    };
    static const QRegularExpression frazione(QStringLiteral("\\\\frac\\{([^{}]*)\\}\\{([^{}]*)\\}"));
    static const QRegularExpression comando(QStringLiteral("\\\\(\\w+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString s = sorgente;
    for (const auto &[da, a] : sostituzioni())
        s.replace(da, a);
    s.replace(frazione, QStringLiteral("(\\1)/(\\2)"));
    s = alza(su, u'^', s);
    s = alza(giu, u'_', s);
    s.replace(comando, QStringLiteral("\\1"));
    s.remove(u'{');
    s.remove(u'}');
    return s;
}
