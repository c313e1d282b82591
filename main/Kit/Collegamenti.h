#pragma once
// Links in server text, shared by every view that shows messages (the chat window, the screen-helper
// panel): the text escaped with its links as anchors, and which clicked links may open.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Collegamenti {

// The text as rich text: every character escaped, every detected link wrapped in an underlined anchor.
// Detected: scheme URLs (http, https), "www." hosts and bare host names (given "http://"), e-mail
// addresses (given "mailto:"). Trailing punctuation stays outside the link.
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
