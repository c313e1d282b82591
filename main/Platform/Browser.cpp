#include "Platform/Browser.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>

namespace Browser {

namespace {
bool web(const QUrl &url) { return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https"); }
int standard(const QString &scheme) { return scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1; }
int porta(const QUrl &url) { return url.port(standard(url.scheme())); }
} // namespace

bool apri(const QUrl &url) { return web(url) && QDesktopServices::openUrl(url); }

void guida(QWebEngineNavigationRequest &request, bool allowed) {
    if (allowed) {
        request.accept();
        return;
    }
    request.reject();
    if (request.isMainFrame() &&
        request.navigationType() == QWebEngineNavigationRequest::LinkClickedNavigation)
        apri(request.url());
}

void nuovaFinestra(QWebEngineNewWindowRequest &request) {
    // Not taking the request leaves the window unmade.
    if (request.isUserInitiated()) apri(request.requestedUrl());
}

bool stessaOrigine(const QUrl &a, const QUrl &b) {
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme() == b.scheme() &&
           a.host() == b.host() && porta(a) == porta(b);
}

QString origine(const QUrl &url) {
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    if (url.port() != standard(url.scheme())) origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded);
}

QWebEngineScript gestore(const QString &name, const QUrl &base) {
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js")); // shipped inside Qt WebChannel
    channel.open(QIODevice::ReadOnly);
    // The origin and the handler's name as JSON string literals.
    const QByteArray texts = QJsonDocument(QJsonArray{origine(base), name}).toJson(QJsonDocument::Compact);
    static const char shim[] = R"JS(
(function (origin, name) {
  if (window.top !== window || location.origin !== origin) return;
  var bridge = null, waiting = [];
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers[name] = {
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
    script.setName(QStringLiteral("lumetto-handler-") + name);
    script.setSourceCode(QString::fromUtf8(channel.readAll()) +
                         QString::fromUtf8(shim).arg(QString::fromUtf8(texts.sliced(1, texts.size() - 2))));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace Browser
