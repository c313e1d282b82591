#include "Aulario/AppuntiTesto.h"

#include "Aulario/Ortografia.h"
#include "Aulario/Quaderno.h"
#include "Aulario/TestoMostrato.h"
#include "Chat/L.h"

#include <QFontDatabase>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

AppuntiTesto::AppuntiTesto(QObject *parent) : QObject(parent) { setQuaderno(&Quaderno::shared()); }

void AppuntiTesto::setQuaderno(Quaderno *q) {
    if (m_q) disconnect(m_q, nullptr, this, nullptr);
    m_q = q;
    connect(q, &Quaderno::testoChanged, this, &AppuntiTesto::allinea);
    allinea();
}

void AppuntiTesto::setArea(QQuickItem *area) {
    if (m_area == area) return;
    m_area = area;
    if (QTextDocument *doc = documento()) m_sottolinea = new Sottolinea(doc);
    emit areaChanged();
    allinea();
}

QTextDocument *AppuntiTesto::documento() const {
    if (!m_area) return nullptr;
    auto *doc = m_area->property("textDocument").value<QQuickTextDocument *>();
    return doc ? doc->textDocument() : nullptr;
}

// The session's text into the area, only when the area shows something else: the user's own edits
// come back equal. The comparison is with the text as the area shows it, since the area reports line
// breaks and no-break spaces in its own form.
void AppuntiTesto::allinea() {
    m_mostrato = m_q ? TestoMostrato::mostrato(m_q->testo()) : QString();
    if (!m_area || !m_q || m_area->property("text").toString() == m_mostrato) return;
    m_sostituendo = true;
    m_area->setProperty("text", m_q->testo());
    m_sostituendo = false;
    m_ultimo = m_mostrato;
}

// Only a change of what the area shows is an edit: the area also reports its text when it was set, when
// it is made again and when the underlines change.
void AppuntiTesto::cambiato(const QString &testo, int cursore) {
    const QString prima = std::exchange(m_ultimo, testo);
    if (m_sostituendo || !m_q || testo == m_mostrato) return;
    m_q->scritto(TestoMostrato::modificato(m_q->testo(), m_mostrato, testo));
    correggiDopo(prima, testo, cursore);
}

// A word closed by one typed space or punctuation mark, misspelt, with exactly one suggestion: the
// suggestion takes its place, as an edit of its own that one undo takes back.
void AppuntiTesto::correggiDopo(const QString &prima, const QString &dopo, int cursore) {
    if (dopo.size() != prima.size() + 1 || cursore < 2 || cursore > dopo.size()) return;
    const QChar chiusura = dopo[cursore - 1];
    if (!(chiusura.isSpace() || chiusura.isPunct()) || chiusura == u'\'' || chiusura == u'’' ||
        chiusura == u'-')
        return;
    if (QStringView(dopo).left(cursore - 1) != QStringView(prima).left(cursore - 1) ||
        QStringView(dopo).mid(cursore) != QStringView(prima).mid(cursore - 1))
        return;
    int inizio = cursore - 1;
    while (inizio > 0 && (dopo[inizio - 1].isLetter() || dopo[inizio - 1].isMark()))
        --inizio;
    const int fine = cursore - 1;
    if (inizio > 0 && (dopo[inizio - 1].isDigit() || dopo[inizio - 1] == u'\'' || dopo[inizio - 1] == u'’'))
        return;
    const QString parola = dopo.mid(inizio, fine - inizio);
    const Ortografia &o = Ortografia::shared();
    if (parola.size() < 2 || parola.size() > 60 || o.corretta(parola)) return;
    const QStringList suggerite = o.suggerimentiLingua(parola);
    if (suggerite.size() != 1) return;
    // After this report has been handled: the area is not to be edited while it tells of an edit.
    QMetaObject::invokeMethod(
        this,
        [this, inizio, fine, parola, con = suggerite.first()] {
            if (m_ultimo.mid(inizio, fine - inizio) == parola) sostituisci(inizio, fine, con);
        },
        Qt::QueuedConnection);
}

void AppuntiTesto::sostituisci(int inizio, int fine, const QString &con) {
    QTextDocument *doc = documento();
    if (!doc || inizio < 0 || fine < inizio || fine > doc->characterCount() - 1) return;
    QTextCursor c(doc);
    c.beginEditBlock();
    c.setPosition(inizio);
    c.setPosition(fine, QTextCursor::KeepAnchor);
    c.insertText(con);
    c.endEditBlock();
}

void AppuntiTesto::selezionato(int inizio, int fine) {
    const int lunghezza = std::max(0, fine - inizio);
    if (inizio == m_selInizio && lunghezza == m_selLunghezza) return;
    m_selInizio = inizio;
    m_selLunghezza = lunghezza;
    emit selezioneChanged();
}

QString AppuntiTesto::ambito() const {
    return m_selLunghezza < 1 ? L::appuntiTutti() : L::appuntiSelezione();
}

QFont AppuntiTesto::font() {
    QFont f(QStringLiteral("serif"));
    for (const char *famiglia : {"IBM Plex Serif", "Georgia", "DejaVu Serif"})
        if (QFontDatabase::hasFamily(QLatin1StringView(famiglia))) {
            f.setFamily(QLatin1StringView(famiglia));
            break;
        }
    f.setPointSizeF(17);
    return f;
}

void AppuntiTesto::chiedi(int azione) {
    static const char *const azioni[] = {"correggi", "completa", "flashcard"};
    if (!m_q || azione < 0 || azione > 2 || m_q->pensa()) return;
    m_q->aiuta(QLatin1StringView(azioni[azione]),
               Quaderno::selezioneDi(m_mostrato, m_selInizio, m_selLunghezza));
}

int AppuntiTesto::punto() const {
    if (!m_q) return 0;
    return m_selLunghezza > 0 ? m_selInizio + m_selLunghezza : int(m_mostrato.size());
}

void AppuntiTesto::inserisci() {
    if (m_q) m_q->inserisci(punto());
}

void AppuntiTesto::vaiAFrase(const QString &frase) {
    if (!m_q || frase.isEmpty()) return;
    const qsizetype at = m_mostrato.indexOf(frase, 0, Qt::CaseSensitive);
    if (at < 0) return;
    emit salta(int(at), int(at + frase.size()));
}

QVariantMap AppuntiTesto::parolaA(int posizione) const {
    if (!m_q) return {};
    const QString &testo = m_mostrato;
    for (const Ortografia::Parola &p : Ortografia::parole(testo)) {
        if (posizione < p.inizio || posizione > p.fine) continue;
        const QString parola = testo.mid(p.inizio, p.fine - p.inizio);
        const bool sbagliata = !Ortografia::shared().corretta(parola);
        return {{QStringLiteral("inizio"), int(p.inizio)},
                {QStringLiteral("fine"), int(p.fine)},
                {QStringLiteral("sbagliata"), sbagliata},
                {QStringLiteral("suggerimenti"),
                 sbagliata ? Ortografia::shared().suggerimenti(parola) : QStringList()}};
    }
    return {};
}

qreal AppuntiTesto::margine(qreal larghezza) { return std::max<qreal>(28, (larghezza - 720) / 2); }
