#pragma once
// The capsule button style of the study workspace (Pillola.qml), as a table the view reads: three flags
// choose the primary (`primo`), destructive (`rosso`) and large (`grande`) variants; `primo` wins over
// `rosso`. Off, the button takes the kit's one disabled look (Spento).
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Pillole : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Pillole *create(QQmlEngine *, QJSEngine *);

    // The label's text and symbols: white on the primary fill, red for a destructive button, else
    // `inchiostro` (Ink.ink, which follows the appearance).
    Q_INVOKABLE static QColor testo(bool primo, bool rosso, const QColor &inchiostro);
    // The primary fill, else `vetro` (Ink.vetro(0.72, …)).
    Q_INVOKABLE static QColor fondo(bool primo, const QColor &vetro);
    // The 1-point line inside the capsule's edge: `edge` (Ink.edge), none on the primary fill.
    Q_INVOKABLE static QColor bordo(bool primo, const QColor &edge);
    // The label's font size in points, and the padding left and right and above and below.
    Q_INVOKABLE static double corpo(bool grande) { return grande ? 14 : 13; }
    Q_INVOKABLE static double orizzontale(bool grande) { return grande ? 18 : 13; }
    Q_INVOKABLE static double verticale(bool grande) { return grande ? 10 : 5; }
    // The whole button, label, fill and border together, while it is pressed.
    Q_INVOKABLE static double opacita(bool premuto) { return premuto ? 0.75 : 1; }

private:
    Pillole() = default;
};
