#pragma once
// The human-check widget page and the bridge that hands its token back to the application.
#include <QObject>
#include <QString>
#include <QVariant>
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
    // message over the page's web channel to the object registered as "bridge".
    Q_INVOKABLE static QWebEngineScript tokenHandler();
};

// Receives the widget's messages and hands over at most one token.
class TurnstileBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sent READ sent NOTIFY sentChanged)

public:
    explicit TurnstileBridge(QObject *parent = nullptr) : QObject(parent) {}
    bool sent() const { return m_sent; }

    // The page's message: only the first non-empty string counts.
    Q_INVOKABLE void postMessage(const QVariant &body);

signals:
    void done(const QVariant &token);
    void sentChanged();

private:
    bool m_sent = false;
};
