/*
 * Serves the laid-out panels to QML as two nested list models: `Vignette` has a row per panel, and
 * each row owns a `Pezzi` with a row per piece. New elements go through the layouter in
 * `setElementi`; `imposta` then matches the existing rows to the new panels by key, so that rows
 * can be updated rather than rebuilt. A change of `punta`, `veloce` or `vistiFino` skips the
 * layout and goes through `aggiornaTutte`, which refreshes the pieces of the panels already there.
 */
#include "board/Lavagna.h"

#include "Kit/Ink.h"
#include "board/Paragrafo.h"
#include "board/Tex.h"

namespace {

// Exactly the same strokes where the sheets share their paths (as the layout's kept pieces do); a sheet
// that only looks different is repainted, which costs nothing but time.
bool stessoFoglio(const Foglio &a, const Foglio &b) {
    // The equal stroke counts checked here are what lets the loop index both sheets with one
    // counter.
    if (a.box != b.box || a.gruppi != b.gruppi || a.tratti.size() != b.tratti.size()) return false;
    for (std::size_t i = 0; i < a.tratti.size(); ++i) {
        const Tratto &x = a.tratti[i], &y = b.tratti[i];
        // Compares the addresses of the buffers, not their contents: copies of a Qt container
        // share one buffer until either is written to.
        if (x.path.elements.constData() != y.path.elements.constData() || x.base != y.base ||
            x.testo.has_value() != y.testo.has_value())
            return false;
        if (x.testo && (x.testo->punto != y.testo->punto || x.testo->testo != y.testo->testo)) return false;
    }
    return true;
}

// The sheet is compared last and only for sketches, so cheaper differences settle the answer
// first.
bool stessoPezzo(const Pezzo &a, const Pezzo &b) {
    return a.tipo == b.tipo && a.id == b.id && a.chiave == b.chiave && a.didascalia == b.didascalia &&
           a.testo == b.testo && a.elemento == b.elemento && a.voci == b.voci && a.righe == b.righe &&
           a.accese == b.accese && a.url == b.url && a.cerca == b.cerca &&
           (a.tipo != Pezzo::Tipo::Schizzo || stessoFoglio(a.foglio, b.foglio));
}

QVariantList celle(const Pezzo &p) {
    QVariantList out;
    for (int r = 0; r < p.righe.size(); ++r) {
        for (int c = 0; c < p.righe[r].size(); ++c) {
            // A lit cell keeps its colour even in the heading row, because `accese` is tested
            // before the row number.
            const QColor fondo = p.accese.count({r, c}) ? Ink::cellaAccesa()
                                 : r == 0               ? Ink::cellaTesta()
                                                        : QColor(Qt::transparent);
            out.append(QVariantMap{
                {"r", r}, {"c", c}, {"testo", p.righe[r][c]}, {"fondo", fondo}, {"grassetto", r == 0}});
        }
    }
    return out;
}

// The widest row decides, and no rows give 0. Rows of 3 and 2 cells make 3 columns, while `celle`
// lists only the 5 cells that exist, each with its own row and column.
int colonne(const Pezzo &p) {
    qsizetype n = 0;
    for (const QStringList &row : p.righe)
        n = std::max(n, row.size());
    return int(n);
}

// The texts the lesson pieces show in Italian only.
QString testoDi(const Pezzo &p) {
    switch (p.tipo) {
    case Pezzo::Tipo::Formula:
        return tex(p.testo);
    case Pezzo::Tipo::Immagine:
        return QStringLiteral("immagine: ") + p.cerca;
    case Pezzo::Tipo::Altro:
        return QStringLiteral("«") + p.testo +
               QStringLiteral("»: questo pezzo di gesso non c'è ancora nell'app");
    default:
        return p.testo;
    }
}

} // namespace

// There is no default branch, so a compiler that checks enum switches can point out a type added
// later; until it is handled, it reads as "altro".
QString Pezzi::nomeTipo(Pezzo::Tipo tipo) {
    switch (tipo) {
    case Pezzo::Tipo::Schizzo:
        return QStringLiteral("schizzo");
    case Pezzo::Tipo::Testo:
        return QStringLiteral("testo");
    case Pezzo::Tipo::Paragrafo:
        return QStringLiteral("paragrafo");
    case Pezzo::Tipo::Punti:
        return QStringLiteral("punti");
    case Pezzo::Tipo::Tabella:
        return QStringLiteral("tabella");
    case Pezzo::Tipo::Immagine:
        return QStringLiteral("immagine");
    case Pezzo::Tipo::Formula:
        return QStringLiteral("formula");
    case Pezzo::Tipo::Altro:
        break;
    }
    return QStringLiteral("altro");
}

