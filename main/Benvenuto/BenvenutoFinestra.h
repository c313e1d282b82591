#pragma once
// The onboarding window: frameless, over the whole screen, above other windows, over a blurred picture
// of the screen taken just before it appears. Every way out stores "benvenuto-visto", which the launch
// sequence reads.
#include "Core/Singleton.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
#include <QQuickWindow>

class BenvenutoFinestra : public QObject, public Singleton<BenvenutoFinestra> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Opens the window unless one is open (a second call does nothing, not even raise it).
    Q_INVOKABLE void mostra();
    // Removes the window and stores the flag (also when no window is open).
    Q_INVOKABLE void chiudi();
    // Shapes the card's window to what shows of the card at `carta` (in the window), scaled by `scala`
    // about its centre, its corners rounded by `raggio`, at mosaic progress `p`.
    Q_INVOKABLE static void ritaglia(QWindow *scheda, const QRectF &carta, double scala, double raggio,
                                     double p);

    bool aperta() const { return m_finestra; }
    QQuickWindow *finestra() const { return m_finestra; }

private:
    friend Singleton<BenvenutoFinestra>;
    BenvenutoFinestra() = default;
    QPointer<QQuickWindow> m_finestra;
};
