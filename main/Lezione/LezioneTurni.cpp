// The waiting states and the student's typed turns: chips, input hint, the question and its
// confirmation, the start of a lesson, answers, the reset to a fresh question.
#include "Core/L.h"
#include "Core/Utilizzo.h"
#include "Lezione/Lezione.h"

#include <QPointer>

namespace {

// The words the chips send: commands for the lesson server, the same in both languages.
const QString avanti = QStringLiteral("avanti");
const QString nonLoSo = QStringLiteral("non lo so");
const QString salta = QStringLiteral("salta");

} // namespace

std::vector<Lezione::Azione> Lezione::azioni() {
    // The returned actions may be kept longer than the session, so each checks the pointer before
    // using it.
    QPointer<Lezione> self(this);
    // A chip takes the same way as typed text, so `prende` also refuses it while a request is
    // running.
    const auto chip = [self](QString parola) {
        return [self, parola] {
            if (self) self->startInvia(parola);
        };
    };
    if (m_attesa == Attesa::Conferma)
        return {{L::lezSi(),
                 [self] {
                     if (self) self->inizia();
                 }},
                {L::lezNo(), [self] {
                     // No goes back to the question without a request; the server has heard
                     // nothing of it yet.
                     if (!self) return;
                     self->setAttesa(Attesa::Domanda);
                     self->dice({L::lezQuandoVuoi()});
                 }}};
    if (m_attesa == Attesa::Avanti) return {{L::lezAvanti(), chip(avanti)}};
    if (m_attesa == Attesa::Risposta) return {{L::lezNonLoSo(), chip(nonLoSo)}};
    if (m_attesa == Attesa::Disegno) return {{L::lezSalta(), chip(salta)}};
    if (m_attesa == Attesa::Fine)
        return {{L::lezNuova(), [self] {
                     if (!self) return;
                     self->nuova();
                     self->apriNelQuaderno(std::nullopt);
                 }}};
    return {};
}

// Built from the same list `azione` indexes, so label i always belongs to action i in the same
// state.
QStringList Lezione::etichette() {
    QStringList out;
    for (const Azione &a : azioni())
        out.append(a.etichetta);
    return out;
}

void Lezione::azione(int indice) {
    // The list is made anew from the current state, so an index from an older row of chips may be
    // out of range and is then ignored. The local copy also keeps the action alive while it
    // changes the state.
    const std::vector<Azione> tutte = azioni();
    if (indice >= 0 && indice < int(tutte.size())) tutte[std::size_t(indice)].fai();
}

QString Lezione::segnaposto() const {
    if (m_attesa == Attesa::Avanti) return L::lezSuggAvanti();
    // An absent `modo` compares unequal to "codice" and gets the ordinary hint.
    if (m_attesa == Attesa::Risposta) return m_modo == u"codice" ? L::lezSuggCodice() : L::lezSuggRisposta();
    if (m_attesa == Attesa::Fine) return L::lezAdesso();
    if (m_attesa == Attesa::Disegno) return L::lezSuggDisegno();
    return L::lezCapire();
}

bool Lezione::prende(const QString &testo) const {
    if (impegnata() || m_attesa == Attesa::Conferma) return false;
    // Blank text is refused only where a question is expected. In `Avanti` or `Risposta` an empty
    // entry is a valid turn and is sent.
    return !(m_attesa == Attesa::Domanda || m_attesa == Attesa::Fine) || !testo.trimmed().isEmpty();
}

bool Lezione::startInvia(const QString &testo) {
    // Asked before `invia` starts, because `invia` changes the very state this depends on:
    // afterwards the answer would be false even for a text that was taken.
    if (!prende(testo)) return false;
    invia(testo);
    return true;
}

