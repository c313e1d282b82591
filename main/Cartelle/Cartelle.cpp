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
    connect(&m_q, &Quaderno::fileChanged, this, &Cartelle::gruppiChanged);
    connect(&m_q, &Quaderno::apertoChanged, this, &Cartelle::gruppiChanged);
    connect(&m_q, &Quaderno::fonteChanged, this, &Cartelle::gruppiChanged);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &Cartelle::statoApplicazione);
}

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

QVariantList Cartelle::voci(const QString &tipo) {
    QVariantList out{QVariantMap{{"azione", u"apri"_s}, {"testo", u"finderApri"_s}}};
    if (tipo == u"appunti") out.append(QVariantMap{{"azione", u"base"_s}, {"testo", u"usaComeBase"_s}});
    if (tipo != u"lezione") out.append(QVariantMap{{"azione", u"allega"_s}, {"testo", u"allegaLezione"_s}});
    return out;
}

QPoint Cartelle::posizione(const QRect &principale) {
    return {principale.x() + principale.width() - (larghezza + 20), principale.y() + 60};
}

QVariantList Cartelle::gruppi() const {
    const std::optional<QString> fonte = m_q.fonte() ? std::optional(m_q.fonte()->nome) : std::nullopt;
    QVariantList out;
    for (const Gruppo &g : raggruppa(m_q.file(), m_q.aperto(), fonte)) {
        QVariantList righe;
        for (const Riga &r : g.righe)
            righe.append(QVariantMap{{"nome", r.nome},
                                     {"tipo", r.tipo},
                                     {"titolo", r.titolo},
                                     {"aperto", r.aperto},
                                     {"fonte", r.fonte}});
        out.append(QVariantMap{{"chiave", g.chiave}, {"file", righe}});
    }
    return out;
}

bool Cartelle::vuoto() const { return m_q.file().isEmpty(); }

bool Cartelle::chiusoDaTe() const { return Defaults::shared().boolean(chiaveChiuso).value_or(false); }

void Cartelle::mostra(bool riapri) {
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
    connect(w, &QWindow::xChanged, this, &Cartelle::salvaCornice);
    connect(w, &QWindow::yChanged, this, &Cartelle::salvaCornice);
    connect(w, &QWindow::widthChanged, this, &Cartelle::salvaCornice);
    connect(w, &QWindow::heightChanged, this, &Cartelle::salvaCornice);
    // The user's close is remembered for good; hiding the panel is no close.
    w->installEventFilter(this);
}

bool Cartelle::eventFilter(QObject *oggetto, QEvent *evento) {
    if (oggetto == m_pannello && evento->type() == QEvent::Close) Defaults::shared().set(chiaveChiuso, true);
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
    const QString cornice =
        u"%1 %2 %3 %4"_s.arg(f.x()).arg(f.y()).arg(m_pannello->width()).arg(m_pannello->height());
    if (Defaults::shared().string(chiaveCornice) != cornice) Defaults::shared().set(chiaveCornice, cornice);
}
