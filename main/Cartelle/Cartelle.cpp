/*
 * Feeds the panel's list from the notebook and decides when its window is on screen. The
 * notebook's change signals push the files, the open file and the source into a flat row model,
 * and menu actions go back to the notebook by name. The window is made by the first `mostra` that
 * finds no stored close; after that, a return to the active state shows it again if the sidebar
 * flag is set and no close is stored. The close and the frame live in Defaults and are read from
 * there, not held in members.
 */
#include "Cartelle/Cartelle.h"
#include "Aulario/FileTipo.h"
#include "Aulario/Quaderno.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "Core/QmlModule.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QVariantMap>

using namespace Qt::StringLiterals;

Cartelle *Cartelle::make() { return new Cartelle(Quaderno::shared()); }

Cartelle::Cartelle(Quaderno &quaderno, QObject *parent) : QObject(parent), m_q(quaderno) {
    crea = [] { return Finestre::shared().crea(qmlFile(u"Cartelle/FinderFinestra.qml"_s)); };
    const auto fonte = [this] { m_righe.setFonte(m_q.fonte() ? std::optional(m_q.fonte()->nome) : std::nullopt); };
    m_righe.setFile(m_q.file());
    m_righe.setAperto(m_q.aperto());
    fonte();
    connect(&m_q, &Quaderno::fileChanged, this, [this] {
        // Read before `setFile`: the rows still hold the previous list, while `vuoto()` already
        // answers for the new one.
        const bool eraVuoto = m_righe.rowCount() == 0;
        m_righe.setFile(m_q.file());
        if (eraVuoto != vuoto()) emit vuotoChanged();
    });
    connect(&m_q, &Quaderno::apertoChanged, this, [this] { m_righe.setAperto(m_q.aperto()); });
    connect(&m_q, &Quaderno::fonteChanged, this, fonte);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &Cartelle::statoApplicazione);
}

// Rebuilds the rows as header, files, header, files. A group with an empty key gets no header, so
// its files stand alone.
void FinderRighe::setFile(const QList<FileQ> &file) {
    QList<Voce> voci;
    voci.reserve(file.size() + 16);
    for (const Ordina::Gruppo &g : Ordina::perCartella(file)) {
        if (!g.chiave.isEmpty()) voci.append({g.chiave, {}, {}, {}});
        for (const FileQ &f : g.file)
            voci.append({{}, f.nome, tipoFile(f.nome), titoloFile(f.nome)});
    }
    // An unchanged list causes no reset, which would make the views drop and rebuild their rows.
    if (voci == m_voci) return;
    beginResetModel();
    m_voci = std::move(voci);
    // Row numbers shift with the list, so the index is rebuilt inside the reset, before views ask
    // again. Headers stay out of it.
    m_riga.clear();
    for (int i = 0; i < m_voci.size(); ++i)
        if (!m_voci[i].nome.isEmpty()) m_riga.insert(m_voci[i].nome, i);
    endResetModel();
}

void FinderRighe::setAperto(const std::optional<QString> &nome) {
    if (nome == m_aperto) return;
    // The new name is stored before either row is announced, because views answer `dataChanged` by
    // reading `data()` again. The old row then reads false and the new one true.
    const std::optional<QString> prima = std::exchange(m_aperto, nome);
    cambiaRiga(prima, Aperto);
    cambiaRiga(m_aperto, Aperto);
}

void FinderRighe::setFonte(const std::optional<QString> &nome) {
    if (nome == m_fonte) return;
    const std::optional<QString> prima = std::exchange(m_fonte, nome);
    cambiaRiga(prima, Fonte);
    cambiaRiga(m_fonte, Fonte);
}

// A name without a row is no error: the file may arrive with a later `setFile`, and `data()`
// compares names, so its mark shows then.
void FinderRighe::cambiaRiga(const std::optional<QString> &nome, int ruolo) {
    if (!nome) return;
    const auto riga = m_riga.constFind(*nome);
    if (riga == m_riga.cend()) return;
    const QModelIndex i = index(*riga);
    emit dataChanged(i, i, {ruolo});
}

int FinderRighe::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_voci.size()); }

QVariant FinderRighe::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Voce &v = m_voci[index.row()];
    switch (role) {
    case Cartella:
        return v.nome.isEmpty();
    case Chiave:
        return v.chiave;
    case Nome:
        return v.nome;
    case Tipo:
        return v.tipo;
    case Titolo:
        return v.titolo;
    case Aperto:
        // The test on `nome` keeps a header from matching if the open name is an empty string;
        // with no open file the comparison is false.
        return !v.nome.isEmpty() && m_aperto == v.nome;
    case Fonte:
        return !v.nome.isEmpty() && m_fonte == v.nome;
    default:
        return {};
    }
}

QHash<int, QByteArray> FinderRighe::roleNames() const {
    return {{Cartella, "cartella"}, {Chiave, "chiave"}, {Nome, "nome"}, {Tipo, "tipo"},
            {Titolo, "titolo"},     {Aperto, "aperto"}, {Fonte, "fonte"}};
}

