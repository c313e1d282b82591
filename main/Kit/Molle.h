#pragma once
// Springs for the views' animations. A spring is given as the designers give it: its response (the period
// of the undamped oscillation, in seconds) and its damping fraction (1 settles without overshoot, lower
// values overshoot and ring). Qt Quick's SpringAnimation takes other parameters and keeps running until it
// settles by its own measure, so a spring here becomes an ordinary NumberAnimation (Molla.qml): a duration
// long enough to settle and an easing curve that follows the damped oscillator exactly enough to draw.
#include <QVariantList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Molle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Molle *create(QQmlEngine *, QJSEngine *);

    // Where a spring released at rest from 0 towards 1 is after `secondi`.
    static double posizione(double risposta, double smorzamento, double secondi);
    // When it stays within 0.2 % of its target: the animation's length, in milliseconds.
    Q_INVOKABLE static int durata(double risposta, double smorzamento);
    // The motion over that length as a Qt Quick bezier spline (Easing.BezierSpline): cubic segments, each
    // three (x, y) points, the last at (1, 1).
    Q_INVOKABLE static QVariantList curva(double risposta, double smorzamento);

private:
    Molle() = default;
};
