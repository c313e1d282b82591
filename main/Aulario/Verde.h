#pragma once
// The study workspace's fixed colours, the same in light and dark appearance, and the type badge of a
// notebook row (its colour and symbol by kind). The main window also tints itself and its tab switch
// with them.
#include "Kit/Ink.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Verde : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor verde READ verde CONSTANT)
    Q_PROPERTY(QColor scuro READ scuro CONSTANT)
    Q_PROPERTY(QColor arancio READ arancio CONSTANT)
    Q_PROPERTY(QColor codice READ codice CONSTANT)
    Q_PROPERTY(QColor appunti READ appunti CONSTANT)
    Q_PROPERTY(QColor debole READ debole CONSTANT)
    // The top of the New button's gradient, which ends in `verde`.
    Q_PROPERTY(QColor viola READ viola CONSTANT)

public:
    static Verde *create(QQmlEngine *, QJSEngine *);

    static QColor verde() { return Ink::hex(0x4A3FB5); }
    static QColor scuro() { return Ink::hex(0x3B3294); }
    static QColor arancio() { return Ink::orange(); } // the kit's alpha orange, 0xD9620F
    static QColor codice() { return Ink::hex(0x1F6FE0); }
    static QColor appunti() { return Ink::hex(0xC9580C); }
    static QColor debole() { return Ink::hex(0xE8590C); }
    static QColor viola() { return Ink::hex(0x6A5FD0); }

    // `scuro` as text: on a dark appearance the accent's light variant, where `scuro` itself would sink
    // into the ground.
    Q_INVOKABLE static QColor leggibile(bool aspettoScuro) { return Ink::dyn(0x3B3294, 0xB4ABFF, aspettoScuro); }

    // The badge of a row of kind `tipo` (a file kind or a sidebar row kind): its colour (white on a
    // highlighted first row; `altro`, the palette's secondary ink, for any other kind), its fill and its
    // symbol ("doc.text" for a kind it does not know).
    Q_INVOKABLE static QColor coloreBadge(const QString &tipo, bool primo, const QColor &altro);
    Q_INVOKABLE static QColor fondoBadge(const QString &tipo, bool primo, const QColor &altro);
    Q_INVOKABLE static QString simboloBadge(const QString &tipo);

private:
    Verde() = default;
};
