#pragma once
// The study workspace's fixed colours, the same in light and dark appearance. The main window also
// tints itself and its tab switch with them.
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Verde : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor verde READ verde CONSTANT)
    Q_PROPERTY(QColor arancio READ arancio CONSTANT)

public:
    static Verde *create(QQmlEngine *, QJSEngine *);

    static QColor verde() { return QColor(0x4A, 0x3F, 0xB5); }
    static QColor arancio() { return QColor(0xD9, 0x62, 0x0F); }

private:
    Verde() = default;
};