// The same grouping as the model, but nested: here a group with an empty key is kept as a group
// too.
QList<Cartelle::Gruppo> Cartelle::raggruppa(const QList<FileQ> &file, const std::optional<QString> &aperto,
                                            const std::optional<QString> &fonte) {
    QList<Gruppo> out;
    for (const Ordina::Gruppo &g : Ordina::perCartella(file)) {
        Gruppo gruppo{g.chiave, {}};
        for (const FileQ &f : g.file)
            gruppo.righe.append(
                {f.nome, tipoFile(f.nome), titoloFile(f.nome), aperto == f.nome, fonte == f.nome});
        out.append(gruppo);
    }
    return out;
}

// "appunti" gets apri, base and allega, "lezione" gets apri alone, and any other kind gets apri
// and allega. The `azione` strings are those `esegui` compares with.
QVariantList Cartelle::voci(const QString &tipo) {
    QVariantList out{QVariantMap{{"azione", u"apri"_s}, {"testo", u"finderApri"_s}}};
    if (tipo == u"appunti") out.append(QVariantMap{{"azione", u"base"_s}, {"testo", u"usaComeBase"_s}});
    if (tipo != u"lezione") out.append(QVariantMap{{"azione", u"allega"_s}, {"testo", u"allegaLezione"_s}});
    return out;
}

// A main window at x 100, y 50 and 1000 wide gives 100 + 1000 - 270 = 830 and 50 + 60 = 110.
QPoint Cartelle::posizione(const QRect &principale) {
    return {principale.x() + principale.width() - (larghezza + 20), principale.y() + 60};
}

bool Cartelle::vuoto() const { return m_q.file().isEmpty(); }

bool Cartelle::chiusoDaTe() const { return Defaults::shared().boolean(chiaveChiuso).value_or(false); }

void Cartelle::mostra(bool riapri) {
    // Set even when the stored close ends the call below, since it records the sidebar, not the
    // panel.
    m_nelAulario = true;
    if (riapri) Defaults::shared().set(chiaveChiuso, false);
    if (chiusoDaTe()) return;
    if (!m_pannello) creaPannello();
    portaAvanti();
}

void Cartelle::nascondi() {
    m_nelAulario = false;
    if (m_pannello) m_pannello->hide();
}

void Cartelle::statoApplicazione(Qt::ApplicationState stato) {
    if (!m_pannello) return;
    // Hiding here leaves `m_nelAulario` alone, so that activation can tell whether to bring the
    // panel back.
    if (stato != Qt::ApplicationActive)
        m_pannello->hide();
    else if (m_nelAulario && !chiusoDaTe())
        portaAvanti();
}

void Cartelle::esegui(const QString &azione, const QString &nome) {
    if (azione == u"apri")
        m_q.apri(nome);
    else if (azione == u"base")
        m_q.base(nome);
    else if (azione == u"allega")
        m_q.allega(nome);
}

void Cartelle::aggiorna() { m_q.aggiorna(); }

void Cartelle::creaPannello() {
    m_pannello = crea ? crea() : nullptr;
    if (!m_pannello) return;
    QQuickWindow *w = m_pannello;
    // The frame kept from an earlier run, else beside the main window's top right.
    const QStringList cornice = Defaults::shared().string(chiaveCornice).value_or(QString()).split(u' ');
    // Nothing stored splits into one empty piece, so the count fails and the default placement is
    // used. A piece that is no number clears `ok` and ends the loop.
    bool ok = cornice.size() == 4;
    int valori[4] = {};
    for (int i = 0; ok && i < 4; ++i)
        valori[i] = cornice[i].toInt(&ok);
    if (ok && valori[2] >= w->minimumWidth() && valori[3] >= w->minimumHeight()) {
        w->resize(valori[2], valori[3]);
        w->setFramePosition({valori[0], valori[1]});
    } else {
        w->resize(larghezza, altezza);
        if (const std::optional<QRect> principale = this->principale ? this->principale() : std::nullopt)
            w->setFramePosition(posizione(*principale));
    }
    // Connected after the placement, so placing the window does not itself write a frame.
    connect(w, &QWindow::xChanged, this, &Cartelle::salvaCornice);
    connect(w, &QWindow::yChanged, this, &Cartelle::salvaCornice);
    connect(w, &QWindow::widthChanged, this, &Cartelle::salvaCornice);
    connect(w, &QWindow::heightChanged, this, &Cartelle::salvaCornice);
    // The user's close is remembered for good; hiding the panel is no close.
    w->installEventFilter(this);
}

bool Cartelle::eventFilter(QObject *oggetto, QEvent *evento) {
    if (oggetto == m_pannello && evento->type() == QEvent::Close) Defaults::shared().set(chiaveChiuso, true);
    // The event is only observed: the base class returns false, and the close goes on.
    return QObject::eventFilter(oggetto, evento);
}

void Cartelle::portaAvanti() {
    if (!m_pannello) return;
    // Shown and raised, never activated: the keyboard stays where it was.
    m_pannello->show();
    m_pannello->raise();
}

void Cartelle::salvaCornice() {
    if (!m_pannello || !m_pannello->isVisible()) return;
    const QRect f = m_pannello->frameGeometry();
    // Position with the window's decoration, size without it, matching `setFramePosition` and
    // `resize` in `creaPannello`. Saving the outer size instead would make the panel grow by its
    // decoration at each restore. A typical text is "830 110 250 440".
    const QString cornice =
        u"%1 %2 %3 %4"_s.arg(f.x()).arg(f.y()).arg(m_pannello->width()).arg(m_pannello->height());
    if (Defaults::shared().string(chiaveCornice) != cornice) Defaults::shared().set(chiaveCornice, cornice);
}
