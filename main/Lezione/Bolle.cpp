/*
 * Keeps the lesson's lines and announces each change to the views: aggiungi() reports inserted
 * rows, so the delegates already there stay, while sostituisci() resets the whole list.
 */
#include "Lezione/Bolle.h"

#include "Core/L.h"

int Bolle::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_righe.size()); }

QVariant Bolle::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_righe.size()) return {};
    const Battuta &b = m_righe[index.row()];
    switch (role) {
    case Id:
        return b.id.toString(QUuid::WithoutBraces);
    case Chi:
        return b.chi;
    case Testo:
        return b.testo;
    case Studente:
        return b.chi == u"u";
    case Avviso:
        return b.chi == u"sistema";
    // A success is told from other notices by its text alone, which has to begin with
    // L::lezSalvata().
    case Riuscita:
        return b.chi == u"sistema" && b.testo.startsWith(L::lezSalvata());
    default:
        return {};
    }
}

QHash<int, QByteArray> Bolle::roleNames() const {
    return {{Id, "id"},         {Chi, "chi"},          {Testo, "testo"}, {Studente, "studente"},
            {Avviso, "avviso"}, {Riuscita, "riuscita"}};
}

void Bolle::aggiungi(const QList<Battuta> &nuove) {
    if (nuove.isEmpty()) return;
    // The last row is inclusive: two lines added to three are rows 3 to 4. An empty list would put
    // the last before the first, hence the return above.
    beginInsertRows({}, int(m_righe.size()), int(m_righe.size() + nuove.size()) - 1);
    m_righe.append(nuove);
    endInsertRows();
    emit countChanged();
}

void Bolle::sostituisci(QList<Battuta> righe) {
    beginResetModel();
    m_righe = std::move(righe);
    endResetModel();
    emit countChanged();
}
