// The notes assistant: its request, the proposal panel's content and the ways of applying a proposal.
#include "Aulario/Quaderno.h"
#include "Aulario/TestoMostrato.h"
#include "Core/L.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QVariantMap>

using namespace Qt::StringLiterals;

QCoro::Task<> Quaderno::aiuta(QString azione, QString selezione) {
    setAzione(azione);
    setPensa(true);
    setProposta(std::nullopt);
    // A count instead of the name also notices a file left and reopened: asked at 4, another file
    // makes it 5, the return 6, and the answer is dropped.
    const quint64 perFile = m_cambiAperto;
    QJsonObject body;
    body.insert("azione"_L1, azione);
    body.insert("testo"_L1, testo());
    body.insert("selezione"_L1, selezione);
    QPointer<Quaderno> self(this);
    const Http::Esito<QJsonObject> esito = co_await post(u"/api/appunti/aiuta"_s, body);
    if (!self) co_return;
    // A proposal belongs to the file it was asked for: another file opened since drops it.
    if (perFile == m_cambiAperto) {
        std::optional<Proposta> proposta;
        if (esito) proposta = Proposta::read(*esito.valore);
        if (proposta)
            setProposta(std::move(proposta));
        else
            setStato(L::qNonRiuscito() + (esito ? L::qIllegibile() : esito.errore.testo));
    }
    // Outside the test above, so a dropped answer also ends the busy line. Its propostaChanged
    // makes the panel show a proposal stored while m_pensa was still true.
    setPensa(false);
}

QString Quaderno::conAggiunta(const QString &testo, qsizetype punto, const QString &aggiunta) {
    // With "ab" and "X", point 1 gives "a\nX\nb"; point 9 is clamped to 2 and gives "ab\nX\n".
    punto = std::clamp<qsizetype>(punto, 0, testo.size());
    return testo.left(punto) + u'\n' + aggiunta + u'\n' + testo.mid(punto);
}

QString Quaderno::conCarte(const QString &testo, const QList<Carta> &carte) {
    QStringList righe;
    for (const Carta &c : carte)
        righe.append(u"- **"_s + c.fronte + u"** — "_s + c.retro);
    // Trailing blanks go so that one empty line precedes the heading: "Note \n\n" with a card A, B
    // ends as "Note\n\n## Flashcard\n- **A** — B\n".
    static const QRegularExpression spaziInFondo(u"\\s+$"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString base = testo;
    base.remove(spaziInFondo);
    return base + u"\n\n## Flashcard\n"_s + righe.join(u'\n') + u'\n';
}

QString Quaderno::selezioneDi(const QString &testo, qsizetype inizio, qsizetype lunghezza) {
    // mid() alone would shorten a range that runs past the end: in a text of 5, start 3 with
    // length 3 gives "", with length 2 the last two units.
    if (inizio < 0 || lunghezza < 0 || inizio + lunghezza > testo.size()) return {};
    return testo.mid(inizio, lunghezza);
}

void Quaderno::inserisci(int punto) {
    if (!m_proposta) return;
    // Copied first, since clearing the proposal destroys it.
    const QString aggiunta = m_proposta->aggiunta;
    setProposta(std::nullopt);
    // The point counts in the text as shown, so the insertion is made there and modificato carries
    // it back to the stored text; scritto then schedules the autosave.
    const QString mostrato = TestoMostrato::mostrato(testo());
    scritto(TestoMostrato::modificato(testo(), mostrato, conAggiunta(mostrato, punto, aggiunta)));
}

void Quaderno::aggiungiCarte() {
    if (!m_proposta) return;
    const QList<Carta> carte = m_proposta->carte;
    setProposta(std::nullopt);
    const QString mostrato = TestoMostrato::mostrato(testo());
    scritto(TestoMostrato::modificato(testo(), mostrato, conCarte(mostrato, carte)));
}

QString Quaderno::pannello() const {
    // The busy state comes before any proposal. Past it, every action other than the two named
    // below shows the cards panel.
    if (m_pensa) return u"pensa"_s;
    if (!m_proposta) return {};
    if (m_azione == u"correggi" || m_azione == u"completa") return m_azione;
    return u"flashcard"_s;
}

QVariantList Quaderno::noteProposta() const {
    QVariantList out;
    if (m_proposta)
        for (const NotaQ &n : m_proposta->note)
            out.append(QVariantMap{
                {u"frase"_s, n.frase}, {u"nota"_s, n.nota}, {u"chip"_s, u"«"_s + n.frase + u"»"_s}});
    return out;
}

QString Quaderno::aggiunta() const { return m_proposta ? m_proposta->aggiunta : QString(); }

// Only "riga" is escaped; "fronte" and "retro" carry the server's text unchanged.
QVariantList Quaderno::carteProposta() const {
    QVariantList out;
    if (m_proposta)
        for (const Carta &c : m_proposta->carte)
            // Server text escaped: the line is shown as styled text for its bold front.
            out.append(QVariantMap{
                {u"fronte"_s, c.fronte},
                {u"retro"_s, c.retro},
                {u"riga"_s, u"<b>"_s + c.fronte.toHtmlEscaped() + u"</b> — "_s + c.retro.toHtmlEscaped()}});
    return out;
}

QString Quaderno::titoloCarte() const {
    return L::qFlashcard().arg(m_proposta ? m_proposta->carte.size() : 0);
}
