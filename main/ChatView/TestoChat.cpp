/*
 * Decodes pictures from data URLs and words the day separators of the chat. ThreadModel uses the
 * image only to test whether a picture decodes, and keeps each label by date, in capitals, until
 * the day or the language changes.
 */
#include "ChatView/TestoChat.h"

#include "Core/L.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace TestoChat {

QImage dataImage(const QString &url) {
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0) return {};
    const auto decoded = QByteArray::fromBase64Encoding(url.mid(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Strict decoding makes one bad character reject the whole picture instead of passing on
    // damaged bytes.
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
    // The skeleton names the wanted fields, not their order: US English puts the month before the
    // day, Italian after it.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"EEEEdMMMM"), status);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    if (U_FAILURE(status)) return locale.toString(d, QStringLiteral("dddd d MMMM"));
    const UDate when = double(QDateTime(d, QTime(12, 0)).toMSecsSinceEpoch());
    icu::UnicodeString result;
    format.format(when, result);
    // The buffer need not end in a null, so the length is passed along.
    return QString(reinterpret_cast<const QChar *>(result.getBuffer()), result.length());
}

} // namespace TestoChat
