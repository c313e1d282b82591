// Lesson sources: attaching a file to the lesson, a notes file as the base of a lesson, and leaving the
// open file for the lesson screen.
#include "Aulario/FileTipo.h"
#include "Aulario/Quaderno.h"
#include "Core/L.h"

using namespace Qt::StringLiterals;

void Quaderno::lezione(const QString &domanda) {
    setAperto(std::nullopt);
    setProposta(std::nullopt);
    setVista(u"lezione"_s);
    const QString chiara = domanda.trimmed();
    if (chiara.isEmpty())
        emit nuovaLezione();
    else
        emit chiediLezione(chiara);
}

QCoro::Task<> Quaderno::allega(QString nome) {
    // A saved lesson is no source: it goes back on the board.
    if (tipoFile(nome) == u"lezione") {
        co_await apri(nome);
        co_return;
    }
    QPointer<Quaderno> self(this);
    const Http::Esito<QByteArray> file = co_await get(u"/api/quaderno?nome="_s + esc(nome));
    if (!self) co_return;
    if (!file) {
        co_await avvisa(L::nonSiAllega() + file.errore.testo);
        co_return;
    }
    const QString titolo = titoloFile(nome);
    QJsonObject body;
    body.insert("nome"_L1, titolo);
    body.insert("testo"_L1, QString::fromUtf8(*file.valore)); // invalid sequences become U+FFFD
    const Http::Esito<QJsonObject> registrato = co_await post(u"/api/fonte"_s, body);
    if (!self) co_return;
    if (!registrato) {
        co_await avvisa(L::nonSiAllega() + registrato.errore.testo);
        co_return;
    }
    // A reply without an id is no failure: lessons start without one until a later registration.
    const QJsonValue id = registrato.valore->value("id"_L1);
    Fonte fonte{nome, id.isString() ? id.toString() : QString()};
    setFonte(std::move(fonte));
    // The screen and the lesson's state as they are now, when the reply has arrived.
    if (m_vista == u"benvenuto" || m_vista == u"base") {
        setVista(u"lezione"_s);
        setAperto(std::nullopt);
    }
    const bool inCorso = lezioneInCorso && lezioneInCorso();
    emit avvisoLezione((inCorso ? L::qProssima() : L::qPartaDa()).arg(titolo));
}

QCoro::Task<> Quaderno::base(QString nome) {
    QPointer<Quaderno> self(this);
    co_await apri(nome);
    if (!self || m_aperto != nome) co_return;
    setVista(u"base"_s);
    Fonte fonte{nome, QString()};
    setFonte(std::move(fonte));
    emit nuovaLezione();
}
