#include "Platform/Browser.h"

#include <QDesktopServices>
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

} // namespace Browser
