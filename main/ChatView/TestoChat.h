#pragma once
// What the chat window makes of the server's text and pictures: links in message text, pictures from
// data URLs, day labels. Server text is never markup: it is escaped before link tags are added.
#include "Kit/Collegamenti.h"

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QString>

namespace TestoChat {

// Links in message text (shared with the screen-helper panel).
using Collegamenti::apribile;
using Collegamenti::linked;
// The picture of a data URL ("<header>,<base64>"), or a null image when there is no comma, the data is
// not valid Base64 or the bytes are not an image.
QImage dataImage(const QString &url);

// The day separator's label for the local date of `at` (ms since 1970), seen on `today`: "Today",
// "Yesterday" in the interface language, else weekday, day and month in the locale's own order.
QString dayLabel(qint64 at, QDate today, const QLocale &locale = QLocale::system());

} // namespace TestoChat
