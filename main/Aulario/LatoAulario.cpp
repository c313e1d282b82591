/*
 * Turns the notebook's lists into the sidebar's three sections and runs the refresh when the
 * sidebar appears. The static righe functions do the filtering, ordering and cutting on plain
 * values, and the property getters only wrap their rows in maps for QML. Nothing is cached: a
 * notebook signal is passed on as the matching section's signal, and the section is computed again
 * when read. appare() and scompare() must come in pairs, since they share a count of sidebars on
 * screen and the token that cancels a pending refresh.
 */
#include "Aulario/LatoAulario.h"
#include "Aulario/FileTipo.h"
#include "Aulario/Quaderno.h"
#include "Core/L.h"

#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

LatoAulario *LatoAulario::make() { return new LatoAulario(Quaderno::shared()); }

LatoAulario::LatoAulario(Quaderno &quaderno, QObject *parent) : QObject(parent), m_q(quaderno) {
    connect(&m_q, &Quaderno::fileChanged, this, &LatoAulario::recentiChanged);
    // The open file marks the current row, so a change of it also rebuilds the Recent section.
    connect(&m_q, &Quaderno::apertoChanged, this, &LatoAulario::recentiChanged);
    connect(&m_q, &Quaderno::oggiChanged, this, &LatoAulario::ripassiChanged);
    connect(&m_q, &Quaderno::tuttiChanged, this, &LatoAulario::sapereChanged);
}

QList<LatoAulario::Riga> LatoAulario::righeRecenti(const QList<FileQ> &file,
                                                   const std::optional<QString> &aperto) {
    QList<FileQ> visibili;
    // Filtering comes before the cut to maxRecenti, so metadata files don't use up places in the
    // list.
    std::copy_if(file.cbegin(), file.cend(), std::back_inserter(visibili),
                 [](const FileQ &f) { return !f.nome.endsWith(u".meta.json"_s); });
    QList<Riga> out;
    for (const FileQ &f : Ordina::recenti(visibili).first(std::min<qsizetype>(visibili.size(), maxRecenti)))
        out.append({f.nome, tipoFile(f.nome), titoloFile(f.nome), aperto == f.nome});
    return out;
}

QList<LatoAulario::RigaRipasso> LatoAulario::righeRipassi(const QList<Concetto> &oggi) {
    QList<RigaRipasso> out;
    for (const Ordina::GruppoConcetti &g : Ordina::perArgomento(oggi)) {
        QStringList nomi;
        // The question names at most maxDomanda concepts while the row's label counts the whole
        // group: with 11 due, the label ends in 11 and the question lists 8.
        for (const Concetto &c : g.concetti.first(std::min<qsizetype>(g.concetti.size(), maxDomanda)))
            nomi.append(c.concetto);
        out.append({g.argomento, g.argomento + u" · "_s + QString::number(g.concetti.size()),
                    L::qRipassoEsame().arg(g.argomento, nomi.join(u", "_s))});
    }
    return out;
}

QList<LatoAulario::Sapere> LatoAulario::righeSapere(const QList<Concetto> &tutti) {
    QList<Sapere> out;
    const QList<Concetto> deboli = Ordina::perQuota(tutti);
    for (const Concetto &c : deboli.first(std::min<qsizetype>(deboli.size(), maxSapere))) {
        const double quota = c.quota();
        // A server that counts more right answers than views would draw a bar longer than its track.
        const double piena = std::clamp(quota, 0.0, 1.0) * barra;
        // A quota of 0.75 gives 0.75 * 46 = 34.5 points; a quota of 0 would give no bar, so it is
        // raised to 4.
        out.append({c.id(), c.concetto, std::max(piena, barraMinima), quota < 0.5,
                    L::qGiuste().arg(c.argomento, QString::number(c.giuste), QString::number(c.viste))});
    }
    return out;
}

QVariantList LatoAulario::recenti() const {
    QVariantList out;
    for (const Riga &r : righeRecenti(m_q.file(), m_q.aperto()))
        out.append(
            QVariantMap{{"nome", r.nome}, {"tipo", r.tipo}, {"testo", r.testo}, {"corrente", r.corrente}});
    return out;
}

QVariantList LatoAulario::ripassi() const {
    QVariantList out;
    for (const RigaRipasso &r : righeRipassi(m_q.oggi()))
        out.append(QVariantMap{{"argomento", r.argomento}, {"testo", r.testo}, {"domanda", r.domanda}});
    return out;
}

QVariantList LatoAulario::sapere() const {
    QVariantList out;
    for (const Sapere &s : righeSapere(m_q.tutti()))
        out.append(QVariantMap{{"id", s.id},
                               {"concetto", s.concetto},
                               {"larghezza", s.larghezza},
                               {"debole", s.debole},
                               {"aiuto", s.aiuto}});
    return out;
}

void LatoAulario::appare() {
    // Only the first sidebar announces itself, but each appearance cancels the refresh still
    // pending and starts another.
    if (m_inVista++ == 0) emit inVista(true);
    if (m_apparire) m_apparire->cancel();
    m_apparire = new CancelToken;
    m_apparire->setParent(this);
    allApparire(QPointer<LatoAulario>(this), m_apparire);
}

void LatoAulario::scompare() {
    // The zero test comes first so that an unmatched call can't push the count below zero; with
    // two sidebars on screen, the first to go only lowers it to 1.
    if (m_inVista == 0 || --m_inVista > 0) return;
    if (m_apparire) m_apparire->cancel();
    emit inVista(false);
}

// The refresh, then the file the environment names (read again each time) when nothing is open. It ends
// with the sidebar: a sidebar gone before the refresh answers opens nothing.
QCoro::Task<> LatoAulario::allApparire(QPointer<LatoAulario> self, QPointer<CancelToken> token) {
    if (!self) co_return;
    co_await self->m_q.aggiorna();
    // Both pointers may have gone null during the await. The outcome is read before the token is
    // released, and the token is released on either path.
    const bool finito = !self || !token || token->isCancelled();
    if (token) token->deleteLater();
    if (finito) co_return;
    const QByteArray nome = qgetenv("LUMETTO_APRI");
    // Checked after the refresh, because a file may have been opened while it was running, and
    // that one must stay.
    if (!qEnvironmentVariableIsSet("LUMETTO_APRI") || self->m_q.aperto()) co_return;
    co_await self->m_q.apri(QString::fromUtf8(nome));
}

void LatoAulario::apri(const QString &nome) { m_q.apri(nome); }

void LatoAulario::nuovo(const QString &tipo) { m_q.nuovo(tipo); }
