#include "Aggiorna/Aggiorna.h"

#include <QJSEngine>

void Aggiorna::avvia() {
    if (m_avviato) return;
    m_avviato = true;
}

QCoro::Task<> Aggiorna::controlla(bool) { co_return; }

void Aggiorna::cerca() { controlla(true); }
