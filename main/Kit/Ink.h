#pragma once
// The palette and fonts of every view. One global dark flag, which the application sets from the
// appearance, picks the light or dark member of each colour pair; views bound to these properties redraw
// when it flips.
//
// QML cannot see which flag a function of ours read, so the functions that depend on it take the flag
// as an argument: Ink.dyn(0xF0F5FA, 0x141C2B, Ink.scuro) redraws when Ink.scuro changes.
#include "Core/Singleton.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Ink : public QObject, public Singleton<Ink> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool scuro READ scuro NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor ink2 READ ink2 NOTIFY changed)
    Q_PROPERTY(QColor muted READ muted NOTIFY changed)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor violet READ violet NOTIFY changed)
    Q_PROPERTY(QColor glass READ glass NOTIFY changed)
    Q_PROPERTY(QColor glassStrong READ glassStrong NOTIFY changed)
    Q_PROPERTY(QColor edge READ edge NOTIFY changed)

public:
    // The dark flag; starts light.
    bool scuro() const { return m_scuro; }
    void setScuro(bool scuro);

    // A fixed colour from 0xRRGGBB; the top byte is ignored.
    Q_INVOKABLE static QColor hex(quint32 rgb);
    // `dark` on a dark appearance, else `light`.
    Q_INVOKABLE static QColor dyn(quint32 light, quint32 dark, bool scuro);
    // White at `alpha`, or at alpha × 0.2 on a dark appearance: the glass tint.
    Q_INVOKABLE static QColor vetro(double alpha, bool scuro);
    // Bold serif italic titles.
    Q_INVOKABLE static QFont mark(double size);
    // Monospaced labels, with `tracking` points of added letter spacing.
    Q_INVOKABLE static QFont mono(double size, double tracking = 0);

    QColor ink() const { return dyn(0x14181F, 0xE9EDF3, m_scuro); }
    QColor ink2() const { return dyn(0x3C4452, 0xC3CAD6, m_scuro); }
    QColor muted() const { return dyn(0x5D6675, 0x98A2B3, m_scuro); }
    QColor blue() const { return hex(0x1F7BFF); }
    QColor violet() const { return dyn(0x7C4DFF, 0xA48BFF, m_scuro); }
    QColor glass() const { return vetro(0.34, m_scuro); }
    QColor glassStrong() const { return vetro(0.62, m_scuro); }
    QColor edge() const { return vetro(0.75, m_scuro); }

signals:
    void changed();

private:
    friend Singleton<Ink>;
    Ink() = default;

    bool m_scuro = false;
};
