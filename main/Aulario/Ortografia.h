#pragma once
// Spell checking of notes with hunspell and the dictionaries of the interface languages (English and
// Italian): a word is misspelt when no dictionary knows it; suggestions come from the interface
// language's dictionary first. Dictionaries load once, on first use; a missing one is left out.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>

#include <memory>
#include <vector>

class Hunspell;

class Ortografia {
public:
    static Ortografia &shared();

    bool attiva() const { return !m_dizionari.empty(); }
    bool corretta(const QString &parola) const;
    QStringList suggerimenti(const QString &parola) const;
    // The interface language's dictionary's alone: what the automatic correction goes by.
    QStringList suggerimentiLingua(const QString &parola) const;

    // The words of a text a spell checker looks at: runs of letters (an apostrophe splits "l'albero"),
    // two letters or more, within 60 UTF-16 units; each as [start, end).
    struct Parola {
        qsizetype inizio, fine;
    };
    static std::vector<Parola> parole(const QString &testo);

private:
    Ortografia();
    struct Dizionario {
        QString lingua;
        std::unique_ptr<Hunspell> hunspell;
    };
    std::vector<Dizionario> m_dizionari;
    static constexpr qsizetype maxVerdetti = 100000;
    mutable QHash<QString, bool> m_verdetti;
};

// Underlines the misspelt words of a document in the misspelling colour.
class Sottolinea : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override;
};
