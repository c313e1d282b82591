#pragma once
// Links in server text, shared by every view that shows messages (the chat window, the screen-helper
// panel): the text escaped with its links as anchors, and which clicked links may open.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Collegamenti {

// How much of one text a view lays out: laying out costs time in its length, and a server may send
// megabytes. A longer text is shown cut, followed by "…".
inline constexpr qsizetype mostShown = 10000;

// The text as rich text: every character escaped, every detected link wrapped in an underlined anchor.
// Detected: scheme URLs (http, https), "www." hosts and bare host names (given "http://"), e-mail
// addresses (given "mailto:"). Trailing punctuation stays outside the link. Time and size are linear in
// the text's length: at most `mostShown` characters of it, and long runs without a space get zero-width
// break opportunities so that wrapping them stays linear too.
QString linked(const QString &text);
// Whether a link may be opened: only http, https and mailto.
bool apribile(const QString &url);

} // namespace Collegamenti

// For views: which clicked links may open.
class CollegamentiVista : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Collegamenti)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static bool apribile(const QString &url) { return Collegamenti::apribile(url); }
};
