#pragma once
// The human-check widget page and the bridge that hands its token back to the application. The page
// lives at the chat server's origin (the address it is loaded with); only that origin's main frame gets
// the token handler and may hand over a token, and the view never leaves it.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QtQml/qqmlregistration.h>

class Turnstile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Build settings: the widget's site key and the host its script is loaded from.
    static QString siteKey();
    static QString scriptHost();

    // The widget page: renders the widget into the division "ts"; its success callback posts the token
    // to the "token" message handler.
    Q_INVOKABLE static QString page(const QString &siteKey = Turnstile::siteKey(),
                                    const QString &scriptHost = Turnstile::scriptHost());
    // Defines window.webkit.messageHandlers.token.postMessage at document creation, forwarding each
    // message over the page's web channel to the object registered as "bridge"; in the main frame only,
    // and only in a document of the origin of `base`.
    Q_INVOKABLE static QWebEngineScript tokenHandler(const QUrl &base);

    // Whether the check's view may go to `url`: its main frame stays at the origin of `base` (after the
    // page itself, which we load as text); frames may also come from the widget's host.
    static bool consentita(const QUrl &url, bool mainFrame, QWebEngineNavigationRequest::NavigationType type,
                           const QUrl &base, const QUrl &widgetHost);
};

class Canale;

// Receives the widget's messages and hands over at most one token, only while the view shows a page of
// the check's origin; steers the view's navigations. The page's web channel publishes `canale`, never
// this object, so no page can change what it checks.
class TurnstileBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sent READ sent NOTIFY sentChanged)
    // The check page's address, and the address its view shows now.
    Q_PROPERTY(QUrl base MEMBER m_base)
    Q_PROPERTY(QUrl page MEMBER m_page)
    Q_PROPERTY(QObject *canale READ canale CONSTANT)

public:
    explicit TurnstileBridge(QObject *parent = nullptr);
    bool sent() const { return m_sent; }
    QObject *canale() const;

    // The page's message: only the first non-empty string counts, and only from the check's origin.
    void postMessage(const QVariant &body);

    // The view's navigation and new-window requests.
    Q_INVOKABLE void naviga(QWebEngineNavigationRequest *request);
    Q_INVOKABLE void nuovaFinestra(QWebEngineNewWindowRequest *request);

signals:
    void done(const QVariant &token);
    void sentChanged();

private:
    bool m_sent = false;
    QUrl m_base;
    QUrl m_page;
    Canale *m_canale;
};
