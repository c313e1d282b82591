#include "Aulario/AppuntiTesto.h"

#include "Aulario/Ortografia.h"
#include "Aulario/Quaderno.h"
#include "Aulario/TestoMostrato.h"
#include "Core/L.h"

#include <QFontDatabase>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

AppuntiTesto::AppuntiTesto(QObject *parent) : QObject(parent) { setQuaderno(&Quaderno::shared()); }

// The session reads the edited text while this editor can still give it.
AppuntiTesto::~AppuntiTesto() {
    if (m_q) m_q->testo();
}

void AppuntiTesto::setQuaderno(Quaderno *q) {
    if (m_q) {
        m_q->testo();
        disconnect(m_q, nullptr, this, nullptr);
    }
    m_q = q;
    connect(q, &Quaderno::testoChanged, this, &AppuntiTesto::allinea);
    allinea();
}

void AppuntiTesto::setArea(QQuickItem *area) {
    if (m_area == area) return;
    if (QTextDocument *doc = documento()) disconnect(doc, nullptr, this, nullptr);
    m_area = area;
    if (QTextDocument *doc = documento()) {
        // Before the underlines: an edit is taken in before the underlines report their own stretches.
        connect(doc, &QTextDocument::contentsChange, this, &AppuntiTesto::cambiato);
        m_sottolinea = new Sottolinea(doc);
    }
    // Once laid out, and after the layout pass that gave the width.
    if (m_area)
        connect(
            m_area, &QQuickItem::widthChanged, this,
            [this] {
                if (!m_allineata) allinea();
            },
            Qt::QueuedConnection);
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
    if (m_scrivendo) return; // this editor's own edit: the area has it already
    m_file = m_q ? m_q->testo() : QString();
    m_mostrato = TestoMostrato::mostrato(m_file);
    m_mostratoFile = m_mostrato;
    m_allineata = m_area && m_area->property("text").toString() == m_mostrato;
    // An area not yet laid out would wrap the whole text at no width first: the text waits for its width.
    if (m_allineata || !m_area || !m_q || m_area->width() <= 0) return;
    m_sostituendo = true;
    m_area->setProperty("text", m_q->testo());
    m_sostituendo = false;
    m_allineata = m_area->property("text").toString() == m_mostrato;
}

// The length of the document's plain text: the last block's end is no character of it.
static int lunghezzaDi(const QTextDocument &doc) { return doc.characterCount() - 1; }

// The stretch of the document from `inizio` in the area's plain form.
static QString comeMostrato(QTextDocument &doc, int inizio, int fine) {
    QTextCursor c(&doc);
    c.setPosition(inizio);
    c.setPosition(fine, QTextCursor::KeepAnchor);
    QString s = c.selectedText();
    for (QChar &ch : s)
        switch (ch.unicode()) {
        case 0xFDD0: // a frame's start and end marks
        case 0xFDD1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            ch = u'\n';
            break;
        case QChar::Nbsp:
            ch = u' ';
            break;
        default:
            break;
        }
    return s;
}

// A change the document reports: only a change of what the area shows is an edit (the underlines
// report their stretch too). The session is told at once and reads the text when it needs it.
void AppuntiTesto::cambiato(int inizio, int tolti, int aggiunti) {
    QTextDocument *doc = documento();
    if (m_sostituendo || !m_q || !doc || inizio < 0) return;
    // An area not yet complete shows the text it was given only when it completes: until then what it
    // reports is that text arriving, not an edit.
    if (!m_allineata) {
        if (lunghezzaDi(*doc) == m_mostrato.size()) m_allineata = doc->toPlainText() == m_mostrato;
        return;
    }
    const int lunghezza = lunghezzaDi(*doc);
    const int da = std::min<int>(inizio, int(m_mostrato.size()));
    const int via = std::min<int>(tolti, int(m_mostrato.size()) - da);
    const QString aggiunto = comeMostrato(*doc, std::min(inizio, lunghezza), std::min(inizio + aggiunti, lunghezza));
    QString tolto;
    if (m_mostrato.size() - via + aggiunto.size() == lunghezza) {
        if (QStringView(m_mostrato).mid(da, via) == aggiunto) return;
        tolto = m_mostrato.mid(da, via);
        m_mostrato.replace(da, via, aggiunto);
    } else {
        // A report that does not add up (the area setting a text it was given before it was complete):
        // the whole text, once.
        QString tutto = doc->toPlainText();
        if (tutto == m_mostrato) return;
        m_mostrato = std::move(tutto);
    }
    m_scrivendo = true;
    m_q->scrittoDa([self = QPointer(this)] { return self ? self->leggi() : QString(); });
    m_scrivendo = false;
    correggiDopo(da, tolto, aggiunto);
}

// The session's text now: the file with the stretch the user changed since the last reading.
QString AppuntiTesto::leggi() {
    m_file = TestoMostrato::modificato(m_file, m_mostratoFile, m_mostrato);
    m_mostratoFile = m_mostrato;
    return m_file;
}

// A word closed by one typed space or punctuation mark, misspelt, with exactly one suggestion: the
// suggestion takes its place, as an edit of its own that one undo takes back.
void AppuntiTesto::correggiDopo(int inizio, const QString &tolto, const QString &aggiunto) {
    if (!tolto.isEmpty() || aggiunto.size() != 1 || inizio < 1) return;
    const QChar chiusura = aggiunto[0];
    if (!(chiusura.isSpace() || chiusura.isPunct()) || chiusura == u'\'' || chiusura == u'’' ||
        chiusura == u'-')
        return;
    const QString &testo = m_mostrato;
    const int fine = inizio;
    while (inizio > 0 && (testo[inizio - 1].isLetter() || testo[inizio - 1].isMark()))
        --inizio;
    if (inizio > 0 && (testo[inizio - 1].isDigit() || testo[inizio - 1] == u'\'' || testo[inizio - 1] == u'’'))
        return;
    const QString parola = testo.mid(inizio, fine - inizio);
    const Ortografia &o = Ortografia::shared();
    if (parola.size() < 2 || parola.size() > 60 || o.corretta(parola)) return;
    const QStringList suggerite = o.suggerimentiLingua(parola);
    if (suggerite.size() != 1) return;
    // After this report has been handled: the area is not to be edited while it tells of an edit.
    QMetaObject::invokeMethod(
        this,
        [this, inizio, fine, parola, con = suggerite.first()] {
            if (m_mostrato.mid(inizio, fine - inizio) == parola) sostituisci(inizio, fine, con);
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

// The first of these families that is installed, else the system's serif, at `pixel` pixels.
static QFont serif(std::initializer_list<const char *> famiglie, int pixel) {
    QFont f(QStringLiteral("serif"));
    for (const char *famiglia : famiglie)
        if (QFontDatabase::hasFamily(QLatin1StringView(famiglia))) {
            f.setFamily(QLatin1StringView(famiglia));
            break;
        }
    f.setPixelSize(pixel);
    return f;
}

QFont AppuntiTesto::font() { return serif({"IBM Plex Serif", "Georgia", "DejaVu Serif"}, 17); }

QFont AppuntiTesto::fontAggiunta() { return serif({"Georgia", "IBM Plex Serif", "DejaVu Serif"}, 15); }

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
