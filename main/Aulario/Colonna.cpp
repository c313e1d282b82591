/*
 * Answers what the workspace column should show by reading the notebook's view, open file and
 * source afresh at each call, and hands the column's actions back to the notebook. The constructor
 * merges three notebook signals into one changed(), so the view re-reads its bindings when one of
 * them fires. schermo() is the base for the bar, the buttons and the source chip, so a new screen
 * name has to enter its list before they can react to it.
 */
#include "Aulario/Colonna.h"

using namespace Qt::StringLiterals;

Colonna::Colonna(Quaderno &q, QObject *parent) : QObject(parent), m_q(q) {
    for (auto segnale : {&Quaderno::vistaChanged, &Quaderno::apertoChanged, &Quaderno::fonteChanged})
        connect(&m_q, segnale, this, &Colonna::changed);
}

QString Colonna::schermo() const {
    static const QStringList schermi{u"lezione"_s, u"libreria"_s, u"base"_s, u"appunti"_s, u"codice"_s};
    return schermi.contains(m_q.vista()) ? m_q.vista() : u"benvenuto"_s;
}

bool Colonna::barra() const {
    const QString s = schermo();
    return s != u"benvenuto" && s != u"libreria";
}

bool Colonna::esegui() const {
    // Calling an empty std::function throws, so the rule is tested before use; until it is set,
    // the code screen shows the hint instead of Run.
    return schermo() == u"codice" && m_q.aperto() && eseguibile && eseguibile(m_q.aperto());
}

bool Colonna::suggerimento() const { return schermo() == u"codice" && !esegui(); }

bool Colonna::accanto() const { return schermo() == u"base"; }

bool Colonna::fonte() const { return m_q.fonte() && (schermo() == u"lezione" || accanto()); }

QString Colonna::nomeFonte() const { return m_q.fonte() ? nomeBreve(m_q.fonte()->nome) : QString(); }

// On the "base" screen the chip shows without a detach button.
bool Colonna::stacca() const { return fonte() && schermo() == u"lezione"; }

QString Colonna::simboloFonte() const { return accanto() ? u"square.split.2x1"_s : u"paperclip"_s; }

QString Colonna::libreria() const { return m_q.lab() + u"/libreria?in-chat&contesto=aulario"_s; }

bool Colonna::elimina() const { return barra() && m_q.aperto().has_value(); }

QString Colonna::nomeBreve(const QString &nome) {
    // Skipping empty parts makes "reti/tcp.lezione.json" give "tcp" with or without a trailing
    // slash.
    const QStringList pezzi = nome.split(u'/', Qt::SkipEmptyParts);
    return pezzi.isEmpty() ? QString() : QString(pezzi.last()).remove(u".lezione.json"_s);
}

void Colonna::chiedi(const QString &domanda) { m_q.lezione(domanda); }

void Colonna::nuovaLezione() { m_q.lezione(QString()); }

void Colonna::nuovo(const QString &tipo) { m_q.nuovo(tipo); }

void Colonna::eliminaAperto() { m_q.elimina(); }

void Colonna::staccaFonte() { m_q.setFonte(std::nullopt); }

bool Colonna::rilascia(const QStringList &testi, int offerte) {
    if (testi.isEmpty() || !(offerte & Qt::CopyAction)) return false;
    const QString nome = testi.first();
    const QList<FileQ> &file = m_q.file();
    if (std::none_of(file.cbegin(), file.cend(), [&](const FileQ &f) { return f.nome == nome; }))
        return false;
    emit allega(nome);
    return true;
}
