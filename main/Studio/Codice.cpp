/*
 * Runs the open file in the editor page and keeps the outcome for the screen. A run goes from
 * `Codice` through the current bridge as a script call, and its answer returns as a posted message
 * that ends the run. The bridge sends the file once both its name and the page's ready message are
 * there, in either order. Bridges register with the shared `Codice` when built and leave when
 * destroyed, and run messages count only from the current one.
 */
#include "Studio/Codice.h"

#include "Core/L.h"
#include "Platform/Browser.h"
#include "Platform/Canale.h"
#include "Studio/LabWeb.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

namespace {

// The text after the last dot of the last path component, or nothing when it has no dot.
std::optional<QString> estensione(const QString &nome) {
    // Without a slash lastIndexOf gives -1, so the whole name is taken. "src/main.py" gives "py",
    // "a.b/Makefile" nothing, and "x." an empty text.
    const QString ultimo = nome.sliced(nome.lastIndexOf(u'/') + 1);
    const qsizetype punto = ultimo.lastIndexOf(u'.');
    if (punto < 0) return std::nullopt;
    return ultimo.sliced(punto + 1);
}

// A text from the page as it is kept: a value of another type counts as empty, a long one is cut.
QString esito(const QVariant &value) {
    if (value.typeId() != QMetaType::QString) return {};
    return value.toString().left(Codice::maxEsito);
}

} // namespace

QString Codice::lingua(const QString &nome) {
    static const QHash<QString, QString> lingue{{"py", "python"}, {"js", "javascript"}, {"ts", "typescript"},
                                                {"c", "c"},       {"cpp", "cpp"},       {"java", "java"},
                                                {"rs", "rust"},   {"rb", "ruby"},       {"php", "php"},
                                                {"sh", "bash"},   {"sql", "sql"}};
    const std::optional<QString> ext = estensione(nome);
    return ext ? lingue.value(*ext) : QString();
}

bool Codice::eseguibile(const std::optional<QString> &nome) {
    const std::optional<QString> ext = nome ? estensione(*nome) : std::nullopt;
    // A missing extension equals neither text, so no file and a name without a dot both give
    // false.
    return ext == u"py" || ext == u"js";
}

QVariant Codice::apertoValue() const { return m_aperto ? QVariant(*m_aperto) : QVariant(); }

void Codice::setAperto(std::optional<QString> nome) {
    if (nome == m_aperto) return;
    m_aperto = std::move(nome);
    // Cleared before the signal, so that whoever hears of the new file no longer finds the old
    // run.
    azzera();
    emit apertoChanged();
}

void Codice::azzera() {
    setEseguendo(false);
    setEsito({}, {});
}

void Codice::setEseguendo(bool eseguendo) {
    if (eseguendo == m_eseguendo) return;
    m_eseguendo = eseguendo;
    emit eseguendoChanged();
}

void Codice::setEsito(const QString &output, const QString &errore) {
    if (output == m_output && errore == m_errore) return;
    m_output = output;
    m_errore = errore;
    emit esitoChanged();
}

void Codice::esegui() {
    if (!eseguibile() || m_eseguendo || !m_ide) return;
    // The state changes before the page is asked, so a second call meanwhile returns at the check
    // above.
    setEseguendo(true);
    setEsito(L::eseguo(), {});
    m_ide->esegui();
}

void Codice::eseguito(const QString &output, const QString &errore) {
    setEseguendo(false);
    // A run that printed nothing still gets a note, while an error alone leaves the output empty.
    setEsito(output.isEmpty() && errore.isEmpty() ? L::nessunOutput() : output, errore);
}

void Codice::interrotto() {
    if (!m_eseguendo) return;
    setEseguendo(false);
    // The running note would stay on show with nothing to end it.
    if (m_output == L::eseguo() && m_errore.isEmpty()) setEsito({}, {});
}

void Codice::setIde(IDEBridge *ide) { m_ide = ide; }

void Codice::lasciaIde(IDEBridge *ide) {
    // A new page may register before the old one is destroyed; the old one must not then remove
    // its successor or end its run.
    if (m_ide != ide) return;
    m_ide = nullptr;
    interrotto();
}

