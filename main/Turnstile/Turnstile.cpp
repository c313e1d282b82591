#include "Turnstile/Turnstile.h"

#include <QFile>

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

QWebEngineScript Turnstile::tokenHandler() {
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js")); // shipped inside Qt WebChannel
    channel.open(QIODevice::ReadOnly);
    // Messages posted before the channel is up wait and are forwarded in order once it is.
    static const char shim[] = R"JS(
(function () {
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
})();
)JS";
    QWebEngineScript script;
    script.setName(QStringLiteral("lumetto-token-handler"));
    script.setSourceCode(QString::fromUtf8(channel.readAll()) + QString::fromUtf8(shim));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

void TurnstileBridge::postMessage(const QVariant &body) {
    if (m_sent) return;
    if (body.typeId() != QMetaType::QString || body.toString().isEmpty()) return;
    m_sent = true;
    emit sentChanged();
    emit done(body.toString());
}
