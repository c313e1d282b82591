#include "Aggiorna/Aggiorna.h"

#include <QJSEngine>

Aggiorna &Aggiorna::shared() {
    static Aggiorna *instance = new Aggiorna;
    return *instance;
}

Aggiorna *Aggiorna::create(QQmlEngine *, QJSEngine *) {
    Aggiorna *a = &shared();
    QJSEngine::setObjectOwnership(a, QJSEngine::CppOwnership);
    return a;
}

void Aggiorna::avvia() {
    if (m_avviato) return;
    m_avviato = true;
}

QCoro::Task<> Aggiorna::controlla(bool) { co_return; }

void Aggiorna::cerca() { controlla(true); }
