/*
 * Holds the state of a lesson and talks to the lab server. The setters store and signal, and hand
 * the board's share to m_tavola; whether the lesson can be saved is derived from its elements and
 * its progress text. controlla() loads a demo lesson from a file, or else probes the server until
 * it learns whether lessons are on, and then greets. post() gives back an Esito for success and
 * failure alike.
 */
#include "Lezione/Lezione.h"

#include "Core/Address.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "Lezione/Risposta.h"
#include "Platform/Await.h"
#include "Platform/Http.h"
#include "Schizzo/Icone.h"
#include "board/Fotografia.h"
#include "board/Strato.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QPointer>
#include <QProcessEnvironment>

Q_LOGGING_CATEGORY(lumettoLezione, "lumetto.lezione", QtCriticalMsg)

Lezione::Lezione(QString lab, QObject *parent)
    : QObject(parent), m_lab(std::move(lab)), m_fotografo(&Fotografia::fotografa) {
    // The chips and the hint follow the interface language.
    connect(&Lingua::shared(), &Lingua::changed, this, &Lezione::azioniChanged);
    // Forwarded here, so setAttesa() and setModo() need not emit azioniChanged themselves.
    connect(this, &Lezione::attesaChanged, this, &Lezione::azioniChanged);
    connect(this, &Lezione::modoChanged, this, &Lezione::azioniChanged);
}

QString Lezione::configuredLab() {
    return Address::chain("LUMETTO_LAB", QStringLiteral("lab"), Address::chatServer());
}

Lezione *Lezione::make() { return new Lezione(configuredLab()); }

// --- fields

QJsonArray Lezione::elementiJson() const {
    QJsonArray out;
    for (const El &e : m_elementi)
        out.append(e.d);
    return out;
}

// The task begun last supplies the text; when it ends, the one before it shows again.
std::optional<QString> Lezione::occupato() const {
    if (m_impegni.isEmpty()) return std::nullopt;
    return m_impegni.last().testo;
}

// The progress text doubles as a flag: while it equals L::lezDalQuaderno() the lesson cannot be
// saved, whatever it holds.
bool Lezione::salvabile() const { return !m_elementi.empty() && m_avanzamento != L::lezDalQuaderno(); }

void Lezione::setAcceso(bool v) {
    if (m_acceso == v) return;
    m_acceso = v;
    emit accesoChanged();
}

void Lezione::setElementi(std::vector<El> v) {
    // Read before the assignment, because salvabile() looks at m_elementi; salvabileForse() then
    // signals only if the answer has changed.
    const bool prima = salvabile();
    m_elementi = std::move(v);
    emit elementiChanged();
    salvabileForse(prima);
}

void Lezione::setVignette(std::vector<Vignetta> v) {
    m_vignette = std::move(v);
    // The board is brought up to date before the signal, so a listener that reads it finds the new
    // panels.
    aggiornaTavola();
    emit vignetteChanged();
}

void Lezione::setFogli(std::vector<Vignetta> v) {
    m_fogli = std::move(v);
    aggiornaTavola();
    emit fogliChanged();
}

void Lezione::setVistiFino(int v) {
    if (m_vistiFino == v) return;
    m_vistiFino = v;
    m_tavola.setVistiFino(v);
    emit vistiFinoChanged();
}

void Lezione::setPunta(QStringList v) {
    if (m_punta == v) return;
    m_punta = std::move(v);
    m_tavola.setPunta(m_punta);
    emit puntaChanged();
}

Lezione::Attesa Lezione::attesaDi(const QString &parola) {
    static const QHash<QString, Attesa> parole{
        {QStringLiteral("domanda"), Attesa::Domanda},   {QStringLiteral("conferma"), Attesa::Conferma},
        {QStringLiteral("attende"), Attesa::Attende},   {QStringLiteral("avanti"), Attesa::Avanti},
        {QStringLiteral("risposta"), Attesa::Risposta}, {QStringLiteral("disegno"), Attesa::Disegno},
        {QStringLiteral("fine"), Attesa::Fine}};
    // A word outside the table becomes Altro, which inCorso() counts as a lesson under way.
    return parole.value(parola, Attesa::Altro);
}

