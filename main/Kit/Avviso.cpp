/*
 * Queues alerts for coroutines and shows the first of the queue. `chiedi` and `chiediTesto` fill
 * in a request and await `attendi`, whose awaiter appends it and suspends; `rispondi` takes the
 * first request off, writes the answer through its pointer and schedules the resumption.
 */
#include "Kit/Avviso.h"

#include <QTimer>

// Parks one caller at the end of the queue; rispondi() fills in its answer and resumes it.
struct AvvisoAwaiter {
    AvvisoAwaiter(Avviso *a, Avviso::Attesa at) : avviso(a), attesa(std::move(at)) {}
    Avviso *avviso;
    Avviso::Attesa attesa;
    Avviso::Risposta risposta;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        attesa.handle = handle;
        // The awaiter lives in the suspended frame of `attendi`, so this pointer stays valid until
        // the handle is resumed. Both fields must be set before the append, which copies the
        // request.
        attesa.risposta = &risposta;
        avviso->m_coda.append(attesa);
        // An alert queued behind another changes nothing on show, so only the first one signals.
        if (avviso->m_coda.size() == 1) emit avviso->changed();
    }
    Avviso::Risposta await_resume() const noexcept { return risposta; }
};

QCoro::Task<Avviso::Risposta> Avviso::attendi(Attesa attesa) {
    if (attesa.bottoni.isEmpty()) attesa.bottoni.append(m_ok);
    AvvisoAwaiter waiter(this, std::move(attesa));
    co_return co_await waiter;
}

QCoro::Task<int> Avviso::chiedi(QString messaggio, QString dettaglio, QStringList bottoni) {
    Attesa attesa;
    attesa.messaggio = messaggio;
    attesa.dettaglio = dettaglio;
    attesa.bottoni = bottoni;
    const Risposta risposta = co_await attendi(std::move(attesa));
    co_return risposta.bottone;
}

QCoro::Task<Avviso::Risposta> Avviso::chiediTesto(QString messaggio, QString dettaglio, QString iniziale,
                                                  QStringList bottoni) {
    Attesa attesa;
    attesa.messaggio = messaggio;
    attesa.dettaglio = dettaglio;
    attesa.bottoni = bottoni;
    attesa.campo = iniziale;
    co_return co_await attendi(std::move(attesa));
}

void Avviso::rispondi(int bottone, const QString &testo) {
    if (m_coda.isEmpty()) return;
    const Attesa fatta = m_coda.takeFirst();
    // With two buttons, 0 and 1 pass and 2 becomes -1.
    fatta.risposta->bottone = bottone >= 0 && bottone < fatta.bottoni.size() ? bottone : -1;
    if (fatta.campo) fatta.risposta->testo = testo;
    emit changed(); // the next alert, or none
    // The caller goes on after this call has returned, from the event loop.
    QTimer::singleShot(0, this, [h = fatta.handle] { h.resume(); });
}