QCoro::Task<> Lezione::invia(QString testo) {
    if (!prende(testo)) co_return;
    const QString t = testo.trimmed();
    if (m_attesa == Attesa::Domanda || m_attesa == Attesa::Fine) {
        // The reset has to come first: it replaces the conversation and the waiting state, and
        // would wipe the new question's line.
        if (m_attesa == Attesa::Fine) {
            nuova();
            apriNelQuaderno(std::nullopt);
        }
        setDomanda(t);
        aggiungiBolle({Battuta(QStringLiteral("u"), t)});
        dice({L::lezTeLoDisegno()});
        // Nothing is sent yet; only the yes chip calls `inizia`, which then posts `m_domanda`.
        setAttesa(Attesa::Conferma);
        co_return;
    }

    // A blank turn and "avanti" still go to the server but leave no line in the conversation,
    // whether typed or sent by the chip.
    if (!t.isEmpty() && t != avanti) aggiungiBolle({Battuta(QStringLiteral("u"), t)});
    QPointer<Lezione> self(this);
    const quint64 generazione = m_generazione;
    // While this is held, `prende` refuses further turns, so a second answer cannot overtake the
    // first.
    const quint64 impegno = occupa(L::lezStaDisegnando());
    QJsonObject corpo;
    corpo.insert(QStringLiteral("id"), m_id.value_or(QString()));
    corpo.insert(QStringLiteral("testo"), t);
    const Esito esito = co_await post(QStringLiteral("/api/lezione/rispondi"), corpo);
    if (!self || generazione != m_generazione) co_return; // a reply from an older lesson
    libera(impegno);
    // The waiting state is left as it was, so the same turn can be tried again.
    if (!esito) {
        avvisa(L::lezErrore() + esito.errore.testo);
        co_return;
    }
    co_await mostra(*esito.valore);
}

QCoro::Task<> Lezione::inizia() {
    QPointer<Lezione> self(this);
    const quint64 generazione = m_generazione;
    Utilizzo::conta(QStringLiteral("lezione"));
    const quint64 impegno = occupa(L::lezPrepara());
    // Set before the first wait, so the yes and no chips are gone at once and the lesson cannot be
    // confirmed twice.
    setAttesa(Attesa::Attende);
    QJsonObject corpo;
    corpo.insert(QStringLiteral("testo"), m_domanda);
    const QString fonte = co_await fonteId();
    if (!self || generazione != m_generazione) co_return;
    // Without a source the key is left out instead of being sent empty.
    if (!fonte.isEmpty()) corpo.insert(QStringLiteral("fonteId"), fonte);
    const Esito esito = co_await post(QStringLiteral("/api/lezione"), corpo);
    if (!self || generazione != m_generazione) co_return;
    libera(impegno);
    if (!esito) {
        // Leaves `Attende`, which offers no chips, so that a question can be typed again after a
        // failed start.
        setAttesa(Attesa::Domanda);
        avvisa(L::lezErrore() + esito.errore.testo);
        co_return;
    }
    co_await mostra(*esito.valore);
}

void Lezione::nuova() {
    ++m_generazione; // whatever the old lesson still has out is dropped, its busy texts with it
    // Cleared together because the outdated runners return without releasing their own.
    if (!m_impegni.isEmpty()) {
        m_impegni.clear();
        emit occupatoChanged();
    }
    setElementi({});
    setVignette({});
    setVistiFino(0);
    setPunta({});
    m_tratti.svuota();
    setFogli({});
    m_tratti.setAttivo(std::nullopt);
    sostituisciBolle({Battuta(QStringLiteral("v"), L::lezAdesso())});
    setAttesa(Attesa::Domanda);
    // Without an id `mandaDisegno` refuses to send, until a reply brings a new one. `m_domanda` is
    // not reset here; callers that have a new question set it afterwards.
    setId(std::nullopt);
    setAvanzamento(QString());
    setModo(std::nullopt);
}

// Starts without the yes or no. The question is stored before `inizia`, which reads it from
// `m_domanda`, and its line replaces the greeting `nuova` has just put there.
void Lezione::chiedi(const QString &domanda) {
    nuova();
    setDomanda(domanda);
    sostituisciBolle({Battuta(QStringLiteral("u"), domanda)});
    inizia();
}

// --- the notebook, through what the application handed over

QCoro::Task<QString> Lezione::fonteId() {
    // An empty answer is what tells `inizia` to leave the source out.
    if (!m_taccuino.fonteId) co_return QString();
    co_return co_await m_taccuino.fonteId();
}

// Beside open notes (the notebook's "base" screen) the notes stay the notebook's open file.
void Lezione::apriNelQuaderno(std::optional<QString> nome) {
    // Applies to closing as well: `nullopt`, passed when a finished lesson gives way to a new one,
    // is also held back beside open notes.
    if (m_taccuino.accanto && m_taccuino.accanto()) return;
    if (m_taccuino.apri) m_taccuino.apri(std::move(nome));
}

void Lezione::aggiornaQuaderno() {
    if (!m_taccuino.aggiorna) return;
    // The notebook functions go in as a parameter, which the coroutine copies into its own frame.
    // A capture would die with the temporary lambda, and the member with the session, while the
    // refresh may still be running.
    [](Taccuino taccuino) -> QCoro::Task<> { co_await taccuino.aggiorna(); }(m_taccuino);
}
