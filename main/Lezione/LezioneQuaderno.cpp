// Saving a lesson into the notebook as a ".lezione.json" file, and reopening one.
#include "Core/L.h"
#include "Lezione/Lezione.h"
#include "Lezione/Risposta.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

const QString estensione = QStringLiteral(".lezione.json");

// The first `n` user-perceived characters.
QString primi(const QString &s, int n) {
    // Counting by grapheme never splits a letter from its combining accent: "perché" written with
    // a separate accent is 6 characters but 7 code units, and n = 6 keeps all 7. A shorter text
    // comes back whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int contati = 0;
    qsizetype fine = 0;
    while (contati < n && finder.toNextBoundary() != -1) {
        fine = finder.position();
        ++contati;
    }
    return s.left(fine);
}

// Plain spaces are enough here: `proposta` has already removed tabs and every other kind of white
// space.
QString senzaSpazi(QString s) {
    while (s.startsWith(u' '))
        s.remove(0, 1);
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

// "Perché il cielo è blu?" gives "lezioni/Perché il cielo è blu.lezione.json". Slashes and dots
// are dropped too, so a question cannot add folders or an extension of its own.
QString Lezione::proposta(const QString &domanda) {
    static const QRegularExpression fuori(QStringLiteral("[^\\p{L}\\p{N} _\\-]"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString nome = primi(senzaSpazi(QString(domanda).remove(fuori)), 60);
    // A question made only of signs, such as "?!", leaves nothing, and a fixed name steps in.
    if (nome.isEmpty()) nome = QStringLiteral("lezione");
    return QStringLiteral("lezioni/") + nome + estensione;
}

void Lezione::startSalva() { salva(); }

QCoro::Task<> Lezione::salva() {
    if (!m_taccuino.chiediNome) co_return;
    QPointer<Lezione> self(this);
    const std::optional<QString> scelto =
        co_await m_taccuino.chiediNome(L::lezSalvaCome(), QString(), proposta(m_domanda));
    // A cancelled dialog and an empty name both end the save without a message.
    if (!self || !scelto || scelto->isEmpty()) co_return;
    QString nome = *scelto;
    // "cielo" becomes "cielo.lezione.json", while a name that already ends so is kept. The
    // comparison is case-sensitive.
    if (!nome.endsWith(estensione)) nome += estensione;

    // Lesson and conversation are read after the name dialog and turned into bytes before the next
    // wait, so the file holds one consistent moment.
    QJsonArray elementi, bolle;
    for (const El &e : m_elementi)
        elementi.append(e.d);
    for (const Battuta &b : m_bolle.righe()) {
        QJsonObject riga;
        riga.insert(QStringLiteral("chi"), b.chi);
        riga.insert(QStringLiteral("testo"), b.testo);
        bolle.append(riga);
    }
    QJsonObject file;
    file.insert(QStringLiteral("titolo"), m_domanda.isEmpty() ? QStringLiteral("lezione") : m_domanda);
    file.insert(QStringLiteral("elementi"), elementi);
    file.insert(QStringLiteral("punta"), QJsonArray::fromStringList(m_punta));
    file.insert(QStringLiteral("bolle"), bolle);
    const QByteArray testo = QJsonDocument(file).toJson(QJsonDocument::Compact);

    // Starts out as an error, so a notebook without `put` reports a failed save; an answer without
    // an error from `put` clears it.
    std::optional<QString> errore = L::erroreLab();
    if (m_taccuino.put) errore = co_await m_taccuino.put(nome, testo);
    if (!self) co_return;
    if (errore) {
        avvisa(L::lezNonSalvata() + *errore);
        co_return;
    }
    avvisa(L::lezSalvata() + nome);
    apriNelQuaderno(nome);
    if (m_taccuino.aggiorna) co_await m_taccuino.aggiorna();
}

QCoro::Task<> Lezione::riapri(QByteArray byte) {
    const QJsonDocument doc = QJsonDocument::fromJson(byte);
    // Checked before `nuova`, so an unreadable file leaves the current lesson as it is.
    if (!doc.isObject()) co_return;
    const QJsonObject file = doc.object();
    nuova();
    QPointer<Lezione> self(this);
    // Taken after `nuova`, which raises the number; a value read earlier would make this reopening
    // look outdated to itself.
    const quint64 generazione = m_generazione;
    // A saved file is outside input like a reply: it brings no more elements than a lesson may hold, which
    // is all a lesson the app saved can have.
    std::vector<El> elementi;
    for (const QJsonValue &v :
         Risposta::primi(Risposta::oggetti(file, "elementi").value_or(QJsonArray()), maxElementiLezione))
        elementi.push_back(El{v.toObject()});
    co_await caricaIcone(elementi);
    // From here on nothing suspends, so no other request can slip between the field writes.
    if (!self || generazione != m_generazione) co_return;

    QList<Battuta> bolle;
    const QJsonValue righe = file.value(QLatin1String("bolle"));
    for (const QJsonValue &v : righe.toArray()) {
        const QJsonObject riga = v.toObject();
        // A line without `chi` counts as the assistant's ("v") and one without `testo` as empty; a
        // value of another type, such as a number, makes the line unreadable.
        const QJsonValue chi = riga.value(QLatin1String("chi")), testo = riga.value(QLatin1String("testo"));
        if (!v.isObject() || !(chi.isUndefined() || chi.isString()) ||
            !(testo.isUndefined() || testo.isString())) {
            bolle.clear(); // one unreadable line: no conversation at all
            break;
        }
        bolle.append(Battuta(chi.isString() ? chi.toString() : QStringLiteral("v"), testo.toString()));
    }

    setDomanda(Risposta::testo(file, "titolo").value_or(QString()));
    // Counted before the move empties the local list.
    const int quanti = int(elementi.size());
    setElementi(std::move(elementi));
    setPunta(Risposta::testi(file, "punta").value_or(QStringList()));
    setVistiFino(quanti); // every panel already seen: no reveal replays
    // Lays out `m_elementi`, so it has to follow `setElementi`.
    setVignette(m_impaginatore.impagina(m_elementi));
    sostituisciBolle(std::move(bolle));
    // `nuova` left the id empty and no request is made here, so the reopened lesson is not
    // resumed: the next typed text starts a new question.
    setAttesa(Attesa::Fine);
    setAvanzamento(L::lezDalQuaderno());
}
