// The lesson's pictures for the lesson server (made by board/Fotografia): the panel check of a reply's
// new panel, and the student's drawing on a sheet (`Tratti`) with the tutor's marks that come back.
#include "Core/L.h"
#include "Lezione/Lezione.h"
#include "Lezione/Risposta.h"
#include "board/Fotografia.h"
#include "board/Strato.h"

#include <QPointer>

namespace {

// Server text on standard output: no control characters, no line breaks.
QString pulito(QString s) {
    // Newlines and tabs already count as control characters; U+2028 and U+2029 have categories of
    // their own, so they are named separately.
    s.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
               c.category() == QChar::Separator_Paragraph;
    });
    return s;
}

// Writes by byte count and flushes at once, so the line shows up even when standard output is a
// pipe. The caller supplies the line break.
void stampaRiga(const QString &riga) {
    const QByteArray b = riga.toUtf8();
    fwrite(b.constData(), 1, std::size_t(b.size()), stdout);
    fflush(stdout);
}

} // namespace

// --- the panel check

QCoro::Task<QJsonObject> Lezione::guardata(QJsonObject r) {
    // A reply without a filled element list or without an id goes back unchanged, before any busy
    // text is held.
    const std::optional<QJsonArray> elementi = Risposta::oggetti(r, "vignetta");
    const std::optional<QString> id = Risposta::testo(r, "id");
    if (!elementi || elementi->isEmpty() || !id) co_return r;

    // Only the session's life is checked across the waits here. A lesson replaced meanwhile is
    // noticed by `mostra`, which compares the generation as soon as this returns.
    QPointer<Lezione> self(this);
    const quint64 impegno = occupa(L::lezGuardo());
    std::vector<El> nuovi;
    for (const QJsonValue &v : Risposta::primi(*elementi, maxElementi))
        nuovi.push_back(El{v.toObject()});
    co_await caricaIcone(nuovi);
    if (!self) co_return r;
    // The new elements are laid out alone, without `m_impaginatore`, so neither the session's
    // layout nor its panels change before the verdict. `nullopt` means no replacement lines for
    // the picture.
    const std::optional<QString> immagine =
        Fotografia::jpeg(m_fotografo(impagina(nuovi), 760, 10, std::nullopt));
    // The check is optional: with no picture, or a failed request below, the reply goes on with
    // the panel it came with. Both ways out release the busy text first.
    if (!immagine) {
        libera(impegno);
        co_return r;
    }
    QJsonObject corpo;
    corpo.insert(QStringLiteral("id"), *id);
    corpo.insert(QStringLiteral("immagine"), *immagine);
    const Esito esito = co_await post(QStringLiteral("/api/lezione/guarda"), corpo);
    if (!self) co_return r;
    libera(impegno);
    if (!esito) co_return r;

    const QJsonObject &g = *esito.valore;
    // Only the JSON value true counts; a 1 or the string "true" does not.
    const bool rifatta = g.value(QLatin1String("rifatta")) == QJsonValue(true);
    const QString voto = g.contains(QLatin1String("voto"))
                             ? pulito(Risposta::comeTesto(g.value(QLatin1String("voto"))))
                             : QStringLiteral("?");
    const QString vedo = pulito(Risposta::comeTesto(g.value(QLatin1String("vedo"))));
    // With voto 4 and a redone panel the line reads "giudice: 4/5 → rifatta — " followed by
    // `vedo`; without a voto it starts "giudice: ?/5". It is printed whether or not the panel
    // changes.
    const QString riga = QStringLiteral("giudice: ") + voto + QStringLiteral("/5") +
                         (rifatta ? QStringLiteral(" → rifatta") : QString()) + QStringLiteral(" — ") + vedo +
                         u'\n';
    if (m_stampa)
        m_stampa(riga);
    else
        stampaRiga(riga);

    // A redone panel counts only as a list of elements with something in it.
    const std::optional<QJsonArray> rifatti = Risposta::oggetti(g, "vignetta");
    if (!rifatta || !rifatti || rifatti->isEmpty()) co_return r;
    // Only the panel and its `punta` are exchanged; lines, waiting state and step numbers stay
    // those of the first reply. Without a new `punta` the old one is removed, since it belonged to
    // the replaced panel.
    r.insert(QStringLiteral("vignetta"), *rifatti);
    if (g.contains(QLatin1String("punta")))
        r.insert(QStringLiteral("punta"), g.value(QLatin1String("punta")));
    else
        r.remove(QStringLiteral("punta"));
    co_return r;
}

