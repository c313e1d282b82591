#pragma once
// The study workspace's fixed colours, the same in light and dark appearance. The main window also
// tints itself and its tab switch with them.
#include "Kit/Ink.h"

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
    static QColor arancio() { return Ink::orange(); } // the kit's alpha orange

private:
    Verde() = default;
};
