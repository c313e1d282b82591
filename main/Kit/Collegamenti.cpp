#include "Kit/Collegamenti.h"

#include <QRegularExpression>
#include <QUrl>

namespace Collegamenti {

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
        done = start + length;
    }
    out += text.mid(done).toHtmlEscaped();
    out.replace(u'\n', QStringLiteral("<br>"));
    return out;
}

bool apribile(const QString &url) {
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

} // namespace Collegamenti
