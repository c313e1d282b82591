#pragma once
// Calls the stand-in tests share: its state and thread over HTTP, and a send that waits for the answer.
#include "StandinFixture.h"

#include <QJsonArray>
#include <QJsonObject>

// JSON text written with single quotes, which read better in a test (and keep moc's parser happy).
inline QByteArray quoted(const char *text) { return QByteArray(text).replace('\'', '"'); }

inline QJsonObject stateOf(const Standin &standin, const QString &query = {}) {
    return httpGet(standin.url(QStringLiteral("/api/state") + query)).json();
}

inline QJsonArray itemsOf(const Standin &standin, const QString &query = {}) {
    return stateOf(standin, query).value(QLatin1String("items")).toArray();
}

// Sends a message and waits until the assistant has answered it; the reply of the send.
inline QJsonObject sendAndWait(const Standin &standin, QJsonObject body, const QString &query = {}) {
    EventLog log(standin.url(QStringLiteral("/api/events") + query));
    const HttpResult sent = httpPost(standin.url(QStringLiteral("/api/send") + query), body);
    if (sent.status != 200 || !log.waitForIdle()) return {};
    return sent.json();
}
