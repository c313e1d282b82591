/*
 * Writes the widget page, decides where its view may go and lets one token through to the
 * application. The token passes from the widget's callback in `page` to the "token" handler, then
 * through `Canale` to `TurnstileBridge::postMessage`, which checks it and emits `done`. Navigation
 * and token are both judged against the same `base` address.
 */
#include "Turnstile/Turnstile.h"

#include "Platform/Browser.h"
#include "Platform/Canale.h"

#ifndef LUMETTO_TURNSTILE_SITEKEY
#error "LUMETTO_TURNSTILE_SITEKEY is a build setting"
#endif
#ifndef LUMETTO_TURNSTILE_HOST
#error "LUMETTO_TURNSTILE_HOST is a build setting"
#endif

QString Turnstile::siteKey() { return QStringLiteral(LUMETTO_TURNSTILE_SITEKEY); }
QString Turnstile::scriptHost() {
    // LUMETTO_TURNSTILE_HOST overrides the build setting (a stand-in on another port, tests).
    const QString host = qEnvironmentVariable("LUMETTO_TURNSTILE_HOST");
    // The variable is read on every call, and an empty one counts as unset.
    return host.isEmpty() ? QStringLiteral(LUMETTO_TURNSTILE_HOST) : host;
}

QString Turnstile::page(const QString &key, const QString &host) {
    // `go` is defined by an inline script ahead of the async one, so it exists by the time the
    // loaded script calls it through `onload=go`.
    return QStringLiteral("<!doctype html><meta name=\"viewport\" content=\"width=device-width\">\n"
                          "<style>html,body{margin:0;background:transparent;display:flex;"
                          "justify-content:center}</style>\n"
                          "<div id=\"ts\"></div>\n"
                          "<script>\n"
                          "function go(){ turnstile.render('#ts',{sitekey:'") +
           key +
           QStringLiteral("',callback:function(t){webkit.messageHandlers.token.postMessage(t)}}) }\n"
                          "</script>\n"
                          "<script src=\"") +
           host + QStringLiteral("/turnstile/v0/api.js?onload=go\" async defer></script>");
}

QWebEngineScript Turnstile::tokenHandler(const QUrl &base) {
    return Browser::gestore(QStringLiteral("token"), base);
}

bool Turnstile::consentita(const QUrl &url, bool mainFrame, QWebEngineNavigationRequest::NavigationType type,
                           const QUrl &base, const QUrl &widgetHost) {
    if (Browser::stessaOrigine(url, base)) return true;
    // A data address reached by a clicked link has another navigation type, so it is refused here.
    if (mainFrame) {
        // The page we load ourselves, as text: only the application starts such a navigation.
        return url.scheme() == u"data" && (type == QWebEngineNavigationRequest::TypedNavigation ||
                                           type == QWebEngineNavigationRequest::ReloadNavigation);
    }
    return Browser::stessaOrigine(url, widgetHost) || url == QUrl(QStringLiteral("about:blank")) ||
           url == QUrl(QStringLiteral("about:srcdoc"));
}

TurnstileBridge::TurnstileBridge(QObject *parent)
    : QObject(parent), m_canale(new Canale(this, [this](const QVariant &body) { postMessage(body); })) {}

// Defined here because the header only declares `Canale`, and converting it to `QObject *` needs
// the whole class.
QObject *TurnstileBridge::canale() const { return m_canale; }

void TurnstileBridge::naviga(QWebEngineNavigationRequest *request) {
    if (!request) return;
    Browser::guida(*request,
                   Turnstile::consentita(request->url(), request->isMainFrame(), request->navigationType(),
                                         m_base, QUrl(Turnstile::scriptHost())));
}

void TurnstileBridge::nuovaFinestra(QWebEngineNewWindowRequest *request) {
    if (request) Browser::nuovaFinestra(*request);
}

void TurnstileBridge::postMessage(const QVariant &body) {
    // The message carries no origin of its own, so the address the view shows now is checked
    // instead.
    if (m_sent || !Browser::stessaOrigine(m_page, m_base)) return;
    // A rejected message leaves `m_sent` false, so a later valid token still gets through.
    if (body.typeId() != QMetaType::QString || body.toString().isEmpty()) return;
    // Set before the signals, so a message that arrives while a slot runs cannot send a second
    // token.
    m_sent = true;
    emit sentChanged();
    emit done(body.toString());
}