IDEBridge::IDEBridge(QObject *parent)
    : QObject(parent), m_canale(new Canale(this, [this](const QVariant &body) { postMessage(body); })) {
    Codice::shared().setIde(this);
}

IDEBridge::~IDEBridge() { Codice::shared().lasciaIde(this); }

QObject *IDEBridge::canale() const { return m_canale; }

QQuickWebEngineProfile *IDEBridge::profilo() const { return LabWeb::shared().profiloEditor(); }

QWebEngineScript IDEBridge::gestore() const { return Browser::gestore(QStringLiteral("lumetto"), m_base); }

void IDEBridge::setView(QQuickItem *view) {
    if (view == m_view) return;
    // Otherwise loads in the former view would still reset this bridge.
    if (m_view) disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    // The signal is matched by its text at run time, so the signature must stay the same as the
    // slot's.
    if (m_view)
        connect(m_view, SIGNAL(loadingChanged(QWebEngineLoadingInfo)), this,
                SLOT(onLoadingChanged(QWebEngineLoadingInfo)));
}

void IDEBridge::naviga(QWebEngineNavigationRequest *request) {
    if (request) Browser::guida(*request, LabWeb::consentita(request->url(), request->isMainFrame(), m_base));
}

void IDEBridge::onLoadingChanged(const QWebEngineLoadingInfo &info) {
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) return;
    // A new document: it has been sent nothing, and a run in the old one will not answer.
    m_mostrato.reset();
    if (m_pronto) {
        m_pronto = false;
        emit prontoChanged();
    }
    // A page that is no longer the current one must not end a run in another.
    if (Codice::shared().ide() == this) Codice::shared().interrotto();
}

QVariant IDEBridge::nomeValue() const { return m_nome ? QVariant(*m_nome) : QVariant(); }

void IDEBridge::setNome(const QVariant &nome) {
    // Undefined, or a value of another type, means no file.
    m_nome = nome.typeId() == QMetaType::QString ? std::optional(nome.toString()) : std::nullopt;
    apri();
}

void IDEBridge::apri() {
    // Called when the name is set and when the page is ready; whichever comes second sends the
    // file. A name already sent is not sent again, so the page's edits are not overwritten.
    if (!m_nome || !m_pronto || m_mostrato == m_nome) return;
    m_mostrato = m_nome;
    // The array is spread into the two arguments, as in apri(...["print(1)","python"]). JSON
    // escapes quotes and line breaks, so the file's text stays inside its string.
    const QJsonArray file{Codice::shared().testo(), Codice::lingua(*m_nome)};
    evaluate(QStringLiteral("apri(...") +
             QString::fromUtf8(QJsonDocument(file).toJson(QJsonDocument::Compact)) + u')');
}

void IDEBridge::esegui() { evaluate(QStringLiteral("void esegui()")); }

void IDEBridge::evaluate(const QString &code) {
    // The view's C++ class is private; runJavaScript is reached through the meta-object. Results and
    // script errors are of no interest.
    if (m_view) QMetaObject::invokeMethod(m_view, "runJavaScript", Q_ARG(QString, code));
}

void IDEBridge::postMessage(const QVariant &body) {
    if (!Browser::stessaOrigine(m_page, m_base)) return;
    if (body.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap message = body.toMap();
    Codice &codice = Codice::shared();
    // One message may carry several keys, handled in turn from here on.
    if (message.contains(QStringLiteral("pronto"))) {
        // A page that says it starts again has forgotten any run.
        if (codice.ide() == this) codice.interrotto();
        if (!m_pronto) {
            m_pronto = true;
            emit prontoChanged();
        }
        apri();
    }
    const QVariant testo = message.value(QStringLiteral("testo"));
    if (testo.typeId() == QMetaType::QString) emit codice.scritto(testo.toString());
    if (message.contains(QStringLiteral("esegui")) && codice.ide() == this) codice.esegui();
    // Either key ends the run, and the missing one counts as empty: an output of "hi" alone gives
    // "hi" and no error.
    const bool fine =
        message.contains(QStringLiteral("output")) || message.contains(QStringLiteral("errore"));
    if (fine && codice.ide() == this)
        codice.eseguito(esito(message.value(QStringLiteral("output"))),
                        esito(message.value(QStringLiteral("errore"))));
}
