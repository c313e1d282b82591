#pragma once
// Layout of a lesson's elements into numbered panels: panel openers start panels (a default "v0" panel
// takes what comes before any), every other element becomes a piece of the last panel, and sketches are
// traced from one random stream that starts at seed 1 and runs from sketch to sketch, so the same list
// always gives the same strokes. A sketch right after a sketch in the same panel draws into that sheet; a
// sketch whose "base" names an earlier sketch begins with its strokes, faint. Finally every sheet's
// labels are moved apart and its box fixed.
#include "board/Vignetta.h"

#include "Schizzo/Schizzi.h"

#include <QSet>

#include <utility>
#include <vector>

std::vector<Vignetta> impagina(const std::vector<El> &elementi);

// The sketch pieces of the panels in order, each with its id: what a stroke dump lists.
std::vector<std::pair<QString, const Foglio *>> fogliDi(const std::vector<Vignetta> &vignette);

// A key that `usate` lacks: `id` when it is not empty and new, else one made from `indice`; added to `usate`.
QString chiaveUnica(const QString &id, int indice, QSet<QString> &usate);

// Moves overlapping labels of a sheet apart vertically (base strokes stay where they are). Every pass
// compares every pair, so only the first labels of a sheet take part; the others stay where traced.
void sciogliTesti(Foglio &foglio);
inline constexpr std::size_t maxEtichetteSciolte = 300;

// Layout that remembers its last list: a list that only appends elements to it continues from the
// unfinished sheets and the generator state, so only the panel that grows and the new ones cost anything.
// Any other list is laid out from the start. Both give exactly what `impagina` gives.
class Impaginatore {
public:
    const std::vector<Vignetta> &impagina(const std::vector<El> &elementi);
    const std::vector<Vignetta> &vignette() const { return m_finite; }
    // The generator state the next sketch would start from.
    quint32 seme() const { return m_schizzi.seme(); }

private:
    void aggiungi(const El &e, int indice);
    void finisci(std::size_t vignetta, std::size_t pezzo);

    std::vector<El> m_elementi;
    std::vector<Vignetta> m_grezze; // sheets as traced, before labels and boxes are settled
    std::vector<Vignetta> m_finite;
    Schizzi m_schizzi;
    // The keys given so far to panels, and to the pieces of the last panel (the only one that grows).
    QSet<QString> m_chiaviVignette, m_chiaviPezzi;
};
