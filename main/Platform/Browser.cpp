#include "Platform/Browser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>

namespace Browser {

namespace {
bool web(const QUrl &url) { return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https"); }
int standard(const QString &scheme) { return scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1; }
int porta(const QUrl &url) { return url.port(standard(url.scheme())); }

// The user's clicks in our web views. The engine reports a link that a script clicks as a clicked link,
// and a page's script may click as often as it likes: only input that reached a view through Qt was the
// user's. Each click lets the page leave once, for a short while: the navigation it causes comes back
// from the page's process after it.
class Clic : public QObject {
public:
    static Clic &shared() {
        static Clic *one = [] {
            auto *c = new Clic;
            QCoreApplication::instance()->installEventFilter(c);
            return c; // lives for the process
        }();
        return *one;
    }

    // Whether a click is waiting for its navigation; it serves only one.
    bool prendi() {
        const bool fresco = !m_scade.hasExpired();
        m_scade = QDeadlineTimer();
        return fresco;
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override {
        if (attiva(event) && inUnaVista(receiver)) m_scade = QDeadlineTimer(5000);
        return false;
    }

private:
    // What follows a link: a click of the left or the middle button, Return or Space on a focused link.
    static bool attiva(const QEvent *event) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton b = static_cast<const QMouseEvent *>(event)->button();
            return b == Qt::LeftButton || b == Qt::MiddleButton;
        }
        case QEvent::KeyPress: {
            const int k = static_cast<const QKeyEvent *>(event)->key();
            return k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space;
        }
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
    // Input reaches a web view through an item of its own inside it.
    static bool inUnaVista(QObject *receiver) {
        for (QQuickItem *item = qobject_cast<QQuickItem *>(receiver); item; item = item->parentItem())
            if (item->inherits("QQuickWebEngineView")) return true;
        return false;
    }

    QDeadlineTimer m_scade; // expired: no click waiting
};

} // namespace

// The clicks are watched from the start, before any view can take one.
static void guardaClic() { Clic::shared(); }
Q_COREAPP_STARTUP_FUNCTION(guardaClic)

bool apri(const QUrl &url) { return web(url) && QDesktopServices::openUrl(url); }

void guida(QWebEngineNavigationRequest &request, bool allowed) {
    // A click leads to one navigation of the page at most, whether the page may go or not.
    const bool cliccato = request.isMainFrame() && Clic::shared().prendi();
    if (allowed) {
        request.accept();
        return;
    }
    request.reject();
    if (cliccato && request.navigationType() == QWebEngineNavigationRequest::LinkClickedNavigation)
        apri(request.url());
}

void nuovaFinestra(QWebEngineNewWindowRequest &request) {
    // Not taking the request leaves the window unmade. The engine's own "user initiated" holds for a
    // while after any click, for as many windows as the page opens meanwhile.
    if (request.isUserInitiated() && Clic::shared().prendi()) apri(request.requestedUrl());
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
