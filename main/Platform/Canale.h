#pragma once
// The page's end of a bridge to a page we host: the one call the page's web channel can make. The
// channel publishes this object, never the bridge behind it, so no page can change what the bridge checks.
#include <QObject>
#include <QVariant>

#include <functional>

class Canale : public QObject {
    Q_OBJECT

public:
    Canale(QObject *owner, std::function<void(const QVariant &)> post)
        : QObject(owner), m_post(std::move(post)) {}
    Q_INVOKABLE void postMessage(const QVariant &body) { m_post(body); }

private:
    std::function<void(const QVariant &)> m_post;
};
