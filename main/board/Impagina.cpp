/*
 * Turns the lesson's elements into panels of pieces, and keeps enough state to go on when the list
 * grows. `impagina` passes each new element to `aggiungi`, which extends the raw panels, then has
 * `finisci` copy the raw pieces that may have changed into the finished ones and settle their
 * labels and box. The raw sheets are never settled themselves, because a later sketch may still be
 * traced into them.
 */
#include "board/Impagina.h"

#include <QSet>

#include <algorithm>

// A server id could already be spelled like a derived key: then more marks are added.
QString chiaveUnica(const QString &id, int indice, QSet<QString> &usate) {
    // For index 4, a second "a" becomes "a#4", or "a#4'" if that is taken too; an empty id becomes
    // "#4".
    QString chiave = id;
    if (chiave.isEmpty() || usate.contains(chiave)) {
        chiave = id + u'#' + QString::number(indice);
        while (usate.contains(chiave))
            chiave += u'\'';
    }
    usate.insert(chiave);
    return chiave;
}

void sciogliTesti(Foglio &foglio) {
    // A move changes only a label's height on the sheet, never its width: each is measured once.
    struct Etichettata {
        Etichetta *e;
        double larghezza;
    };
    // Holds pointers into `foglio.tratti`, which must not change size while the passes run.
    std::vector<Etichettata> etichette;
    for (Tratto &t : foglio.tratti)
        if (t.testo && !t.base && etichette.size() < maxEtichetteSciolte)
            etichette.push_back({&*t.testo, larghezza(*t.testo)});
    // Parting one pair can push a label onto a third, hence the repeated passes. They stop after
    // one without a move, or after twelve even if some labels still overlap.
    for (int pass = 0; pass < 12; ++pass) {
        bool mosso = false;
        for (std::size_t i = 0; i < etichette.size(); ++i) {
            for (std::size_t j = i + 1; j < etichette.size(); ++j) {
                const Etichettata &a = etichette[i], &b = etichette[j];
                // Worked out again for each pair, since an earlier pair in the same pass may have
                // moved either label.
                const QRectF ra = riquadro(*a.e, a.larghezza), rb = riquadro(*b.e, b.larghezza);
                const double dx = std::min(ra.right(), rb.right()) - std::max(ra.left(), rb.left());
                const double dy = std::min(ra.bottom(), rb.bottom()) - std::max(ra.top(), rb.top());
                if (!(dx > 1 && dy > -2)) continue;
                const bool aSopra = ra.top() <= rb.top();
                Etichetta *sopra = aSopra ? a.e : b.e, *sotto = aSopra ? b.e : a.e;
                const QRectF rs = aSopra ? ra : rb, rt = aSopra ? rb : ra;
                // Each label takes half the shift that leaves a gap of 3. With the upper at 0 to
                // 20 and the lower at 10 to 30, d = (20 + 3 - 10) / 2 = 6.5, giving -6.5 to 13.5
                // and 16.5 to 36.5. That gap is wider than the 2 tested above, so the pair is not
                // moved again.
                const double d = (rs.bottom() + 3 - rt.top()) / 2;
                sopra->punto.ry() -= d;
                sotto->punto.ry() += d;
                mosso = true;
            }
        }
        if (!mosso) break;
    }
}

void Impaginatore::aggiungi(const El &e, int indice) {
    const QString tipo = e.tipo();
    if (apreVignetta(tipo)) {
        // The default panel is counted too: after "v0" the first opened panel is number 2.
        Vignetta v{e.id(), int(m_grezze.size()) + 1, e.s("titolo"), {}, indice, false};
        v.chiave = chiaveUnica(v.id, indice, m_chiaviVignette);
        m_grezze.push_back(std::move(v));
        m_chiaviPezzi.clear();
        return;
    }
    if (m_grezze.empty()) {
        Vignetta v{QStringLiteral("v0"), 1, std::nullopt, {}, indice, false};
        m_chiaviVignette.insert(v.chiave);
        m_grezze.push_back(std::move(v));
        m_chiaviPezzi.clear();
    }
    std::vector<Pezzo> &pezzi = m_grezze.back().pezzi;
    Pezzo pezzo = Pezzo::da(e);
    if (pezzo.tipo == Pezzo::Tipo::Schizzo && !pezzi.empty() && pezzi.back().tipo == Pezzo::Tipo::Schizzo) {
        // Drawn into the sheet of the sketch before it, under that sketch's id.
        Pezzo &unito = pezzi.back();
        unito.foglio = m_schizzi.traccia(e.d, &unito.foglio);
        // A later caption replaces the earlier one; a merged sketch without a caption leaves it
        // alone.
        if (pezzo.didascalia) unito.didascalia = pezzo.didascalia;
        return;
    }
    if (pezzo.tipo == Pezzo::Tipo::Schizzo) pezzo.foglio = m_schizzi.traccia(e.d);
    pezzo.chiave = chiaveUnica(pezzo.id, indice, m_chiaviPezzi);
    pezzi.push_back(std::move(pezzo));
}

