// Opening, creating, autosaving and deleting notebook files.
#include "Aulario/FileTipo.h"
#include "Aulario/Quaderno.h"
#include "Core/L.h"
#include "Platform/Http.h"

#include <QJsonDocument>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

static QString nomeInQuery(const QString &nome) { return u"/api/quaderno?nome="_s + Quaderno::esc(nome); }

QCoro::Task<> Quaderno::apri(QString nome) {
    setProposta(std::nullopt);
    emit apertura();
    const quint64 apertura = ++m_aperture;
    // Leaving the base screen gives up its source at once, whether or not the file then opens.
    if (m_vista == u"base") setFonte(std::nullopt);
    QPointer<Quaderno> self(this);
    const Http::Esito<QByteArray> esito = co_await get(nomeInQuery(nome));
    // The later of two openings decides; an older answer applies nothing.
    if (!self || apertura != m_aperture) co_return;
    const QString tipo = tipoFile(nome);
    if (!esito) {
        if (tipo != u"lezione") setStato(L::qNonSiApre());
        co_return;
    }
    setAperto(nome);
    if (tipo == u"lezione") {
        setVista(tipo);
        emit riapriLezione(*esito.valore);
        co_return;
    }
    setTesto(QString::fromUtf8(*esito.valore)); // invalid sequences become U+FFFD
    setStato(QString());
    setVista(tipo);
}

QCoro::Task<> Quaderno::nuovo(QString tipo) {
    const QString esempio = tipo == u"codice" ? L::qEsempioCodice() : L::qEsempioAppunti();
    QPointer<Quaderno> self(this);
    const std::optional<QString> nome =
        co_await chiediNome(L::qNomeFile(), L::qSuggerimento() + esempio, QString());
    if (!self || !nome) co_return;
    // A name already in the notebook opens that file as it is: writing it empty would wipe it.
    const bool elencato =
        std::any_of(m_file.cbegin(), m_file.cend(), [&](const FileQ &f) { return f.nome == *nome; });
    bool esiste = elencato;
    if (!esiste) {
        // Only a server that says "not found" gets the empty file: any other failure could hide one.
        const Http::Esito<QByteArray> letto = co_await get(nomeInQuery(*nome));
        if (!self) co_return;
        esiste = bool(letto);
        if (!letto && letto.errore.status() != 404) {
            co_await avvisa(letto.errore.testo);
            co_return;
        }
    }
    if (!esiste) {
        const Http::Esito<std::monostate> scritto = co_await put(*nome, QString());
        if (!self) co_return;
        if (!scritto) {
            co_await avvisa(scritto.errore.testo);
            co_return;
        }
        co_await aggiorna();
        if (!self) co_return;
    }
    co_await apri(*nome);
}

// Autosave. Each edit restarts the pause; when it ends the text goes to the file that was open when
// it was typed. One write per file is in flight at a time: a newer text waits for it and goes next.

void Quaderno::scritto(const QString &testo) {
    setTesto(testo);
    pianificaSalva();
}

void Quaderno::scrittoDa(std::function<QString()> leggi) {
    // The save waiting for the last key gives way to this one: nothing to read for it.
    m_leggi = std::move(leggi);
    emit testoChanged();
    pianificaSalva();
}

// The edit just made is saved after the pause, unless another comes first; the text is the session's
// text then.
void Quaderno::pianificaSalva() {
    setStato(L::qInAttesa());
    if (m_salvaTra.token) m_salvaTra.token->cancel();
    auto *token = new CancelToken;
    token->setParent(this);
    const quint64 modifica = ++m_modifiche;
    m_salvaTra = {token, m_aperto, std::nullopt, modifica};
    if (m_aperto) m_scritture[*m_aperto].ultimaModifica = modifica;
    salvaDopo(QPointer<Quaderno>(this), token, m_aperto, modifica);
}

// The session's text is about to be replaced: a save still waiting takes the text it was for along.
void Quaderno::fissaInAttesa() {
    if (m_salvaTra.token && !m_salvaTra.token->isCancelled() && !m_salvaTra.testo) m_salvaTra.testo = testo();
}

QCoro::Task<> Quaderno::salvaDopo(QPointer<Quaderno> self, QPointer<CancelToken> token,
                                  std::optional<QString> nome, quint64 modifica) {
    if (!self) co_return;
    co_await self->dormi(pausaSalva, token);
    const bool annullato = !token || token->isCancelled();
    if (token) token->deleteLater();
    if (!self || annullato || !nome) co_return;
    co_await self->salva(*nome, self->testoInAttesa(), modifica);
}

QCoro::Task<> Quaderno::salva(QString nome, QString testo, quint64 modifica) {
    if (m_scritture[nome].inVolo) {
        m_scritture[nome].prossimo = {testo, modifica};
        co_return;
    }
    m_scritture[nome].inVolo = true;
    QPointer<Quaderno> self(this);
    std::optional<std::pair<QString, quint64>> daScrivere = std::pair{testo, modifica};
    while (daScrivere) {
        const Http::Esito<std::monostate> esito = co_await put(nome, daScrivere->first);
        if (!self) co_return;
        Scrittura &s = m_scritture[nome];
        if (!esito)
            setStato(L::qNonSalvato() + esito.errore.testo);
        else if (m_aperto == nome && !s.prossimo && daScrivere->second == s.ultimaModifica)
            setStato(L::qSalvato()); // only once the file's last edit is on the server
        daScrivere = std::exchange(s.prossimo, std::nullopt);
    }
    m_scritture[nome].inVolo = false;
    emit salvataggiFiniti(nome);
}

// Writes the file's pending edit now and waits for every write of it in flight.
QCoro::Task<> Quaderno::svuotaSalvataggi(QString nome) {
    QPointer<Quaderno> self(this);
    if (m_salvaTra.token && !m_salvaTra.token->isCancelled() && m_salvaTra.nome == nome) {
        m_salvaTra.token->cancel();
        co_await salva(nome, testoInAttesa(), m_salvaTra.modifica);
        if (!self) co_return;
    }
    while (m_scritture.value(nome).inVolo) {
        co_await AnySignal().on(this, &Quaderno::salvataggiFiniti);
        if (!self) co_return;
    }
}

QCoro::Task<> Quaderno::elimina() {
    if (!m_aperto) co_return;
    const QString nome = *m_aperto;
    QPointer<Quaderno> self(this);
    QStringList bottoni{L::qElimina(), L::qAnnulla()};
    const int scelta = co_await conferma(L::qEliminare().arg(nome), L::qIrreversibile(), bottoni);
    if (!self || scelta != 0) co_return;
    // A save still waiting for the file must not create it again after the delete.
    co_await svuotaSalvataggi(nome);
    if (!self) co_return;
    const std::optional<QUrl> url = indirizzo(nomeInQuery(nome));
    Http::Esito<QByteArray> esito = Http::Esito<QByteArray>::fallito(ErroreLab::senzaIndirizzo());
    if (url) esito = co_await invia(Http::request(*url, 60s), "DELETE", QByteArray());
    if (!self) co_return;
    if (!esito) {
        co_await avvisa(esito.errore.testo);
        co_return;
    }
    if (m_aperto == nome) {
        setAperto(std::nullopt);
        setVista(u"benvenuto"_s);
        setTesto(QString());
    }
    co_await aggiorna();
}
