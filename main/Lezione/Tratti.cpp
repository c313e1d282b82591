/*
 * Keeps the drawn lines and the tutor's marks in one map each, by sheet key, and tells the board
 * of changes through signals. Every change to the lines is made on a copy of the map and stored by
 * `setLinee`, which also works out whether `nuovi` flipped. For sending, `daMandare` collects the
 * unseen lines with their serials, and `viste` later marks those serials as seen; from then on
 * `annulla` and `cancella` leave these lines alone.
 */
#include "Lezione/Tratti.h"

#include "board/Strato.h"

#include <algorithm>

std::vector<Linea> Tratti::linee(const QString &chiave) const {
    std::vector<Linea> out;
    const auto it = m_linee.find(chiave);
    if (it != m_linee.end())
        for (const Tracciato &t : it->second)
            out.push_back(t.linea);
    return out;
}

QVariantMap Tratti::lineeMappa() const {
    QVariantMap out;
    for (const auto &[chiave, tratti] : m_linee) {
        QVariantList lista;
        for (const Tracciato &t : tratti)
            lista.append(variante(t.linea));
        out.insert(chiave, lista);
    }
    return out;
}

QVariantMap Tratti::segniMappa() const {
    QVariantMap out;
    for (const auto &[chiave, segni] : m_segni)
        out.insert(chiave, segni.toVariantList());
    return out;
}

// Looks at the active sheet only: unseen lines on another sheet do not count until that sheet
// becomes active.
bool Tratti::nuovi() const {
    if (!m_attivo) return false;
    const auto it = m_linee.find(*m_attivo);
    if (it == m_linee.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [](const Tracciato &t) { return !t.linea.visto; });
}

void Tratti::setLarghezza(double w) {
    if (m_larghezza == w) return;
    m_larghezza = w;
    emit larghezzaChanged();
}

void Tratti::traccia(const QString &chiave, const QVariantList &punti) {
    if (punti.isEmpty()) return;
    Linea linea;
    for (const QVariant &p : punti)
        linea.punti.push_back(p.toPointF());
    std::map<QString, std::vector<Tracciato>> linee = m_linee;
    // Serials run on across all sheets, so a serial names one line in the whole object.
    linee[chiave].push_back({linea, m_prossimoTracciato++});
    setLinee(std::move(linee));
    // Comes after the line is stored, so `setAttivo` can see it. With A active and empty, a first
    // line on B leaves `nuovi` false inside `setLinee`; switching to B then turns it true and
    // notifies.
    setAttivo(chiave);
}

void Tratti::annulla() {
    if (!m_attivo || !m_linee.contains(*m_attivo)) return;
    std::map<QString, std::vector<Tracciato>> linee = m_linee;
    std::vector<Tracciato> &mie = linee[*m_attivo];
    // Searches from the newest line back and removes the first unseen one. When all are seen, the
    // copy is dropped and no signal goes out.
    for (auto it = mie.rbegin(); it != mie.rend(); ++it) {
        if (it->linea.visto) continue;
        // `erase` needs a forward iterator, and `base()` points one past the element. For the line
        // at index 1, `it.base()` is index 2 and `std::next(it).base()` is index 1.
        mie.erase(std::next(it).base());
        setLinee(std::move(linee));
        return;
    }
}

void Tratti::cancella() {
    if (!m_attivo || !m_linee.contains(*m_attivo)) return;
    std::map<QString, std::vector<Tracciato>> linee = m_linee;
    std::erase_if(linee[*m_attivo], [](const Tracciato &t) { return !t.linea.visto; });
    setLinee(std::move(linee));
}

Tratti::Invio Tratti::daMandare(const QString &chiave) const {
    Invio out;
    const auto it = m_linee.find(chiave);
    if (it == m_linee.end()) return out;
    for (const Tracciato &t : it->second) {
        if (t.linea.visto) continue;
        out.linee.push_back(t.linea);
        out.serie.insert(t.n);
    }
    return out;
}

void Tratti::viste(const QString &chiave, const QSet<quint64> &serie) {
    if (!m_linee.contains(chiave)) return;
    std::map<QString, std::vector<Tracciato>> linee = m_linee;
    // Matches by serial, not by position. If 4 and 5 went out and 6 was drawn meanwhile, 6 stays
    // unseen and goes with the next drawing.
    for (Tracciato &t : linee[chiave])
        if (serie.contains(t.n)) t.linea.visto = true;
    setLinee(std::move(linee));
}

void Tratti::setSegni(const QString &chiave, QJsonArray segni) {
    std::map<QString, QJsonArray> tutti = m_segni;
    tutti[chiave] = std::move(segni);
    setSegni(std::move(tutti));
}

void Tratti::setAttivo(std::optional<QString> v) {
    if (m_attivo == v) return;
    // Must be read before the switch, because `nuovi` depends on the active sheet.
    const bool prima = nuovi();
    m_attivo = std::move(v);
    emit attivoChanged();
    nuoviForse(prima);
}

// The serial counter is not reset, so a late `viste` for lines from before the clearing cannot
// match a line drawn after it.
void Tratti::svuota() {
    setLinee({});
    setSegni(std::map<QString, QJsonArray>{});
}

void Tratti::setLinee(std::map<QString, std::vector<Tracciato>> v) {
    const bool prima = nuovi();
    m_linee = std::move(v);
    emit lineeChanged();
    nuoviForse(prima);
}

void Tratti::setSegni(std::map<QString, QJsonArray> v) {
    m_segni = std::move(v);
    emit segniChanged();
}

void Tratti::nuoviForse(bool prima) {
    if (nuovi() != prima) emit nuoviChanged();
}
