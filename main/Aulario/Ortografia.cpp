/*
 * Checks spelling with the Hunspell dictionaries found on the system and underlines misspelt words
 * in the notes. The highlighter receives one block of text at a time, splits it with parole() and
 * asks corretta() about each word, which keeps its verdicts because a block is highlighted again
 * as it is edited. Suggestions are a separate path that puts the interface language first.
 */
#include "Aulario/Ortografia.h"

#include "Core/L.h"
#include "Kit/Ink.h"

#include <QFileInfo>

#include <hunspell/hunspell.hxx>

Ortografia &Ortografia::shared() {
    static Ortografia ortografia; // main thread only
    return ortografia;
}

Ortografia::Ortografia() {
    const QString cartella = qEnvironmentVariable("LUMETTO_HUNSPELL", QStringLiteral("/usr/share/hunspell"));
    for (const char *lingua : {"en_US", "it_IT"}) {
        const QString base = cartella + u'/' + QLatin1StringView(lingua);
        // A dictionary needs both its files; a language lacking either is left out and the others
        // still load.
        if (!QFileInfo::exists(base + ".aff") || !QFileInfo::exists(base + ".dic")) continue;
        m_dizionari.push_back(
            Dizionario{QString::fromLatin1(lingua),
                       std::make_unique<Hunspell>(QFile::encodeName(base + ".aff").constData(),
                                                  QFile::encodeName(base + ".dic").constData())});
    }
}

bool Ortografia::corretta(const QString &parola) const {
    if (!attiva()) return true;
    // Notes repeat their words: each is asked of the dictionaries once (a bounded memory of verdicts).
    if (const auto visto = m_verdetti.constFind(parola); visto != m_verdetti.cend()) return *visto;
    const std::string utf8 = parola.toStdString();
    bool si = false;
    // One dictionary accepting the word is enough, so Italian and English can mix in the same
    // notes; once one accepts it, the rest aren't asked.
    for (const Dizionario &d : m_dizionari)
        si = si || d.hunspell->spell(utf8);
    // Emptied before the insertion, and whole, so the table never grows past maxVerdetti and no
    // order of use has to be kept.
    if (m_verdetti.size() >= maxVerdetti) m_verdetti.clear();
    m_verdetti.insert(parola, si);
    return si;
}

static QString linguaInterfaccia() { return L::it() ? QStringLiteral("it_IT") : QStringLiteral("en_US"); }

static void aggiungi(QStringList &out, Hunspell &h, const std::string &parola) {
    for (const std::string &s : h.suggest(parola)) {
        const QString suggerita = QString::fromStdString(s);
        if (!out.contains(suggerita)) out.append(suggerita);
    }
}

QStringList Ortografia::suggerimenti(const QString &parola) const {
    QStringList out = suggerimentiLingua(parola);
    // The other languages come after, and aggiungi() drops a suggestion already listed, so the
    // interface language's order stands.
    for (const Dizionario &d : m_dizionari)
        if (d.lingua != linguaInterfaccia()) aggiungi(out, *d.hunspell, parola.toStdString());
    return out;
}

QStringList Ortografia::suggerimentiLingua(const QString &parola) const {
    QStringList out;
    for (const Dizionario &d : m_dizionari)
        if (d.lingua == linguaInterfaccia()) aggiungi(out, *d.hunspell, parola.toStdString());
    return out;
}

std::vector<Ortografia::Parola> Ortografia::parole(const QString &testo) {
    std::vector<Parola> out;
    qsizetype i = 0;
    while (i < testo.size()) {
        if (!testo[i].isLetter()) {
            ++i;
            continue;
        }
        qsizetype fine = i;
        bool cifre = false;
        while (fine < testo.size() && (testo[fine].isLetterOrNumber() || testo[fine].isMark())) {
            cifre = cifre || testo[fine].isDigit();
            ++fine;
        }
        // Single letters, words with a digit and runs over 60 units are left unchecked: "l'acqua"
        // yields only "acqua", as [2, 7), and "h2o" yields nothing.
        if (!cifre && fine - i >= 2 && fine - i <= 60) out.push_back({i, fine});
        // The run holds at least the letter it began with, so the scan always advances.
        i = fine;
    }
    return out;
}

void Sottolinea::highlightBlock(const QString &text) {
    const Ortografia &o = Ortografia::shared();
    if (!o.attiva()) return;
    QTextCharFormat sbagliata;
    sbagliata.setFontUnderline(true);
    sbagliata.setUnderlineColor(Ink::refuso());
    sbagliata.setForeground(Ink::refuso());
    // Positions count from the start of this block, as setFormat() expects, and the end becomes a
    // length.
    for (const Ortografia::Parola &p : Ortografia::parole(text))
        if (!o.corretta(text.mid(p.inizio, p.fine - p.inizio)))
            setFormat(int(p.inizio), int(p.fine - p.inizio), sbagliata);
}
