/*
 * Reads sketch markup into a tree of elements and turns attribute text into numbers, point lists,
 * outlines and transforms. The tree grows from a stream of XML events, with a stack of open
 * elements that gives each new one its parent. Attribute text is cut into pieces or tokens, and
 * numero alone decides which of them are numbers, so the readers agree on what they accept. Path
 * data runs through a small state machine that passes elliptical arcs to arco.
 */
#include "Schizzo/SVGLettore.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The grammar of a number: [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?
bool hasNumberForm(QStringView s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(s[i]))
        ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && isDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
        qsizetype exp = 0;
        while (i < n && isDigit(s[i]))
            ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == n;
}

// Hands each non-empty piece of `text` between separators to `f`, in order, until `f` returns false.
template <class F> void perPezzo(QStringView text, QStringView separators, F &&f) {
    qsizetype begin = 0;
    // The position one past the end counts as a separator, which delivers the last piece without a
    // second copy of the test. "1,,2" gives "1" and "2".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !separators.contains(text[i])) continue;
        if (i > begin && !f(text.mid(begin, i - begin))) return;
        begin = i + 1;
    }
}

std::vector<QStringView> pieces(QStringView text, QStringView separators) {
    std::vector<QStringView> out;
    perPezzo(text, separators, [&](QStringView piece) {
        out.push_back(piece);
        return true;
    });
    return out;
}

} // namespace

std::optional<double> numero(QStringView text) {
    // strtod alone would also take "inf", "nan", hexadecimal and leading blanks, or stop quietly
    // at trailing text. The form check rules these out and leaves only ASCII, so toLatin1 loses
    // nothing.
    if (!hasNumberForm(text)) return std::nullopt;
    // strtod in the C locale: the process locale may write decimals with a comma.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray ascii = text.toLatin1();
    const double value = strtod_l(ascii.constData(), nullptr, c);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<double> numeri(QStringView text) {
    std::vector<double> out;
    for (QStringView piece : pieces(text, u" ,"))
        if (const std::optional<double> v = numero(piece)) out.push_back(*v);
    return out;
}

std::optional<QString> Nodo::a(const QString &name) const {
    const auto it = attr.constFind(name);
    if (it == attr.constEnd()) return std::nullopt;
    return *it;
}

double Nodo::n(const QString &name, double fallback) const {
    const auto it = attr.constFind(name);
    if (it == attr.constEnd()) return fallback;
    QStringView v = *it;
    while (!v.isEmpty() && (v.front() == u' ' || v.front() == u'\t'))
        v = v.mid(1);
    while (!v.isEmpty() && (v.back() == u' ' || v.back() == u'\t'))
        v.chop(1);
    QString text = v.toString();
    text.remove(QStringLiteral("px"));
    return numero(text).value_or(fallback);
}

QStringList Nodo::classi() const {
    QStringList out;
    const QString text = attr.value(QStringLiteral("class"));
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace()) continue;
        if (i > begin) out.append(text.mid(begin, i - begin));
        begin = i + 1;
    }
    return out;
}

std::shared_ptr<const Nodo> SVGLettore::leggi(const QString &markup) {
    // A stray "&" (not one of the five entities or a character reference) stands for itself.
    static const QRegularExpression stray(QStringLiteral("&(?!(amp|lt|gt|quot|apos|#\\d+|#x[0-9a-fA-F]+);)"),
                                          unicode);
    if (markup.size() > maxLunghezza) return nullptr;
    QString text = markup;
    text.replace(stray, QStringLiteral("&amp;"));

    // XML allows one root element, so the wrapper lets the markup hold several top-level elements,
    // bare text or nothing at all.
    QXmlStreamReader reader(QStringLiteral("<svg>") + text + QStringLiteral("</svg>"));
    // With namespaces on, a prefix without a declaration, as in xlink:href, would be an error.
    reader.setNamespaceProcessing(false);
    std::vector<std::shared_ptr<Nodo>> pila;
    std::shared_ptr<Nodo> radice;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The stack holds the ancestors of the new element: the wrapper arrives at size 0, and
            // an element that would be number 257 in the chain ends the read.
            if (pila.size() >= std::size_t(profondita)) return nullptr;
            const QString qualified = reader.qualifiedName().toString();
            const QStringList parts = qualified.split(u':', Qt::SkipEmptyParts);
            QHash<QString, QString> attr;
            for (const QXmlStreamAttribute &a : reader.attributes())
                attr.insert(a.qualifiedName().toString(), a.value().toString());
            auto nodo =
                std::make_shared<Nodo>(parts.isEmpty() ? qualified : parts.constLast(), std::move(attr));
            if (!pila.empty()) pila.back()->figli.push_back(nodo);
            pila.push_back(std::move(nodo));
            break;
        }
        case QXmlStreamReader::EndElement:
            // Each closing element overwrites radice, and the wrapper closes last, so a complete
            // read ends with the root here. The reader reports an end only for an element it has
            // started, so the stack is not empty.
            radice = std::move(pila.back());
            pila.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // CDATA sections are not part of the tree; white space is.
            if (!reader.isCDATA() && !pila.empty()) pila.back()->testo += reader.text();
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // A document type declaration cannot stand inside the wrapper; nothing declares entities.
            return nullptr;
        default:
            break;
        }
    }
    // radice may already hold an inner element when an error stops the reader, so the error has to
    // be checked as well.
    if (reader.hasError() || !radice) return nullptr;
    return radice;
}