// --- sending the drawing sheet

void Lezione::disegno(const QString &nota) { mandaDisegno(nota); }

// `nota` is taken by value because it must outlive the caller's string once the coroutine
// suspends.
QCoro::Task<> Lezione::mandaDisegno(QString nota) {
    if (!m_tratti.attivo() || !m_tratti.nuovi() || impegnata()) co_return;
    // A copy of the key: the active sheet may change while the request is out, and the answer must
    // still land on the sheet that was sent.
    const QString s = *m_tratti.attivo();
    if (!m_id) {
        avvisa(L::lezPrimaChiedi());
        co_return;
    }
    const std::vector<Vignetta> &tavola = m_tavola.vignette();
    const auto foglio =
        std::find_if(tavola.begin(), tavola.end(), [&](const Vignetta &v) { return v.chiave == s; });
    if (foglio == tavola.end()) co_return;

    // The picture first: the student's line appears only for a drawing that really leaves.
    const Tratti::Invio nuove = m_tratti.daMandare(s);
    const std::optional<QString> immagine =
        Fotografia::jpeg(m_fotografo({*foglio}, m_tratti.larghezza(), 0, nuove.linee));
    if (!immagine) {
        avvisa(L::lezNonMandato());
        co_return;
    }
    aggiungiBolle(
        {Battuta(QStringLiteral("u"),
                 nota.isEmpty() ? L::lezMioDisegno() : L::lezMioDisegno() + QStringLiteral(": ") + nota)});
    QPointer<Lezione> self(this);
    const quint64 generazione = m_generazione;
    const quint64 impegno = occupa(L::lezGuardaDisegno());
    QJsonObject corpo;
    corpo.insert(QStringLiteral("id"), *m_id);
    corpo.insert(QStringLiteral("immagine"), *immagine);
    corpo.insert(QStringLiteral("testo"), nota);
    const Esito esito = co_await post(QStringLiteral("/api/lezione/disegno"), corpo);
    // Nothing to release for an older generation: `nuova` has already cleared its busy texts.
    if (!self || generazione != m_generazione) co_return;
    libera(impegno);
    // On failure the lines are not marked as seen, so they still count as new and the same drawing
    // can be sent again.
    if (!esito) {
        avvisa(L::lezErrore() + esito.errore.testo);
        co_return;
    }
    const QJsonObject &d = *esito.valore;
    // Only the lines that were in the picture count as seen; those drawn meanwhile stay new.
    m_tratti.viste(s, nuove.serie);
    m_tratti.setSegni(s, Risposta::primi(Risposta::oggetti(d, "segni").value_or(QJsonArray()), maxSegni));
    const QJsonValue vignetta = d.value(QLatin1String("vignetta"));
    // A reply with a panel takes the whole path of `mostra`, including the check and the layout.
    // Any other only updates the id, says its lines and sets the state.
    if (vignetta.isArray() && !vignetta.toArray().isEmpty()) {
        co_await mostra(d);
        co_return;
    }
    if (const std::optional<QString> id = Risposta::testo(d, "id")) setId(*id);
    co_await parla(Risposta::testi(d, "bolle").value_or(QStringList()));
    // `parla` also returns early, without a word, when the lesson has changed, so the generation
    // is compared again before the state is touched.
    if (self && generazione == m_generazione) stato(d);
}
