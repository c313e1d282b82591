#include "Schermo/Schermo.h"

Schermo &Schermo::shared() {
    static Schermo *instance = new Schermo;
    return *instance;
}

void Schermo::avvia() {
    if (m_avviato) return;
    m_avviato = true;
}