std::vector<QPointF> punti(const Nodo &nodo, std::size_t massimo) {
    const QString text = nodo.a(QStringLiteral("points")).value_or(nodo.attr.value(QStringLiteral("punti")));
    std::vector<double> values;
    perPezzo(text, u" ,\n", [&](QStringView piece) {
        if (const std::optional<double> v = numero(piece)) values.push_back(*v);
        // Stops once enough pairs are complete: with `massimo` 2, the fourth number is the last
        // one read.
        return values.size() / 2 < massimo;
    });
    std::vector<QPointF> out;
    if (values.size() < 2) return out;
    out.reserve(values.size() / 2);
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        out.emplace_back(values[i], values[i + 1]);
    return out;
}

// Finds the ellipse's centre in a frame turned by -rotazione with the chord's midpoint as origin,
// turns it back, then steps along the sweep. The path must already stand at p1, which is not added
// here.
void arco(Path &path, QPointF p1, QPointF p2, double rx, double ry, double rotazione, bool grande,
          bool senso) {
    if (p1 == p2) return;
    if (!(rx > 0) || !(ry > 0)) {
        path.lineTo(p2);
        return;
    }
    const double phi = rotazione * M_PI / 180;
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    const double hx = (x1 - x2) / 2, hy = (y1 - y2) / 2;
    const double x1p = cs * hx + sn * hy;
    const double y1p = -sn * hx + cs * hy;
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Above 1, the ellipse is too small to reach both ends, so both radii grow until it just does.
    // For a chord of 10 with radii of 1, lambda is 25 and the radii become 5.
    if (lambda > 1) {
        const double grow = std::sqrt(lambda);
        rx = rx * grow;
        ry = ry * grow;
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    const double den = rx2 * (y1p * y1p) + ry2 * (x1p * x1p);
    double coef = 0;
    // After the radii grow the numerator is zero in theory, and rounding can push it just below;
    // max keeps the root real.
    if (den > 0) coef = std::sqrt(std::max(0.0, rx2 * ry2 - rx2 * (y1p * y1p) - ry2 * (x1p * x1p)) / den);
    // Two centres fit, and the flags pick one. From (10, 0) to (0, 10) with radii 10, grande false
    // and senso true, coef stays 1 and the centre is (0, 0); with grande true it becomes -1 and
    // the centre is (10, 10).
    if (grande == senso) coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cs * cxp - sn * cyp + (x1 + x2) / 2;
    const double cy = sn * cxp + cs * cyp + (y1 + y2) / 2;
    const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    const double theta1 = std::atan2(uy, ux);
    double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    // atan2 gives the shorter way round; a full turn is added or taken off where that runs against
    // senso. In the example above, the small arc keeps its 90 degrees and the large one goes from
    // -90 to 270.
    if (!senso && delta > 0) delta -= 2 * M_PI;
    if (senso && delta < 0) delta += 2 * M_PI;
    // One straight segment per 11.25 degrees of sweep, never fewer than four.
    const double slices = std::abs(delta) / (M_PI / 16);
    const int n = slices >= 4 && slices <= 64 ? int(slices) : 4; // NaN (from infinite points) gives 4
    for (int i = 1; i <= n; ++i) {
        const double theta = theta1 + delta * i / n;
        const double ct = std::cos(theta), st = std::sin(theta);
        path.lineTo({cx + cs * rx * ct - sn * ry * st, cy + sn * rx * ct + cs * ry * st});
    }
}

namespace {

struct Token {
    QChar command; // null for a number token
    std::optional<double> value;
};

std::vector<Token> tokens(const QString &d) {
    static const QRegularExpression token(
        QStringLiteral("[MmLlHhVvCcSsQqTtAaZz]|-?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"), unicode);
    std::vector<Token> out;
    // Text the pattern does not match is passed over, so separators need no handling: "10-5" gives
    // 10 and -5, and "1.5.5" gives 1.5 and .5.
    for (auto it = token.globalMatch(QStringView(d)); it.hasNext();) {
        const QStringView text = it.next().capturedView();
        if (text.size() == 1 && !text[0].isDigit())
            out.push_back({text[0], std::nullopt});
        else
            out.push_back({QChar(), numero(text)}); // a number token that does not read has no value
    }
    return out;
}

} // namespace

// Keeps one command in force until another letter arrives, so "L 1 2 3 4" draws two lines. cur is
// the pen and start the opening of the current subpath. Each pass of the loop takes at least one
// token, which is what makes it end.
Path pathSVG(const QString &d) {
    const std::vector<Token> toks = tokens(d);
    Path path;
    std::size_t i = 0;
    QChar cmd = u'M';
    QPointF cur(0, 0), start(0, 0);
    std::optional<QPointF> lastCubic, lastQuad;

    // Reads `count` numbers into `out`. On a missing token or one that is not a number, the command
    // draws nothing and that token is consumed too.
    const auto read = [&](double *out, int count) {
        for (int k = 0; k < count; ++k) {
            if (i >= toks.size()) return false;
            const Token &t = toks[i++];
            if (!t.command.isNull() || !t.value) return false;
            out[k] = *t.value;
        }
        return true;
    };

    while (i < toks.size()) {
        if (!toks[i].command.isNull()) {
            cmd = toks[i++].command;
        } else if (cmd == u'Z' || cmd == u'z') {
            // The Z case reads nothing, so without this step a number after Z would hold the loop
            // here for ever.
            ++i; // Z takes no numbers
            continue;
        }
        const bool rel = cmd.isLower();
        const QPointF base = rel ? cur : QPointF(0, 0);
        double v[7];
        // A segment leaves for the next one only its own family's control point.
        std::optional<QPointF> cubic, quad;
        switch (cmd.toUpper().unicode()) {
        case u'M':
            if (!read(v, 2)) continue;
            cur = start = base + QPointF(v[0], v[1]);
            path.moveTo(cur);
            // Further pairs after a move are lines: "m 1 1 2 0" moves to (1, 1) and draws to (3,
            // 1).
            cmd = rel ? u'l' : u'L';
            break;
        case u'L':
            if (!read(v, 2)) continue;
            cur = base + QPointF(v[0], v[1]);
            path.lineTo(cur);
            break;
        case u'H':
            if (!read(v, 1)) continue;
            cur = QPointF(base.x() + v[0], cur.y());
            path.lineTo(cur);
            break;
        case u'V':
            if (!read(v, 1)) continue;
            cur = QPointF(cur.x(), base.y() + v[0]);
            path.lineTo(cur);
            break;
        case u'C':
        case u'S': {
            const bool smooth = cmd.toUpper() == u'S';
            if (!read(v, smooth ? 4 : 6)) continue;
            const double *rest = smooth ? v : v + 2;
            // A smooth curve starts with the last control point mirrored through cur: with cur
            // (10, 0) and lastCubic (8, 3) it is (12, -3). With none remembered, it is cur itself.
            const QPointF c1 = !smooth ? base + QPointF(v[0], v[1]) : lastCubic ? 2 * cur - *lastCubic : cur;
            cubic = base + QPointF(rest[0], rest[1]);
            cur = base + QPointF(rest[2], rest[3]);
            path.cubicTo(c1, *cubic, cur);
            break;
        }
        case u'Q':
        case u'T': {
            const bool smooth = cmd.toUpper() == u'T';
            if (!read(v, smooth ? 2 : 4)) continue;
            // The mirrored point is stored too, so a run of T commands goes on reflecting from one
            // to the next.
            quad = !smooth ? base + QPointF(v[0], v[1]) : lastQuad ? 2 * cur - *lastQuad : cur;
            cur = base + (smooth ? QPointF(v[0], v[1]) : QPointF(v[2], v[3]));
            path.quadTo(*quad, cur);
            break;
        }
        case u'A': {
            if (!read(v, 7)) continue;
            const QPointF end = base + QPointF(v[5], v[6]);
            arco(path, cur, end, std::abs(v[0]), std::abs(v[1]), v[2], v[3] != 0, v[4] != 0);
            // Takes the written end rather than arco's last computed point, so rounding does not
            // carry into later relative commands.
            cur = end;
            break;
        }
        case u'Z':
            path.close();
            cur = start;
            break;
        default:
            continue;
        }
        lastCubic = cubic;
        lastQuad = quad;
    }
    return path;
}

Affine trasformazione(const std::optional<QString> &text) {
    if (!text) return {};
    static const QRegularExpression item(QStringLiteral("(\\w+)\\s*\\(([^)]*)\\)"), unicode);
    Affine r;
    for (auto it = item.globalMatch(QStringView(*text)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QStringView name = match.capturedView(1);
        const std::vector<double> v = numeri(match.capturedView(2));
        Affine m;
        if (name == u"translate") {
            m = Affine::translation(v.empty() ? 0 : v[0], v.size() > 1 ? v[1] : 0);
        } else if (name == u"scale") {
            const double sx = v.empty() ? 1 : v[0];
            m = Affine::scale(sx, v.size() > 1 ? v[1] : sx);
        } else if (name == u"rotate") {
            const double angle = (v.empty() ? 0 : v[0]) * M_PI / 180;
            if (v.size() == 3)
                m = Affine::translation(-v[1], -v[2])
                        .then(Affine::rotation(angle).then(Affine::translation(v[1], v[2])));
            else
                m = Affine::rotation(angle);
        } else if (name == u"matrix" && v.size() == 6) {
            m = {v[0], v[1], v[2], v[3], v[4], v[5]};
        }
        // The later item is applied first, so the list works from right to left: "translate(10,0)
        // scale(2)" takes x = 1 to 2 and then to 12.
        r = m.then(r);
    }
    return r;
}
