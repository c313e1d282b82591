/*
 * Merges three sources into one list model: chat rows, screen bubbles and the panel's notices.
 * Each change in them, and each change of the opening, runs `aggiorna`, which rebuilds the whole
 * thread from scratch. It stamps ids not seen before, filters by the last opening, sorts, trims,
 * and touches the model only if the result differs from what is shown. The arrival stamps in
 * `m_arrivi` outlive each rebuild, which keeps entries in place.
 */
#include "Pannello/Cronologia.h"

#include "Chat/Chat.h"
#include "Kit/Collegamenti.h"
#include "Schermo/Schermo.h"

#include <algorithm>

Cronologia::Cronologia(Chat &chat, Schermo &schermo, std::function<qint64()> adesso, QObject *parent)
    : QAbstractListModel(parent), m_chat(chat), m_schermo(schermo), m_adesso(std::move(adesso)) {
    // What is there already arrived before any opening that can follow.
    for (const Row &row : chat.rows()) {
        m_arrivi.insert(row.id(), 0);
        // Gives the first `aggiorna` a previous state to compare with, so an echo already there
        // can still be recognised when its server copy replaces it.
        m_righe.append(row.id());
    }
    for (const VoceSchermo &v : schermo.voci())
        m_arrivi.insert(v.id.toString(QUuid::WithoutBraces), 0);
    connect(chat.rowModel(), &ChatRows::changed, this, &Cronologia::aggiorna);
    connect(&schermo, &Schermo::vociChanged, this, &Cronologia::aggiorna);
    // An opening moves the filter's threshold, so the thread changes even if no entry arrived.
    connect(&schermo, &Schermo::apertoChanged, this, &Cronologia::aggiorna);
    aggiorna();
}

void Cronologia::avviso(const QString &testo) {
    m_avvisi.append({m_adesso(), testo});
    aggiorna();
}

void Cronologia::aggiorna() {
    // Read once per pass: all entries first met in this pass share the same time, and their order
    // is left to the stable sort.
    const qint64 ora = m_adesso();
    // The server's copy of a message takes the place (and the arrival) of its local echo.
    QStringList righe;
    for (qsizetype i = 0; i < m_chat.rows().size(); ++i) {
        const QString id = m_chat.rows().at(i).id();
        righe.append(id);
        if (m_arrivi.contains(id)) continue;
        // The echo is recognised by its row: the same index held an id ending in "l" at the last
        // look and holds another id now. If that echo arrived at 5000, the server's copy gets 5000
        // too, and so neither moves down the thread nor passes an opening it came before.
        const bool alPostoDellEco = i < m_righe.size() && m_righe.at(i).endsWith(u'l') &&
                                    m_righe.at(i) != id && m_arrivi.contains(m_righe.at(i));
        m_arrivi.insert(id, alPostoDellEco ? m_arrivi.value(m_righe.at(i)) : ora);
    }
    // Only after the loop, which still needs the rows of the last look.
    m_righe = righe;

    const qint64 da = m_schermo.apertoDa();
    QList<Voce> tutte;
    for (const Row &row : m_chat.rows()) {
        const Item *item = row.asItem();
        // Rows that hold no message are skipped here, though their ids were stamped above.
        if (!item || m_arrivi.value(row.id()) < da) continue;
        Voce v;
        v.id = QLatin1Char('c') + QString::number(item->at) +
               (item->isLocal() ? QStringLiteral("l") : QString());
        v.arrivo = m_arrivi.value(row.id());
        v.mia = item->mine();
        v.testo = item->ev.name ? QStringLiteral("📄 ") + *item->ev.name : item->ev.text;
        v.risposte = item->ev.quick_replies.value_or(QStringList());
        v.domanda = item->ev.type == u"question";
        tutte.append(v);
    }
    for (const VoceSchermo &b : m_schermo.voci()) {
        const QString id = b.id.toString(QUuid::WithoutBraces);
        if (!m_arrivi.contains(id)) m_arrivi.insert(id, ora);
        if (m_arrivi.value(id) < da) continue;
        tutte.append(Voce{id, m_arrivi.value(id), Tipo::Schermo, b.mia, b.testo, {}, false});
    }
    // Notices are only ever appended, so the index in the id keeps naming the same notice even
    // when older ones are filtered out.
    for (qsizetype i = 0; i < m_avvisi.size(); ++i)
        if (m_avvisi.at(i).first >= da)
            tutte.append(Voce{QLatin1Char('a') + QString::number(i),
                              m_avvisi.at(i).first,
                              Tipo::Avviso,
                              false,
                              m_avvisi.at(i).second,
                              {},
                              false});
    // Has to be stable: at equal times the order of appending decides, which is chat, bubbles,
    // notices.
    std::stable_sort(tutte.begin(), tutte.end(),
                     [](const Voce &a, const Voce &b) { return a.arrivo < b.arrivo; });
    // Drops the oldest: with 43 entries, `mid(3)` keeps the last 40.
    if (tutte.size() > massimo) tutte = tutte.mid(tutte.size() - massimo);
    // Many signals lead here without a visible change; stopping now spares the view a reset.
    if (tutte == m_voci) return;

    // Arrivals at the end are inserted; anything else redraws the thread.
    const bool inCoda =
        tutte.size() > m_voci.size() && std::equal(m_voci.cbegin(), m_voci.cend(), tutte.cbegin());
    if (inCoda) {
        // From 3 entries to 5, rows 3 to 4 are inserted. Once the thread holds 40, an arrival
        // pushes out the oldest and the size stays equal, so it takes the reset below.
        beginInsertRows({}, int(m_voci.size()), int(tutte.size()) - 1);
        m_voci = tutte;
        endInsertRows();
    } else {
        beginResetModel();
        m_voci = tutte;
        endResetModel();
    }
    emit countChanged();
    emit changed();
}

int Cronologia::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_voci.size());
}

QVariant Cronologia::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_voci.size()) return {};
    const Voce &v = m_voci.at(index.row());
    switch (role) {
    case IdRole:
        return v.id;
    case TestoRole:
        // Only the view gets the text passed through `linked`; `voci()` hands out the text as
        // stored.
        return Collegamenti::linked(v.testo);
    case MiaRole:
        return v.mia;
    case OcchioRole:
        return v.tipo == Tipo::Schermo && !v.mia;
    case AvvisoRole:
        return v.tipo == Tipo::Avviso;
    default:
        return {};
    }
}

QHash<int, QByteArray> Cronologia::roleNames() const {
    return {{IdRole, "ident"},
            {TestoRole, "testo"},
            {MiaRole, "mia"},
            {OcchioRole, "occhio"},
            {AvvisoRole, "avviso"}};
}