// Picks the entries of `punta` that name a group of this sketch, in the order of `punta`. For the
// id "s1", the entry "s1.ruota" looks up the group "ruota"; the dot in the prefix keeps
// "s10.ruota" from matching. Entries without a known group are skipped.
QVariantList Pezzi::parti(const Pezzo &p, const QStringList &punta) {
    QVariantList out;
    if (p.tipo != Pezzo::Tipo::Schizzo) return out;
    const QString prefisso = p.id + u'.';
    for (const QString &voce : punta) {
        if (!voce.startsWith(prefisso)) continue;
        const auto gruppo = p.foglio.gruppi.find(voce.mid(prefisso.size()));
        if (gruppo != p.foglio.gruppi.end()) out.append(gruppo->second);
    }
    return out;
}

int Pezzi::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_righe.size()); }

QHash<int, QByteArray> Pezzi::roleNames() const {
    return {{Chiave, "chiave"},   {Id, "id"},
            {Tipo, "tipo"},       {Anima, "anima"},
            {Ritardo, "ritardo"}, {Durata, "durata"},
            {Sfuma, "sfuma"},     {Foglio_, "foglio"},
            {Parti, "parti"},     {Didascalia, "didascalia"},
            {Testo, "testo"},     {Elemento, "elemento"},
            {Voci, "voci"},       {Celle, "celle"},
            {Colonne, "colonne"}, {Sorgente, "sorgente"}};
}

QVariant Pezzi::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(m_righe.size())) return {};
    const Riga &riga = m_righe[std::size_t(index.row())];
    const Pezzo &p = riga.pezzo;
    switch (role) {
    case Chiave:
        return p.chiave;
    case Id:
        return p.id;
    case Tipo:
        return nomeTipo(p.tipo);
    case Anima:
        return riga.anima;
    case Ritardo:
        return riga.ritardo;
    case Durata:
        return p.tipo == Pezzo::Tipo::Testo ? 1.2 : 0.45;
    case Sfuma:
        return p.tipo != Pezzo::Tipo::Schizzo && p.tipo != Pezzo::Tipo::Punti;
    case Foglio_:
        return QVariant::fromValue(p.foglio);
    case Parti:
        return riga.parti;
    case Didascalia:
        return p.didascalia.value_or(QString());
    case Testo:
        return testoDi(p);
    case Elemento:
        return p.elemento.d;
    case Voci:
        return p.voci;
    case Celle:
        return celle(p);
    case Colonne:
        return colonne(p);
    case Sorgente:
        // A missing address and one that `immagineAmmessa` turns down look the same to QML: an
        // empty URL.
        return p.url && immagineAmmessa(*p.url) ? *p.url : QUrl();
    default:
        return {};
    }
}

// Replaces the list of pieces, with `nuova` and `punta` applied to every row. The keys must follow
// the order of `pezzi`, because the callbacks find a piece by its position there.
void Pezzi::imposta(const std::vector<Pezzo> &pezzi, bool nuova, const QStringList &punta) {
    QStringList chiavi;
    for (const Pezzo &p : pezzi)
        chiavi.append(p.chiave);
    const auto riga = [&](int i) {
        const Pezzo &p = pezzi[std::size_t(i)];
        // In a new panel each piece starts 0.9 after the one before: 0.4, 1.3, 2.2 for the first
        // three. In any other panel the delay is 0.
        return Riga{p, nuova, nuova ? i * 0.9 + 0.4 : 0, parti(p, punta)};
    };
    allinea(
        m_righe, chiavi, [](const Riga &r) { return r.pezzo.chiave; }, riga,
        [&](Riga &r, int i) {
            Riga dopo = riga(i);
            // The animation fields count as well: when a panel stops being new, its rows change
            // even if their pieces do not. Returning false reports the row as unchanged.
            if (stessoPezzo(r.pezzo, dopo.pezzo) && r.anima == dopo.anima && r.ritardo == dopo.ritardo &&
                r.parti == dopo.parti)
                return false;
            r = std::move(dopo);
            return true;
        });
}

int Vignette::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_righe.size()); }

QHash<int, QByteArray> Vignette::roleNames() const {
    return {{Chiave, "chiave"},
            {Id, "id"},
            {Numero, "numero"},
            {Titolo, "titolo"},
            {Badge, "badge"},
            {Nuova, "nuova"},
            {AltezzaMinima, "altezzaMinima"},
            {PezziRuolo, "pezzi"}};
}