void Lezione::setAttesa(Attesa v) {
    if (m_attesa == v) return;
    m_attesa = v;
    emit attesaChanged();
}

void Lezione::setModo(std::optional<QString> v) {
    if (m_modo == v) return;
    m_modo = std::move(v);
    emit modoChanged();
}

void Lezione::setAvanzamento(QString v) {
    if (m_avanzamento == v) return;
    const bool prima = salvabile();
    m_avanzamento = std::move(v);
    emit avanzamentoChanged();
    salvabileForse(prima);
}

void Lezione::setId(std::optional<QString> v) {
    if (m_id == v) return;
    m_id = std::move(v);
    emit idChanged();
}

void Lezione::setDomanda(QString v) {
    if (m_domanda == v) return;
    m_domanda = std::move(v);
    emit domandaChanged();
}

// `prima` is what salvabile() returned before the caller's change.
void Lezione::salvabileForse(bool prima) {
    if (salvabile() != prima) emit salvabileChanged();
}

void Lezione::aggiungiBolle(const QList<Battuta> &b) {
    m_bolle.aggiungi(b);
    emit bolleChanged();
}

void Lezione::sostituisciBolle(QList<Battuta> b) {
    m_bolle.sostituisci(std::move(b));
    emit bolleChanged();
}

// The lines go in as one batch, so the model makes a single insert of them.
void Lezione::dice(const QStringList &righe) {
    QList<Battuta> nuove;
    for (const QString &r : righe)
        nuove.append(Battuta(QStringLiteral("v"), r));
    aggiungiBolle(nuove);
}

bool Lezione::inCorso() const {
    return m_attesa != Attesa::Domanda && m_attesa != Attesa::Conferma && m_attesa != Attesa::Fine;
}

void Lezione::avvisa(const QString &testo) { aggiungiBolle({Battuta(QStringLiteral("sistema"), testo)}); }

// The board shows the panels and then the memory sheets, each under a key unique on the board; the
// session keeps lines and marks under the same keys.
void Lezione::aggiornaTavola() {
    std::vector<Vignetta> tutte = m_vignette;
    // Built anew from both lists at each change; the board gets a copy, and m_vignette and m_fogli
    // remain the source.
    tutte.insert(tutte.end(), m_fogli.begin(), m_fogli.end());
    m_tavola.imposta(std::move(tutte));
}

quint64 Lezione::occupa(const QString &testo) {
    // Tasks are told apart by number, since two may show the same text. The caller keeps the
    // number for libera().
    const quint64 n = m_prossimoImpegno++;
    m_impegni.append({n, testo});
    emit occupatoChanged();
    return n;
}

void Lezione::libera(quint64 n) {
    const auto it =
        std::find_if(m_impegni.begin(), m_impegni.end(), [n](const Impegno &i) { return i.n == n; });
    if (it == m_impegni.end()) return; // a new lesson has let it go already
    // Tasks may end in any order. With "a" and then "b" running, "b" shows: ending "a" changes
    // nothing visible and sends no signal, while ending "b" brings "a" back and does.
    const std::optional<QString> prima = occupato();
    m_impegni.erase(it);
    if (occupato() != prima) emit occupatoChanged();
}

QCoro::Task<> Lezione::dormi(std::chrono::milliseconds quanto) {
    // When m_dormi is set it takes the place of the real pause, also between the probes of
    // controlla().
    if (m_dormi) {
        co_await m_dormi(quanto);
        co_return;
    }
    co_await pauseFor(quanto, nullptr);
}

QCoro::Task<> Lezione::caricaIcone(const std::vector<El> &elementi) {
    // A set, so an icon used by several drawings is asked for once; with no names there is nothing
    // to wait for.
    QSet<QString> nomi;
    for (const El &e : elementi)
        if (e.tipo() == u"schizzo") nomi.unite(Icone::nomi(e.s("svg").value_or(QString())));
    if (!nomi.isEmpty()) co_await Icone::carica(nomi);
}

// --- requests

