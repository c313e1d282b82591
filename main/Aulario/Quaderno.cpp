/*
 * Holds the session's fields and sends its requests to the lesson server. Setters store a value
 * and then emit its signal; the title is not stored but computed from the screen, the open file
 * and the question. get, post and put have indirizzo build the URL, then invia turns the answer
 * into either a value or an error for the caller to test. aggiorna and fonteId build on these and,
 * as the session may be destroyed while they wait, test a QPointer to it before touching members
 * again.
 */
#include "Aulario/Quaderno.h"

#include "Aulario/FileTipo.h"
#include "Core/L.h"
#include "Platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

Quaderno::Quaderno(QString lab, QObject *parent)
    : QObject(parent),
      dormi([](std::chrono::milliseconds d, QPointer<CancelToken> t) { return pauseFor(d, t); }),
      chiediNome(::chiediNome), avvisa(::avvisa), conferma(chiediScelta), m_lab(std::move(lab)) {
    // The title follows the screen, the open file and the lesson's question.
    connect(this, &Quaderno::vistaChanged, this, &Quaderno::titoloChanged);
    connect(this, &Quaderno::apertoChanged, this, &Quaderno::titoloChanged);
}

// Fields. Comparable fields notify only a change; the lists of concepts, the proposal and the source
// notify every store.

void Quaderno::setAperto(std::optional<QString> name) {
    if (m_aperto == name) return;
    m_aperto = std::move(name);
    // Counted only past the equality test, so setting the same name again does not make answers in
    // flight stale, and before the signal, so slots already see the new count.
    ++m_cambiAperto;
    emit apertoChanged();
}

void Quaderno::setVista(const QString &vista) {
    if (m_vista == vista) return;
    m_vista = vista;
    emit vistaChanged();
}

template <typename T, typename Signal>
static void store(Quaderno *q, T &field, const T &value, Signal changed) {
    if (field == value) return;
    field = value;
    emit(q->*changed)();
}

void Quaderno::setTesto(const QString &v) {
    // A save still waiting keeps the text it was for.
    fissaInAttesa();
    // Called for its effect: it takes in an editor text not yet read and clears m_leggi. Otherwise
    // v would be compared with an outdated m_testo, and the reader left behind would overwrite v
    // at the next testo().
    testo();
    store(this, m_testo, v, &Quaderno::testoChanged);
}

const QString &Quaderno::testo() const {
    // The exchange empties m_leggi before the reader runs, so each reader is called once and a
    // nested testo() returns the stored text instead of recursing.
    if (m_leggi) m_testo = std::exchange(m_leggi, nullptr)();
    return m_testo;
}
void Quaderno::setStato(const QString &v) { store(this, m_stato, v, &Quaderno::statoChanged); }
void Quaderno::setAzione(const QString &v) { store(this, m_azione, v, &Quaderno::azioneChanged); }
void Quaderno::setPensa(bool v) {
    if (m_pensa == v) return;
    m_pensa = v;
    emit pensaChanged();
    emit propostaChanged(); // the panel shows the busy line
}

void Quaderno::setProposta(std::optional<Proposta> proposta) {
    m_proposta = std::move(proposta);
    emit propostaChanged();
}

void Quaderno::setFonte(std::optional<Fonte> fonte) {
    m_fonte = std::move(fonte);
    emit fonteChanged();
}

void Quaderno::setDomandaLezione(const QString &domanda) {
    if (m_domanda == domanda) return;
    m_domanda = domanda;
    // The question has no signal of its own, so the title's is emitted here rather than through
    // the constructor's connections.
    emit titoloChanged();
}

QString Quaderno::titolo() const {
    if (m_vista == u"lezione") {
        if (m_aperto) return titoloFile(*m_aperto);
        return m_domanda.isEmpty() ? L::qLezione() : m_domanda;
    }
    return m_aperto.value_or(QString());
}

QVariant Quaderno::apertoValue() const { return m_aperto ? QVariant(*m_aperto) : QVariant(); }

void Quaderno::setApertoValue(const QVariant &name) {
    // Anything but a string, such as undefined from QML, closes the file; an empty string still
    // counts as a name.
    setAperto(name.typeId() == QMetaType::QString ? std::optional(name.toString()) : std::nullopt);
}

// Requests.

QString Quaderno::esc(const QString &value) {
    // RFC 3986's query characters without the three that split or change a query's fields.
    static const QByteArray keep = "-._~!$'()*,;:@/?";
    // For example "a&b è" becomes "a%26b%20%C3%A8", while a "/" stays as it is.
    return QString::fromLatin1(value.toUtf8().toPercentEncoding(keep));
}


