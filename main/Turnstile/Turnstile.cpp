#include "Turnstile/Turnstile.h"

#include "Platform/Browser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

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
    return host.isEmpty() ? QStringLiteral(LUMETTO_TURNSTILE_HOST) : host;
}

QString Turnstile::page(const QString &key, const QString &host) {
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
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js")); // shipped inside Qt WebChannel
    channel.open(QIODevice::ReadOnly);
    // The check's origin as a JSON string literal.
    const QByteArray origin =
        QJsonDocument(QJsonArray{Browser::origine(base)}).toJson(QJsonDocument::Compact);
    // Messages posted before the channel is up wait and are forwarded in order once it is.
    static const char shim[] = R"JS(
(function (origin) {
  if (window.top !== window || location.origin !== origin) return;
  var bridge = null, waiting = [];
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers.token = {
    postMessage: function (m) { if (bridge) bridge.postMessage(m); else waiting.push(m); }
  };
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) return false;
    new QWebChannel(qt.webChannelTransport, function (ch) {
      bridge = ch.objects.bridge;
      waiting.forEach(function (m) { bridge.postMessage(m); });
      waiting = [];
    });
    return true;
  }
  if (!connect()) document.addEventListener('DOMContentLoaded', connect);
})(%1);
)JS";
    QWebEngineScript script;
    script.setName(QStringLiteral("lumetto-token-handler"));
    script.setSourceCode(QString::fromUtf8(channel.readAll()) +
                         QString::fromUtf8(shim).arg(QString::fromUtf8(origin.sliced(1, origin.size() - 2))));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

bool Turnstile::consentita(const QUrl &url, bool mainFrame, QWebEngineNavigationRequest::NavigationType type,
                           const QUrl &base, const QUrl &widgetHost) {
    if (Browser::stessaOrigine(url, base)) return true;
    if (mainFrame) {
        // The page we load ourselves, as text: only the application starts such a navigation.
        return url.scheme() == u"data" && (type == QWebEngineNavigationRequest::TypedNavigation ||
                                           type == QWebEngineNavigationRequest::ReloadNavigation);
    }
    return Browser::stessaOrigine(url, widgetHost) || url == QUrl(QStringLiteral("about:blank")) ||
           url == QUrl(QStringLiteral("about:srcdoc"));
}

TurnstileBridge::TurnstileBridge(QObject *parent) : QObject(parent), m_canale(new TurnstileCanale(*this)) {}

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
    if (m_sent || !Browser::stessaOrigine(m_page, m_base)) return;
    if (body.typeId() != QMetaType::QString || body.toString().isEmpty()) return;
    m_sent = true;
    emit sentChanged();
    emit done(body.toString());
}
