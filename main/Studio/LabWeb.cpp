/*
 * Forms the lab's page addresses, makes the library's single web view on first use and loads pages
 * into it. A load runs from `carica` to `copiaECarica`, which hands the session's cookies to the
 * view's store one at a time and only then sets the address. Navigation requests come back through
 * `onNavigationRequested`, which judges them against the lab address held at that moment.
 * `LabWebView` items take turns as the view's visual parent, while `LabWeb` stays its owner.
 */
#include "Studio/LabWeb.h"

#include "Platform/Await.h"
#include "Platform/Browser.h"
#include "Platform/Http.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

namespace {

// Tells when the store has taken one cookie: the store confirms each cookie it sets by announcing it.
class Conferma : public QObject {
    Q_OBJECT
public:
    Conferma(QWebEngineCookieStore *store, QNetworkCookie cookie) : m_cookie(std::move(cookie)) {
        connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &added) {
            // The store announces other cookies too, such as those a page sets, so name and value
            // pick out the awaited one.
            if (added.name() == m_cookie.name() && added.value() == m_cookie.value()) emit confermata();
        });
    }
signals:
    void confermata();

private:
    QNetworkCookie m_cookie;
};

} // namespace

void LabWeb::setLab(const QString &lab) {
    if (lab == m_lab) return;
    m_lab = lab;
    emit labChanged();
}

// Paths are appended to the base address as plain text.
QString LabWeb::libreria() const { return m_lab + QStringLiteral("/libreria?in-chat&contesto=aulario"); }

// With an empty base the text is just "/ide": it has no host, so the result is an empty URL.
QUrl LabWeb::editor() const { return indirizzo(m_lab + QStringLiteral("/ide")).value_or(QUrl()); }

std::optional<QUrl> LabWeb::indirizzo(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    // QUrl lowercases the scheme while parsing, so comparing with lower-case names is enough.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return std::nullopt;
    return url;
}

bool LabWeb::consentita(const QUrl &url, bool mainFrame, const QUrl &lab) {
    if (Browser::stessaOrigine(url, lab)) return true;
    return !mainFrame &&
           (url == QUrl(QStringLiteral("about:blank")) || url == QUrl(QStringLiteral("about:srcdoc")));
}

QQuickWebEngineProfile *LabWeb::profilo(QObject *owner) {
    // No storage name: nothing is kept on disk, and no other view shares its cookies.
    auto *profile = new QQuickWebEngineProfile(owner);
    profile->setHttpUserAgent(profile->httpUserAgent() + u' ' + QLatin1String(userAgent));
    return profile;
}

QQuickWebEngineProfile *LabWeb::profiloEditor() {
    if (!m_editore) m_editore = profilo(this);
    return m_editore;
}

QQuickItem *LabWeb::web() {
    if (m_web) return m_web;
    m_profilo = profilo(this);
    // The view gets an engine of its own: it outlives whichever screen shows it first.
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine);
    component.setData("import QtWebEngine\nimport Lumetto\nWebEngineView { backgroundColor: \"transparent\"\n"
                      "  onNewWindowRequested: request => LabWeb.nuovaFinestra(request) }\n",
                      QUrl());
    // The profile goes in as an initial property, so it is in place before the view's creation
    // completes.
    m_web = qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("profile"), QVariant::fromValue(m_profilo)}}));
    if (!m_web) qFatal("The library's web view cannot be made: %s", qPrintable(component.errorString()));
    QQmlEngine::setObjectOwnership(m_web, QQmlEngine::CppOwnership);
    // This is the QObject parent, not the visual one: a screen item that is destroyed lets go of
    // the view without deleting it.
    m_web->setParent(this);
    // The view is known here only as a QQuickItem, so its signal is connected by name at run time.
    connect(m_web, SIGNAL(navigationRequested(QWebEngineNavigationRequest *)), this,
            SLOT(onNavigationRequested(QWebEngineNavigationRequest *)));
    return m_web;
}

void LabWeb::onNavigationRequested(QWebEngineNavigationRequest *request) {
    if (request) Browser::guida(*request, consentita(request->url(), request->isMainFrame(), QUrl(m_lab)));
}

void LabWeb::nuovaFinestra(QWebEngineNewWindowRequest *request) {
    if (request) Browser::nuovaFinestra(*request);
}

void LabWeb::carica(const QString &address) {
    const std::optional<QUrl> url = indirizzo(address);
    if (!url) return;
    // Must come first: `copiaECarica` uses `m_profilo` before its first check that the view still
    // exists.
    web();
    copiaECarica(this, *url); // runs on its own
}

void LabWeb::ricarica() {
    if (m_web) carica(libreria());
}

// Takes its arguments by value because it can outlive the call that started it. With no cookies to
// copy it never waits, and the address is set before `carica` returns.
QCoro::Task<> LabWeb::copiaECarica(QPointer<LabWeb> self, QUrl url) {
    const QList<QNetworkCookie> cookies = Http::manager().cookieJar()->cookiesForUrl(url);
    for (const QNetworkCookie &cookie : cookies) {
        QWebEngineCookieStore *store = self->m_profilo->cookieStore();
        Conferma conferma(store, cookie);
        QTimer limite;
        limite.setSingleShot(true);
        // Each cookie gets a deadline of its own: three refused ones hold the load back for 3 × 5
        // s = 15 s.
        limite.start(confermaMassima);
        store->setCookie(cookie, url);
        // A cookie the engine refuses is never announced: the page then loads without it.
        co_await AnySignal().on(&conferma, &Conferma::confermata).on(&limite, &QTimer::timeout);
        // Anything may have been destroyed during the wait, and the next round dereferences `self`
        // again.
        if (!self || !self->m_web) co_return;
    }
    if (!self || !self->m_web) co_return;
    ++self->m_caricate;
    self->m_web->setProperty("url", url);
    emit self->avviata(url);
}

void LabWebView::componentComplete() {
    QQuickItem::componentComplete();
    QQuickItem *web = LabWeb::shared().web();
    web->setParentItem(this);
    web->setPosition({0, 0});
    web->setSize(size());
    // An empty address means no load has reached the view yet. `m_url` is already set here, since
    // QML assigns properties before completion.
    if (web->property("url").toUrl().isEmpty()) LabWeb::shared().carica(m_url);
}

void LabWebView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Uses `madeWeb`, not `web`, so that a mere resize never creates the view. An item that has
    // lost the view to another screen must not resize it either.
    QQuickItem *web = LabWeb::shared().madeWeb();
    if (web && web->parentItem() == this) web->setSize(newGeometry.size());
}

#include "LabWeb.moc"
