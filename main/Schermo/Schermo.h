#pragma once
// The screen-helper session. For now only its one-time start hook; the panel, the overlay and the
// step exchange come with the screen helper itself.
#include "Core/Singleton.h"

#include <QObject>

class Schermo : public QObject, public Singleton<Schermo> {
    Q_OBJECT

public:
    // Does its work on the first call only; later calls return at once.
    void avvia();
    bool avviato() const { return m_avviato; }

private:
    friend Singleton<Schermo>;
    Schermo() = default;
    bool m_avviato = false;
};