// Starts again from the raw piece each time, so labels are never shifted twice. The box comes last
// because it is computed from strokes whose labels have just moved.
void Impaginatore::finisci(std::size_t vignetta, std::size_t pezzo) {
    const Pezzo &grezzo = m_grezze[vignetta].pezzi[pezzo];
    Pezzo &finito = m_finite[vignetta].pezzi[pezzo];
    finito = grezzo;
    if (finito.tipo != Pezzo::Tipo::Schizzo) return;
    sciogliTesti(finito.foglio);
    finito.foglio.box = scatola(finito.foglio.tratti);
}

const std::vector<Vignetta> &Impaginatore::impagina(const std::vector<El> &elementi) {
    // The size test comes first so that `std::equal` cannot read past a shorter list. An unchanged
    // list also counts as a continuation.
    const bool continua = elementi.size() >= m_elementi.size() &&
                          std::equal(m_elementi.begin(), m_elementi.end(), elementi.begin());
    if (!continua) {
        m_elementi.clear();
        m_grezze.clear();
        m_finite.clear();
        m_schizzi = Schizzi();
        m_chiaviVignette.clear();
        m_chiaviPezzi.clear();
    }
    // What the appended elements can change: the last panel's trailing sketch (which a sketch may merge
    // into) and everything after it.
    std::size_t vignetta = m_grezze.empty() ? 0 : m_grezze.size() - 1;
    std::size_t pezzo = 0;
    if (!m_grezze.empty()) {
        const std::vector<Pezzo> &pezzi = m_grezze.back().pezzi;
        // Taken before the loop adds pieces: a last panel of three pieces gives 2 if it ends in a
        // sketch, otherwise 3.
        pezzo = pezzi.size() - (!pezzi.empty() && pezzi.back().tipo == Pezzo::Tipo::Schizzo ? 1 : 0);
    }
    for (std::size_t i = m_elementi.size(); i < elementi.size(); ++i) {
        aggiungi(elementi[i], int(i));
        m_elementi.push_back(elementi[i]);
    }
    m_finite.resize(m_grezze.size());
    for (std::size_t v = vignetta; v < m_grezze.size(); ++v) {
        Vignetta &finita = m_finite[v];
        const Vignetta &grezza = m_grezze[v];
        // Only the first panel revisited keeps finished pieces; those after it are new and start
        // from 0.
        const std::size_t da = v == vignetta ? std::min(pezzo, finita.pezzi.size()) : 0;
        std::vector<Pezzo> tenuti(std::make_move_iterator(finita.pezzi.begin()),
                                  std::make_move_iterator(finita.pezzi.begin() + qsizetype(da)));
        finita = Vignetta{grezza.id,    grezza.numero,       grezza.titolo, std::move(tenuti),
                          grezza.primo, grezza.foglioBianco, grezza.chiave};
        finita.pezzi.resize(grezza.pezzi.size());
        for (std::size_t p = da; p < grezza.pezzi.size(); ++p)
            finisci(v, p);
    }
    return m_finite;
}

std::vector<Vignetta> impagina(const std::vector<El> &elementi) {
    Impaginatore impaginatore;
    return impaginatore.impagina(elementi);
}

// The pointers lead into `vignette`, so the caller must keep that vector alive and unchanged while
// using them.
std::vector<std::pair<QString, const Foglio *>> fogliDi(const std::vector<Vignetta> &vignette) {
    std::vector<std::pair<QString, const Foglio *>> out;
    for (const Vignetta &v : vignette)
        for (const Pezzo &p : v.pezzi)
            if (p.tipo == Pezzo::Tipo::Schizzo) out.emplace_back(p.id, &p.foglio);
    return out;
}
