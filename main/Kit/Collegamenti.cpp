#include "Kit/Collegamenti.h"

#include <QTextBoundaryFinder>
#include <QUrl>

#include <optional>

namespace Collegamenti {

namespace {

// Hosts without a scheme count as links only under these endings, so that "notes.md" or "e.g." stay text.
constexpr std::u16string_view kHostEndings[] = {u"com", u"org", u"net", u"it",   u"io", u"eu", u"edu",
                                                u"gov", u"dev", u"app", u"info", u"me", u"ai", u"co",
                                                u"uk",  u"de",  u"fr",  u"es",   u"ch"};

// A run of this many characters without a space gets a break opportunity after every few characters:
// the text layout looks for a break from the start of the run on every line, so a long run would cost
// the square of its length. Shorter runs (every normal word, most links) wrap as they always did.
constexpr qsizetype kLongRun = 100;
constexpr int kCharactersPerBreak = 4;
constexpr QChar kZeroWidthSpace(0x200B);

bool isWord(char32_t c) { return c == u'_' || QChar::isLetterOrNumber(c); }
bool isHost(char32_t c) { return c == u'-' || isWord(c); }
bool isLocalPart(char32_t c) { return c == u'.' || c == u'+' || isHost(c); }
bool isSpace(char32_t c) { return c == 0x180E || QChar::isSpace(c); }
bool isUrl(char32_t c) { return c != u'<' && c != u'>' && c != u'"' && !isSpace(c); }

enum class Kind { Mail, Url, Www, Host };

struct Found {
    qsizetype start = 0;
    qsizetype end = 0;
    Kind kind = Kind::Url;
};

// Finds links from left to right, in one pass: at each character an e-mail address, a scheme URL, a
// "www." host and a bare host are tried in this order, and the first that starts there is taken whole,
// its longest form. What is learnt about a run that holds no address or host is kept, so no character
// is read more than a few times whatever the text (a dotted run of any length costs its length).
class Scanner {
public:
    explicit Scanner(QStringView text) : t(text), n(text.size()) {}