QVariant Vignette::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(m_righe.size())) return {};
    const Riga &riga = m_righe[std::size_t(index.row())];
    const Vignetta &v = riga.v;
    switch (role) {
    case Chiave:
        return v.chiave;
    case Id:
        return v.id;
    case Numero:
        return v.numero;
    case Titolo:
        return v.titolo.value_or(QString());
    case Badge:
        return !v.foglioBianco;
    case AltezzaMinima:
        return v.foglioBianco ? 340 : 0;
    case Nuova:
        // Computed on each read, not stored in the row, so whatever alters the answer has to
        // announce this role, as `aggiornaTutte` does.
        return nuova(v);
    case PezziRuolo:
        // Only a plain pointer is handed out: the row keeps ownership, and the piece model goes
        // away with it.
        return QVariant::fromValue(static_cast<QObject *>(riga.pezzi.get()));
    default:
        return {};
    }
}

void Vignette::setElementi(const QJsonArray &elementi) {
    if (elementi == m_elementi) return;
    m_elementi = elementi;
    std::vector<El> lista;
    lista.reserve(std::size_t(elementi.size()));
    for (const QJsonValue &e : elementi)
        lista.push_back({e.toObject()});
    // The layouter returns a reference to its own panels, and `imposta` takes a copy. The keys
    // rewritten there therefore never reach the state from which the next layout continues.
    imposta(m_impaginatore.impagina(lista));
    emit elementiChanged();
}

void Vignette::imposta(std::vector<Vignetta> vignette) {
    // The lesson's own drawing sheets join the laid-out panels: keys stay unique on the board.
    QSet<QString> usate;
    QStringList chiavi;
    for (Vignetta &v : vignette) {
        // The first panel with a key keeps it. A later "v1" whose `primo` is 5 becomes "v1#5", so
        // a panel joined at the end does not rename those before it.
        v.chiave = chiaveUnica(v.chiave, v.primo, usate);
        chiavi.append(v.chiave);
    }
    // Stored before the rows are aligned, because both callbacks below read their panel from
    // `m_vignette` by row number.
    m_vignette = std::move(vignette);
    const int prima = int(m_righe.size());
    allinea(
        m_righe, chiavi, [](const Riga &r) { return r.v.chiave; },
        [&](int i) {
            Riga riga{m_vignette[std::size_t(i)], std::make_unique<Pezzi>(this)};
            // Filled before the row is returned, so a new panel enters the list with its pieces
            // already in place.
            riga.pezzi->imposta(riga.v.pezzi, nuova(riga.v), m_punta);
            return riga;
        },
        [&](Riga &r, int i) {
            const Vignetta &v = m_vignette[std::size_t(i)];
            // Compared before `r.v` is overwritten. Changed pieces are left out on purpose of this
            // test: the row's own `Pezzi` deals with them, and the pointer this model serves stays
            // the same.
            const bool cambiata = r.v.id != v.id || r.v.numero != v.numero || r.v.titolo != v.titolo ||
                                  r.v.primo != v.primo || r.v.foglioBianco != v.foglioBianco;
            r.v = v;
            r.pezzi->imposta(v.pezzi, nuova(v), m_punta);
            return cambiata;
        });
    if (int(m_righe.size()) != prima) emit countChanged();
}

// Refreshes every row from the panel it already holds. Each `Pezzi` compares its own rows, while
// `Nuova` is announced for all panels without checking which ones changed. The guard is needed
// because an empty list has no last row to name.
void Vignette::aggiornaTutte() {
    for (std::size_t i = 0; i < m_righe.size(); ++i)
        m_righe[i].pezzi->imposta(m_righe[i].v.pezzi, nuova(m_righe[i].v), m_punta);
    if (!m_righe.empty()) emit dataChanged(index(0), index(int(m_righe.size()) - 1), {Nuova});
}

void Vignette::setVistiFino(int vistiFino) {
    if (vistiFino == m_vistiFino) return;
    m_vistiFino = vistiFino;
    aggiornaTutte();
    emit vistiFinoChanged();
}

void Vignette::setPunta(const QStringList &punta) {
    if (punta == m_punta) return;
    // Stored first because `aggiornaTutte` reads `m_punta`; the signal comes last, so its
    // listeners find the rows already up to date. The other two setters keep the same order.
    m_punta = punta;
    aggiornaTutte();
    emit puntaChanged();
}

void Vignette::setVeloce(bool veloce) {
    if (veloce == m_veloce) return;
    m_veloce = veloce;
    aggiornaTutte();
    emit veloceChanged();
}

// Searches by id, not by key, so among panels sharing an id the first one wins. The result is a
// row counted from 0, unlike `numero`, or -1 when no panel has the id.
int Vignette::indice(const QString &id) const {
    for (std::size_t i = 0; i < m_righe.size(); ++i)
        if (m_righe[i].v.id == id) return int(i);
    return -1;
}
