#include "Aggiorna/Avviso.h"
#include "Chat/L.h"

#include <QTimer>

// Parks one caller at the end of the queue; rispondi() fills in its answer and resumes it.
struct AvvisoAwaiter {
    AvvisoAwaiter(Avviso *a, Avviso::Attesa at) : avviso(a), attesa(std::move(at)) {}
    Avviso *avviso;
    Avviso::Attesa attesa;
    int risposta = -1;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        attesa.handle = handle;
        attesa.risposta = &risposta;
        avviso->m_coda.append(attesa);
        if (avviso->m_coda.size() == 1) emit avviso->changed();
    }
    int await_resume() const noexcept { return risposta; }
};

QCoro::Task<int> Avviso::chiedi(QString messaggio, QString dettaglio, QStringList bottoni) {
    if (bottoni.isEmpty()) bottoni.append(L::updOk());
    Attesa attesa;
    attesa.messaggio = messaggio;
    attesa.dettaglio = dettaglio;
    attesa.bottoni = bottoni;
    AvvisoAwaiter waiter(this, attesa);
    co_return co_await waiter;
}

void Avviso::rispondi(int bottone) {
    if (m_coda.isEmpty()) return;
    const Attesa fatta = m_coda.takeFirst();
    *fatta.risposta = bottone >= 0 && bottone < fatta.bottoni.size() ? bottone : -1;
    emit changed(); // the next alert, or none
    // The caller goes on after this call has returned, from the event loop.
    QTimer::singleShot(0, this, [h = fatta.handle] { h.resume(); });
}