QCoro::Task<Lezione::Esito> Lezione::post(QString percorso, QJsonObject corpo) {
    const QUrl url(m_lab + percorso);
    // An address that is empty or relative would not reach the lesson server.
    if (m_lab.isEmpty() || url.isRelative() || !url.isValid() ||
        (url.scheme() != u"http" && url.scheme() != u"https")) {
        qCWarning(lumettoLezione) << "no request: the lab address" << m_lab << "is not absolute http(s)";
        co_return Esito::fallito(ErroreLab::senzaIndirizzo());
    }
    const QByteArray json = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
    Http::Reply reply = co_await Http::postJson(url, json, tempoMassimo);
    // Without a status no answer came. Past this line the status can be read.
    if (!reply.status) co_return Esito::fallito(ErroreLab::trasporto(std::move(reply)));
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    // Read as an empty reply, an answer that is no object would end the lesson without a word.
    if (*reply.status <= 399 && !doc.isObject()) {
        qCWarning(lumettoLezione) << percorso << "answered" << *reply.status << "with no JSON object";
        co_return Esito::fallito(ErroreLab::illeggibile(std::move(reply)));
    }
    // A refusal without a JSON object gives an empty one here: a 502 with an HTML page ends up
    // with the general lab error, while a 200 holding {"error": "x"} is a failure with the text
    // "x".
    const QJsonObject risposta = doc.object();
    if (*reply.status <= 399 && !risposta.contains(QLatin1String("error"))) co_return Esito::ok(risposta);
    qCWarning(lumettoLezione) << percorso << "failed with HTTP" << *reply.status;
    co_return Esito::fallito(ErroreLab::rifiutata(std::move(reply), risposta));
}

// --- availability

// The demo lesson: a readable file holding a JSON object. Anything else leaves the probe to run.
bool Lezione::caricaDemo(QJsonObject &demo) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("LUMETTO_GESSO_DEMO"))) return false;
    QFile file(env.value(QStringLiteral("LUMETTO_GESSO_DEMO")));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) return false;
    // Written only after all the checks, so a false return leaves the caller's object as it was.
    demo = doc.object();
    return true;
}

QCoro::Task<> Lezione::controlla() {
    // The lesson may be destroyed while this coroutine is suspended, so `self` is checked after
    // each wait before a member is touched.
    QPointer<Lezione> self(this);
    QJsonObject demo;
    if (caricaDemo(demo)) {
        std::vector<El> elementi;
        for (const QJsonValue &v :
             Risposta::primi(Risposta::oggetti(demo, "elementi").value_or(QJsonArray()), maxElementiLezione))
            elementi.push_back(El{v.toObject()});
        // Awaited before setElementi(), so the views get the elements only once this wait is over.
        co_await caricaIcone(elementi);
        if (!self) co_return;
        setAcceso(true);
        setElementi(elementi);
        setPunta(Risposta::testi(demo, "punta").value_or(QStringList()));
        // The layout reads m_elementi, so setElementi() has to come first.
        setVignette(m_impaginatore.impagina(m_elementi));
        setAttesa(Attesa::Fine);
        Defaults::shared().set(QStringLiteral("scheda"), QStringLiteral("lezioni")); // opens on the study tab
        emit demoCaricata();
        co_return;
    }

    // An address that forms no URL fails like an unreachable server: the next attempt follows the pause.
    const QUrl url(m_lab + QStringLiteral("/lezione"));
    // A 200 turns lessons on and ends the loop; a 404 ends the coroutine without a greeting;
    // another status, such as 503, or no answer leads to a pause and a new attempt.
    while (self && !m_acceso) {
        const Http::Reply reply = co_await Http::get(url, probeTimeout);
        if (!self) co_return;
        if (reply.status) {
            setAcceso(*reply.status == 200);
            if (*reply.status == 404) co_return; // lessons are off for this process
        }
        // Leaves ahead of the pause, so the greeting follows the answer at once.
        if (m_acceso) break;
        co_await dormi(pausaProbe);
    }
    // Greets only in an empty conversation, so lines that arrived during the probing are not
    // followed by a late greeting.
    if (self && m_acceso && m_bolle.righe().isEmpty()) dice({L::lezCiao()});
}
