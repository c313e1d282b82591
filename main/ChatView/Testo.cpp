/*
 * Turns message text into rich text with links, decides which link schemes may open, decodes
 * pictures from data URLs and words day separators. Linking runs one pattern over the raw text,
 * trims each match, and escapes the pieces as it copies them out. Day labels come from ICU, with a
 * fixed Qt pattern as the fallback when ICU reports an error.
 */
#include "ChatView/Testo.h"

#include "Chat/L.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace Testo {

namespace {

// Hosts without a scheme count as links only under these endings, so that "notes.md" or "e.g." stay text.
constexpr char kHostEndings[] = "com|org|net|it|io|eu|edu|gov|dev|app|info|me|ai|co|uk|de|fr|es|ch";

const QRegularExpression &linkPattern() {
    static const QRegularExpression re(
        QStringLiteral(R"((?<mail>[\w.+-]+@[\w-]+(?:\.[\w-]+)+))"
                       R"(|(?<url>https?://[^\s<>"]+))"
                       R"(|(?<www>\bwww\.[\w-]+(?:\.[\w-]+)+[^\s<>"]*))"
                       R"(|(?<host>\b[\w-]+(?:\.[\w-]+)*\.(?:%1)\b(?:/[^\s<>"]*)?))")
            .arg(QLatin1String(kHostEndings)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Closing punctuation at the end of a match ends the sentence, not the link.
qsizetype trimmedLength(QStringView match) {
    qsizetype n = match.size();
    // "example.com/a)." loses its last two characters, 15 down to 13; a match of punctuation alone
    // would give 0, which linked() skips.
    while (n > 0 && QStringView(u".,;:!?)]}'\"").contains(match[n - 1]))
        --n;
    return n;
}

} // namespace

QString linked(const QString &text) {
    QString out;
    qsizetype done = 0;
    auto it = linkPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedStart();
        const qsizetype length = trimmedLength(m.capturedView());
        if (length == 0) continue;
        const QString visible = text.mid(start, length);
        QString target = visible;
        if (!m.captured(u"mail").isEmpty())
            target = QStringLiteral("mailto:") + visible;
        else if (m.captured(u"url").isEmpty())
            target = QStringLiteral("http://") + visible;
        out += text.mid(done, start - done).toHtmlEscaped();
        out += QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), visible.toHtmlEscaped());
        // Marks the end of the source already copied. Trimmed punctuation lies beyond it and so
        // goes out as plain text with the next piece.
        done = start + length;
    }
    out += text.mid(done).toHtmlEscaped();
    // This must follow the escaping, or the tags would show as text. No alternative of the pattern
    // matches white space, so a line break cannot land inside an href.
    out.replace(u'\n', QStringLiteral("<br>"));
    return out;
}

bool apribile(const QString &url) {
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

QImage dataImage(const QString &url) {
    // The header before the first comma is not examined, so the image format is found from the
    // bytes.
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0) return {};
    const auto decoded = QByteArray::fromBase64Encoding(url.mid(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return {};
    return QImage::fromData(*decoded);
}

QString dayLabel(qint64 at, QDate today, const QLocale &locale) {
    const QDate d = QDateTime::fromMSecsSinceEpoch(at).date();
    if (d == today) return L::today();
    if (d == today.addDays(-1)) return L::yesterday();
    // The locale's own pattern for "weekday, day, month" (its order and punctuation).
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status)) return locale.toString(d, QStringLiteral("dddd d MMMM"));
    // ICU calls do nothing once status holds a failure, so the single check after the formatter
    // covers this call too.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"EEEEdMMMM"), status);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    if (U_FAILURE(status)) return locale.toString(d, QStringLiteral("dddd d MMMM"));
    // Noon stays clear of midnight, which some time zones skip when their clocks change.
    const UDate when = double(QDateTime(d, QTime(12, 0)).toMSecsSinceEpoch());
    icu::UnicodeString result;
    format.format(when, result);
    return QString(reinterpret_cast<const QChar *>(result.getBuffer()), result.length());
}

} // namespace Testo
