#include "Schermo/Schermo.h"

void Schermo::avvia() {
    if (m_avviato) return;
    m_avviato = true;
}
