// Small exchanges started by the user's actions on messages and on the memories list.
#include "Chat/Chat.h"
#include "Platform/Http.h"

#include <QJsonArray>

qsizetype Chat::findRow(const Item &item) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (const Item *it = m_rows.at(i).asItem(); it && *it == item) return i;
    return -1;
}

QCoro::Task<> Chat::rate(Item item, qint64 v) {
    QPointer<Chat> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("at"), item.at);
    body.insert(QStringLiteral("v"), v);
    co_await post(QStringLiteral("/api/feedback"), body);
    if (!self) co_return;
    if (v != 0) emit mood(v < 1 ? QStringLiteral("deluso") : QStringLiteral("happy"), 1400);
    if (const qsizetype i = findRow(item); i >= 0) {
        item.fb = v == 0 ? std::nullopt : std::optional(v);
        m_rows.replace(i, Row::item(std::move(item)));
    }
}

QCoro::Task<> Chat::star(Item item) {
    QPointer<Chat> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("at"), item.at);
    body.insert(QStringLiteral("v"), item.star != true);
    const QJsonObject reply = co_await post(QStringLiteral("/api/star"), body);
    if (!self) co_return;
    const bool starred = reply.value(QLatin1String("star")) == QJsonValue(true);
    if (const qsizetype i = findRow(item); i >= 0) {
        item.star = starred ? std::optional(true) : std::nullopt;
        m_rows.replace(i, Row::item(std::move(item)));
    }
    if (starred) emit mood(QStringLiteral("happy"), 1200);
}

QCoro::Task<> Chat::forget(Memory memory) {
    const QString id = memory.id();
    qsizetype position = -1;
    for (qsizetype i = 0; i < m_memories.size() && position < 0; ++i)
        if (m_memories.at(i).id() == id) position = i;
    if (position < 0) co_return;

    // The fact's text goes along, so the server can refuse to delete a different fact when its list
    // has moved on since ours was fetched.
    QPointer<Chat> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("i"), position);
    body.insert(QStringLiteral("text"), memory.text);
    const QJsonObject reply = co_await post(QStringLiteral("/api/forget"), body);
    if (!self) co_return;
    if (std::optional<QList<Memory>> list = readMemories(reply.value(QLatin1String("memories"))))
        setMemories(std::move(*list));
}

void Chat::startForget(const QString &id) {
    for (const Memory &m : m_memories)
        if (m.id() == id) {
            forget(m);
            return;
        }
}

QCoro::Task<> Chat::reset() {
    QPointer<Chat> self(this);
    co_await post(QStringLiteral("/api/reset"), QJsonObject());
    if (!self) co_return;
    co_await open(std::nullopt);
}

void Chat::startReset() { reset(); }

QCoro::Task<std::optional<QByteArray>> Chat::download(QString path) {
    // The path comes from the server; one that does not begin with "/" could name another host
    // ("@host/x" appended to the server address), so it yields nothing.
    if (!path.startsWith(u'/')) co_return std::nullopt;
    const Http::Reply reply = co_await Http::get(url(path), m_timeout);
    if (reply.status != 200) co_return std::nullopt;
    co_return reply.body;
}