    std::optional<Found> next(qsizetype from) {
        for (qsizetype s = from; s < n; s = after(s)) {
            if (auto f = mail(s)) return f;
            if (auto f = url(s)) return f;
            if (auto f = www(s)) return f;
            if (auto f = host(s)) return f;
        }
        return std::nullopt;
    }

private:
    // The text by code points: a letter outside the basic plane is one character.
    char32_t at(qsizetype i) const {
        if (t[i].isHighSurrogate() && i + 1 < n && t[i + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(t[i], t[i + 1]);
        return t[i].unicode();
    }
    qsizetype after(qsizetype i) const {
        return t[i].isHighSurrogate() && i + 1 < n && t[i + 1].isLowSurrogate() ? i + 2 : i + 1;
    }
    bool wordBefore(qsizetype i) const {
        if (i == 0) return false;
        if (i >= 2 && t[i - 1].isLowSurrogate() && t[i - 2].isHighSurrogate())
            return isWord(QChar::surrogateToUcs4(t[i - 2], t[i - 1]));
        return isWord(t[i - 1].unicode());
    }
    // The end of the run of characters of a class from `i`.
    template <typename Class> qsizetype runEnd(qsizetype i, Class in) const {
        while (i < n && in(at(i)))
            i = after(i);
        return i;
    }
    // Whether `lower` (ASCII, lower case) stands at `i` in any case.
    bool startsWith(qsizetype i, std::u16string_view lower) const {
        if (n - i < qsizetype(lower.size())) return false;
        for (char16_t c : lower)
            if (QChar::toCaseFolded(t[i++].unicode()) != c) return false;
        return true;
    }
    bool isEnding(qsizetype from, qsizetype to) const {
        for (std::u16string_view ending : kHostEndings)
            if (to - from == qsizetype(ending.size()) && startsWith(from, ending)) return true;
        return false;
    }
    // The labels (runs of word characters and "-") joined by single dots from `i`: the end of the
    // last, and how many there are.
    std::pair<qsizetype, int> labels(qsizetype i) const {
        qsizetype end = runEnd(i, isHost);
        if (end == i) return {i, 0};
        int count = 1;
        while (end + 1 < n && t[end] == u'.' && isHost(at(end + 1))) {
            end = runEnd(end + 1, isHost);
            ++count;
        }
        return {end, count};
    }

    // name@domain.tld: the local part is the whole run before the "@", the domain at least two labels.
    std::optional<Found> mail(qsizetype s) {
        if (s < m_noMailBefore || !isLocalPart(at(s))) return std::nullopt;
        const qsizetype sign = runEnd(s, isLocalPart);
        if (sign < n && t[sign] == u'@') {
            const auto [end, count] = labels(sign + 1);
            if (count >= 2) return Found{s, end, Kind::Mail};
        }
        // Every later start in this run reaches the same "@", or none.
        m_noMailBefore = sign;
        return std::nullopt;
    }

    // http:// or https:// and everything up to a space, "<", ">" or '"'.
    std::optional<Found> url(qsizetype s) const {
        if (!startsWith(s, u"http")) return std::nullopt;
        qsizetype i = s + 4;
        if (i < n && QChar::toCaseFolded(t[i].unicode()) == u's') ++i;
        if (!startsWith(i, u"://") || i + 3 >= n || !isUrl(at(i + 3))) return std::nullopt;
        return Found{s, runEnd(i + 3, isUrl), Kind::Url};
    }

    // "www." at the start of a word, two labels at least, and everything after them up to a space.
    std::optional<Found> www(qsizetype s) const {
        if (wordBefore(s) || !startsWith(s, u"www.")) return std::nullopt;
        const qsizetype label = runEnd(s + 4, isHost);
        if (label == s + 4 || label + 1 >= n || t[label] != u'.' || !isHost(at(label + 1)))
            return std::nullopt;
        return Found{s, runEnd(s, isUrl), Kind::Www};
    }

    // Labels from the start of a word up to the last one that is a known ending, and a path after it.
    std::optional<Found> host(qsizetype s) {
        if (s < m_noHostBefore || !isHost(at(s)) || isWord(at(s)) == wordBefore(s)) return std::nullopt;
        qsizetype end = runEnd(s, isHost);
        qsizetype lastEnding = -1;
        while (end + 1 < n && t[end] == u'.' && isHost(at(end + 1))) {
            const qsizetype label = end + 1;
            const qsizetype word = runEnd(label, isWord);
            if (isEnding(label, word)) lastEnding = word;
            end = runEnd(label, isHost);
        }
        if (lastEnding < 0) {
            // A later start in these labels sees only some of them: no ending either.
            m_noHostBefore = end;
            return std::nullopt;
        }
        const qsizetype stop =
            lastEnding < n && t[lastEnding] == u'/' ? runEnd(lastEnding, isUrl) : lastEnding;
        return Found{s, stop, Kind::Host};
    }

    QStringView t;
    qsizetype n;
    qsizetype m_noMailBefore = 0;
    qsizetype m_noHostBefore = 0;
};

// Closing punctuation at the end of a match ends the sentence, not the link.
qsizetype trimmedLength(QStringView match) {
    qsizetype n = match.size();
    while (n > 0 && QStringView(u".,;:!?)]}'\"").contains(match[n - 1]))
        --n;
    return n;
}

// Where a zero-width space goes: inside every run without a space longer than kLongRun, after every
// kCharactersPerBreak characters as the reader sees them (a letter and its accents, an emoji sequence),
// so no break falls inside one.
QList<qsizetype> breaks(QStringView text) {
    QList<qsizetype> out;
    std::optional<QTextBoundaryFinder> graphemes;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (end - start > kLongRun) {
            if (!graphemes) graphemes.emplace(QTextBoundaryFinder::Grapheme, text.data(), text.size());
            graphemes->setPosition(start);
            for (int count = 1;; ++count) {
                const qsizetype at = graphemes->toNextBoundary();
                if (at < 0 || at >= end) break;
                if (count % kCharactersPerBreak == 0) out.append(at);
            }
        }
        start = end + 1;
    }
    return out;
}

// Escaped text, with a zero-width space before each break position in [from, to).
class Scrittore {
public:
    Scrittore(QStringView text, QList<qsizetype> breaks) : m_text(text), m_breaks(std::move(breaks)) {}
    void text(qsizetype from, qsizetype to) {
        while (m_next < m_breaks.size() && m_breaks.at(m_next) < to) {
            const qsizetype at = std::max(from, m_breaks.at(m_next++));
            out += m_text.sliced(from, at - from).toString().toHtmlEscaped();
            out += kZeroWidthSpace;
            from = at;
        }
        out += m_text.sliced(from, to - from).toString().toHtmlEscaped();
    }
    QString out;

private:
    QStringView m_text;
    QList<qsizetype> m_breaks;
    qsizetype m_next = 0;
};

} // namespace

QString linked(const QString &whole) {
    qsizetype shown = whole.size();
    if (shown > mostShown) shown = whole.at(mostShown - 1).isHighSurrogate() ? mostShown - 1 : mostShown;
    const QStringView text = QStringView(whole).left(shown);
    Scrittore scrittore(text, breaks(text));
    QString &out = scrittore.out;
    qsizetype done = 0;
    Scanner scanner(text);
    for (auto found = scanner.next(0); found; found = scanner.next(found->end)) {
        const qsizetype start = found->start;
        const qsizetype length = trimmedLength(text.sliced(start, found->end - start));
        if (length == 0) continue;
        const QString visible = text.sliced(start, length).toString();
        QString target = visible;
        if (found->kind == Kind::Mail)
            target = QStringLiteral("mailto:") + visible;
        else if (found->kind != Kind::Url)
            target = QStringLiteral("http://") + visible;
        scrittore.text(done, start);
        out += QStringLiteral("<a href=\"%1\">").arg(target.toHtmlEscaped());
        scrittore.text(start, start + length);
        out += QStringLiteral("</a>");
        done = start + length;
    }
    scrittore.text(done, text.size());
    if (shown < whole.size()) out += u'…';
    out.replace(u'\n', QStringLiteral("<br>"));
    return out;
}

bool apribile(const QString &url) {
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

} // namespace Collegamenti
