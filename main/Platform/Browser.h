#pragma once
// Where web addresses go that our web views do not show themselves: the user's browser, for http and
// https only. Each view decides which navigations it allows; this carries the decision out.
#include <QString>
#include <QUrl>
#include <QWebEngineScript>

class QWebEngineNavigationRequest;
class QWebEngineNewWindowRequest;

namespace Browser {

// Opens an http or https address in the user's browser; any other address is refused (false).
bool apri(const QUrl &url);

// Lets the navigation go ahead when `allowed`. Otherwise it is refused, and a link the user clicked in
// the main frame opens in the browser instead: once per click, never for a page's script alone.
void guida(QWebEngineNavigationRequest &request, bool allowed);

// A page never opens a window of ours; a link the user opened that way goes to the browser, once per
// click.
void nuovaFinestra(QWebEngineNewWindowRequest &request);

// Same scheme, host and port, a missing port counting as the scheme's default.
bool stessaOrigine(const QUrl &a, const QUrl &b);
// The origin as a page's script writes it (location.origin): "http://127.0.0.1:8787".
QString origine(const QUrl &url);

// A page's message handler as the pages we host expect it: defines
// window.webkit.messageHandlers.<name>.postMessage at document creation, forwarding each message over the
// page's web channel to the object registered as "bridge"; in the main frame only, and only in a document
// of the origin of `base`. Messages posted before the channel is up wait and go in order once it is.
QWebEngineScript gestore(const QString &name, const QUrl &base);

} // namespace Browser
