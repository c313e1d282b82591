#pragma once
// What the chat window makes of the server's text and pictures: links in message text, pictures from
// data URLs, day labels. Server text is never markup: it is escaped before link tags are added.
#include <QDate>
#include <QImage>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Testo {

// The text as rich text: every character escaped, every detected link wrapped in an underlined anchor.
// Detected: scheme URLs (http, https), "www." hosts and bare host names (given "http://"), e-mail
// addresses (given "mailto:"). Trailing punctuation stays outside the link.
QString linked(const QString &text);
// Whether a link may be opened: only http, https and mailto.
bool apribile(const QString &url);
// The picture of a data URL ("<header>,<base64>"), or a null image when there is no comma, the data is
// not valid Base64 or the bytes are not an image.
QImage dataImage(const QString &url);

// The day separator's label for the local date of `at` (ms since 1970), seen on `today`: "Today",
// "Yesterday" in the interface language, else weekday, day and month in the locale's own order.
QString dayLabel(qint64 at, QDate today, const QLocale &locale = QLocale::system());

} // namespace Testo

// For views: which clicked links may open.
class Collegamenti : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static bool apribile(const QString &url) { return Testo::apribile(url); }
};
