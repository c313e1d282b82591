// Applying a lesson reply: the screen hand-off, the panel check, the new elements and their panels,
// the assistant's lines at a reading pace, then the waiting state; and the last-panel dump.
#include "Core/L.h"
#include "Lezione/Lezione.h"
#include "Lezione/Risposta.h"
#include "Platform/Graphemes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

// A line of 20 characters waits 300 + 360 = 660 ms. At 83 the pause is 1794 ms; from 84 on the
// limit of 1800 holds.
std::chrono::milliseconds Lezione::pausaDopo(const QString &riga) {
    return std::chrono::milliseconds(std::min(300 + 18 * qint64(graphemes(riga)), qint64(1800)));
}

QCoro::Task<> Lezione::mostra(QJsonObject r) {
    QPointer<Lezione> self(this);
    const quint64 generazione = m_generazione;
    // Asked after every wait below: the session may be gone or on a newer lesson, and then nothing
    // more of this reply may be written.
    const auto attuale = [&] { return self && generazione == m_generazione; };
    const QStringList righe = Risposta::testi(r, "bolle").value_or(QStringList()).mid(0, maxRighe);

    // A request for the screen helper comes first and alone: a panel in the same reply is not
    // applied. The lines are said before the signal goes out.
    if (const std::optional<QString> s = Risposta::testo(r, "schermo")) {
        co_await parla(righe);
        if (!attuale()) co_return;
        emit schermo(*s);
        stato(r);
        co_return;
    }

    // The check runs before anything is shown, because it may exchange the panel and its `punta`.
    r = co_await guardata(r);
    if (!attuale()) co_return;
    if (const std::optional<QString> id = Risposta::testo(r, "id")) setId(*id);
    // A full lesson takes nothing more: what the reply brings past the lesson's cap is left out.
    const int posto = std::clamp(maxElementiLezione - int(m_elementi.size()), 0, maxElementi);
    // With 700 elements held there is room for 300; with 400 held the limit per reply, 500,
    // applies. At 1000 the room is 0 and the reply goes on as one without a panel.
    std::vector<El> nuovi;
    for (const QJsonValue &v :
         Risposta::primi(Risposta::oggetti(r, "vignetta").value_or(QJsonArray()), posto))
        nuovi.push_back(El{v.toObject()});
    if (r.contains(QLatin1String("vignetta"))) scriviUltima(r);

    if (nuovi.empty()) {
        co_await parla(righe);
        if (attuale()) stato(r);
        co_return;
    }
    // Set while `m_elementi` still holds only the old elements: with 12 held and 5 arriving it
    // becomes 12, the index of the first new one.
    setVistiFino(int(m_elementi.size()));
    std::vector<El> tutti = m_elementi;
    tutti.insert(tutti.end(), nuovi.begin(), nuovi.end());
    setElementi(std::move(tutti));
    setPunta(Risposta::testi(r, "punta").value_or(QStringList()));
    co_await caricaIcone(nuovi);
    if (!attuale()) co_return;
    // The first line introduces the panel, which then stands for `pausaVignette` before the rest
    // is said. With no lines, `mid` gives empty lists and only that pause remains.
    co_await parla(righe.mid(0, 1));
    if (!attuale()) co_return;
    setVignette(m_impaginatore.impagina(m_elementi));
    co_await dormi(pausaVignette);
    if (!attuale()) co_return;
    co_await parla(righe.mid(1));
    if (attuale()) stato(r);
}

// Returns normally even when it stops for an outdated lesson, so callers must compare the
// generation again. The limit is applied here too because `mandaDisegno` passes its lines uncut.
QCoro::Task<> Lezione::parla(QStringList righe) {
    QPointer<Lezione> self(this);
    const quint64 generazione = m_generazione;
    for (const QString &riga : righe.mid(0, maxRighe)) {
        aggiungiBolle({Battuta(QStringLiteral("v"), riga)});
        // The pause follows the line, the last one included, so the new waiting state arrives only
        // after reading time.
        co_await dormi(pausaDopo(riga));
        if (!self || generazione != m_generazione) co_return;
    }
}

void Lezione::stato(const QJsonObject &r) {
    // A reply that names no waiting state ends the lesson.
    setAttesa(attesaDi(Risposta::testo(r, "attesa").value_or(QStringLiteral("fine"))));
    // A reply without `modo` clears the previous one.
    setModo(Risposta::testo(r, "modo"));
    const qint64 passo = Risposta::intero(r, "passo").value_or(0);
    const qint64 totale = Risposta::intero(r, "totale").value_or(0);
    if (m_attesa == Attesa::Fine) aggiornaQuaderno();
    if (m_attesa == Attesa::Fine)
        setAvanzamento(L::lezFinita());
    else if (m_attesa == Attesa::Disegno)
        setAvanzamento(L::lezRipasso());
    else
        setAvanzamento(L::lezPasso().arg(passo).arg(totale));

    const std::optional<QString> foglio = Risposta::testo(r, "foglio");
    if (m_attesa != Attesa::Disegno || !foglio) return;
    Vignetta v;
    // Numbered by the sheets already there: "foglio0", then "foglio1". `nuova` empties the list,
    // so the count starts again with each lesson.
    v.id = QStringLiteral("foglio") + QString::number(m_fogli.size());
    v.numero = 0;
    v.titolo = L::lezAMemoria() + *foglio;
    v.primo = int(m_elementi.size());
    v.foglioBianco = true;
    v.chiave = v.id;
    std::vector<Vignetta> fogli = m_fogli;
    fogli.push_back(v);
    setFogli(std::move(fogli));
    // The board's key of the new sheet: the last one.
    const std::vector<Vignetta> &tavola = m_tavola.vignette();
    // `mandaDisegno` looks for the active sheet by its key on the board, so the key must be read
    // from there after `setFogli`. The sheet's own id serves only if the board is empty.
    m_tratti.setAttivo(tavola.empty() ? v.id : tavola.back().chiave);
}

QString Lezione::cartellaUltima() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/lezioni");
}

// The last panel as a demo lesson file, in the user's own cache folder (0700), replaced whole.
void Lezione::scriviUltima(const QJsonObject &r) {
    const QString cartella = cartellaUltima();
    // A dump that cannot be written is given up silently; the lesson goes on without it.
    if (!QDir().mkpath(cartella)) return;
    QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QJsonObject dump;
    // The reply's "vignetta" is stored under "elementi", the key `salva` and `riapri` use, and a
    // missing `punta` becomes an empty list.
    dump.insert(QStringLiteral("elementi"), r.value(QLatin1String("vignetta")));
    dump.insert(QStringLiteral("punta"), r.contains(QLatin1String("punta")) ? r.value(QLatin1String("punta"))
                                                                            : QJsonValue(QJsonArray()));
    // Writes to a temporary file that replaces the old one only on commit, so an interrupted write
    // leaves the previous dump intact.
    QSaveFile file(fileUltima());
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(dump).toJson(QJsonDocument::Compact));
    file.commit();
}
