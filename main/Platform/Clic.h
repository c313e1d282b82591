#pragma once
// Mouse presses anywhere on the X11 screen: XInput2 raw button events on a connection of our own (Qt
// makes its own XI2 selections on its connection, which ours would replace), the physical button
// mapped through the pointer map, the position read at receipt. Wheel buttons are not presses. Also
// whether a button is held right now (a window manager's move leaves no events to us).
#include <QObject>
#include <QPoint>

#include <memory>

class QSocketNotifier;

class Clic : public QObject {
    Q_OBJECT

public:
    // Nothing outside X11 or without XInput 2.2.
    static std::unique_ptr<Clic> x11();
    ~Clic() override;

    // Whether a mouse button is held now (root-window query on Qt's connection).
    static bool premuto();

signals:
    // A left, middle or right press at `posizione` (root-window pixels).
    void clic(QPoint posizione, int tasto);

private:
    struct Stato;
    explicit Clic(std::unique_ptr<Stato> stato);
    void leggi();

    std::unique_ptr<Stato> m_stato;
    QSocketNotifier *m_notifier = nullptr;
};