std::optional<QUrl> Quaderno::indirizzo(const QString &path) const {
    // Plain concatenation, so the path must bring its own leading slash. With an empty m_lab, as
    // make() leaves it, "/api/quaderno" has no host and gives nothing.
    const QUrl url(m_lab + path, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

// Reads no member, so a request can finish after the session is gone; the arguments are taken by
// value because they must outlive the caller's expression across the wait.
QCoro::Task<Http::Esito<QByteArray>> Quaderno::invia(QNetworkRequest req, QByteArray metodo,
                                                       QByteArray corpo) {
    QNetworkReply *reply = nullptr;
    if (metodo == "GET")
        reply = Http::manager().get(req);
    else
        reply = Http::manager().sendCustomRequest(req, metodo, corpo);
    Http::Reply answer = co_await Http::send(reply);
    // No status means no HTTP answer came at all. This must be tested before the status is
    // dereferenced below.
    if (!answer.status) co_return Http::Esito<QByteArray>::fallito(ErroreLab::trasporto(std::move(answer)));
    if (*answer.status >= 400)
        co_return Http::Esito<QByteArray>::fallito(ErroreLab::rifiutata(std::move(answer)));
    co_return Http::Esito<QByteArray>::ok(answer.body);
}

QCoro::Task<Http::Esito<QByteArray>> Quaderno::get(QString path) {
    const std::optional<QUrl> url = indirizzo(path);
    if (!url) co_return Http::Esito<QByteArray>::fallito(ErroreLab::senzaIndirizzo());
    co_return co_await invia(Http::request(*url), "GET", QByteArray());
}

QCoro::Task<Http::Esito<QJsonObject>> Quaderno::post(QString path, QJsonObject body) {
    const std::optional<QUrl> url = indirizzo(path);
    if (!url) co_return Http::Esito<QJsonObject>::fallito(ErroreLab::senzaIndirizzo());
    QNetworkRequest req = Http::request(*url, 120s);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const Http::Esito<QByteArray> esito = co_await invia(req, "POST", json);
    if (!esito) co_return Http::Esito<QJsonObject>::fallito(esito.errore);
    co_return Http::Esito<QJsonObject>::ok(QJsonDocument::fromJson(*esito.valore).object());
}

QCoro::Task<Http::Esito<std::monostate>> Quaderno::put(QString nome, QString contenuto) {
    const std::optional<QUrl> url = indirizzo(u"/api/quaderno"_s);
    if (!url) co_return Http::Esito<std::monostate>::fallito(ErroreLab::senzaIndirizzo());
    QNetworkRequest req = Http::request(*url, 60s);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    QJsonObject body;
    body.insert("nome"_L1, nome);
    body.insert("contenuto"_L1, contenuto);
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const Http::Esito<QByteArray> esito = co_await invia(req, "PUT", json);
    if (!esito) co_return Http::Esito<std::monostate>::fallito(esito.errore);
    co_return Http::Esito<std::monostate>::ok({});
}

// The server's lists.

QCoro::Task<> Quaderno::aggiorna() {
    QPointer<Quaderno> self(this);
    const Http::Esito<QByteArray> elenco = co_await get(u"/api/quaderno"_s);
    if (!self) co_return;
    if (elenco) {
        const QJsonDocument doc = QJsonDocument::fromJson(*elenco.valore);
        // A body that is not an array is passed on as a null value. An empty result leaves m_file
        // alone, and an equal list emits nothing.
        const std::optional<QList<FileQ>> file =
            FileQ::readList(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue());
        if (file && *file != m_file) {
            m_file = *file;
            emit fileChanged();
        }
    }
    // Asked for even when the file list failed: the two lists are refreshed independently.
    const Http::Esito<QByteArray> ripasso = co_await get(u"/api/ripasso"_s);
    if (!self || !ripasso) co_return;
    const QJsonDocument doc = QJsonDocument::fromJson(*ripasso.valore);
    const std::optional<Ripassi> ripassi =
        Ripassi::read(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue());
    if (!ripassi) co_return;
    // oggiChanged goes out before m_tutti is replaced, so its slots still see the earlier full
    // list.
    m_oggi = ripassi->oggi;
    emit oggiChanged();
    m_tutti = ripassi->tutti;
    emit tuttiChanged();
}

QCoro::Task<std::optional<QString>> Quaderno::fonteId() {
    if (!m_fonte) co_return std::nullopt;
    const QString nome = m_fonte->nome;
    // Only the source itself, open on the base screen with a text that is not blank, is registered
    // again, so that the identifier matches the latest edits. Otherwise the stored identifier
    // serves.
    if (m_vista == u"base" && m_aperto == nome && !testo().trimmed().isEmpty()) {
        QJsonObject body;
        body.insert("nome"_L1, titoloFile(nome));
        body.insert("testo"_L1, testo());
        QPointer<Quaderno> self(this);
        const Http::Esito<QJsonObject> esito = co_await post(u"/api/fonte"_s, body);
        if (!self) co_return std::nullopt;
        // post also succeeds on an unreadable body, giving an empty object, hence the type test.
        // Without a string the previous identifier stays in use.
        const QJsonValue id = esito ? esito.valore->value("id"_L1) : QJsonValue();
        if (id.isString()) setFonte(Fonte{nome, id.toString()});
    }
    // Tested again because the source may have been cleared during the request, as apri does when
    // it leaves the base screen.
    if (!m_fonte || m_fonte->id.isEmpty()) co_return std::nullopt;
    QString id = m_fonte->id; // co_return moves from what it is given: never hand it the member
    co_return id;
}
