// The outgoing side of the chat session: sending with a local echo, typing pings, and the queue of
// callers waiting for the human check.
#include "Chat/Chat.h"
#include "Core/L.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimer>

using namespace std::chrono_literals;

QCoro::Task<> Chat::say(QString text, std::optional<QString> image, QJsonObject extra,
                        std::optional<Ev> local, std::optional<Doc> doc) {
    co_await sayWith(std::move(text), std::move(image), std::move(extra), std::move(local), std::move(doc),
                     {});
}

QCoro::Task<std::optional<QString>> Chat::say(QString text, Invio invio) {
    co_return co_await sayWith(std::move(text), std::nullopt, {}, std::nullopt, std::nullopt, invio);
}

QCoro::Task<std::optional<QString>> Chat::sayWith(QString text, std::optional<QString> image,
                                                  QJsonObject extra, std::optional<Ev> local,
                                                  std::optional<Doc> doc, Invio invio) {
    QJsonObject body = std::move(extra);
    body.insert(QStringLiteral("text"), text);
    if (image) body.insert(QStringLiteral("image"), *image);
    if (invio.ripristina) setRipristino(std::nullopt);

    std::optional<Item> target;
    if (invio.risposta) {
        target = m_replyTo;
        setReplyTo(std::nullopt);
    }
    if (target) body.insert(QStringLiteral("reply"), target->at);

    // The send belongs to the conversation open now: it posts there and settles against it.
    const quint64 generation = m_generation;
    const QUrl sendUrl = url(QStringLiteral("/api/send"));

    // The echo's time is its identity: one millisecond later than the last echo's when the clock gives
    // the same (or an earlier) one.
    const qint64 at = std::max(QDateTime::currentMSecsSinceEpoch(), m_lastEchoAt + 1);
    m_lastEchoAt = at;
    Item echo;
    echo.at = at;
    echo.from = QStringLiteral("me");
    echo.ev = local ? *local : Ev{QStringLiteral("bubble"), text, std::nullopt, std::nullopt};
    if (target) echo.reply = Quote{target->at, target->from, target->ev.name.value_or(target->ev.text)};
    echo.image = image;
    echo.doc = doc;
    echo.local = true;
    m_rows.append(Row::item(std::move(echo)));

    QPointer<Chat> self(this);
    if (m_typingReq) co_await *m_typingReq; // the message goes out after the last typing ping
    if (!self) co_return std::nullopt;

    QJsonObject reply = co_await postTo(sendUrl, body);
    if (!self) co_return std::nullopt;
    if (reply.value(QLatin1String("code")) == QLatin1String("robot")) {
        const std::optional<QString> token = co_await askHuman();
        if (!self) co_return std::nullopt;
        if (token) {
            body.insert(QStringLiteral("turnstile"), *token);
            reply = co_await postTo(sendUrl, body);
            if (!self) co_return std::nullopt;
        }
    }
    co_return settle(reply, at, text, generation == m_generation, invio.ripristina);
}

// `shown`: the send's conversation is still the open one (otherwise its echo went with it).
std::optional<QString> Chat::settle(const QJsonObject &reply, qint64 at, const QString &text, bool shown,
                                    bool ripristina) {
    std::optional<QString> code;
    if (const QJsonValue c = reply.value(QLatin1String("code")); c.isString())
        code = c.toString();
    else if (jsonInt(reply.value(QLatin1String("status"))).value_or(0) > 399)
        code = QStringLiteral("tired");

    std::optional<QString> shownNotice;
    if (code) {
        // This send's echo, unless the stream has already replaced it with the server's copy.
        const QString echoId = QLatin1Char('i') + QString::number(at) + QLatin1Char('l');
        if (shown)
            for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
                if (m_rows.at(i).id() == echoId) m_rows.removeAt(i);
        if (!text.isEmpty() && ripristina) setRipristino(text);
        const QHash<QString, QString> notices = L::notice();
        shownNotice = *code == u"limit" ? L::limit(m_limit.value_or(10))
                                        : notices.value(*code, notices.value(QStringLiteral("tired")));
        notice(*shownNotice);
    }
    if (const std::optional<qint64> left = jsonInt(reply.value(QLatin1String("left")))) setLeft(left);
    return shownNotice;
}

void Chat::typed(qint64 len) {
    const auto now = std::chrono::steady_clock::now();
    if (len != 0 && m_typingAt && now - *m_typingAt <= 1500ms) return;
    m_typingAt = now;
    m_typingReq = [](QPointer<Chat> self, qint64 len) -> QCoro::Task<> {
        // (Bodies are built before co_await: g++ 12 miscompiles initializer lists inside coroutines.)
        QJsonObject body;
        body.insert(QStringLiteral("len"), len);
        if (self) co_await self->post(QStringLiteral("/api/typing"), body);
    }(this, len);
}

// --- the human check

// Parks one caller in the session's queue; humanDone() fills in the result and resumes it.
struct HumanAwaiter {
    Chat *chat;
    std::optional<QString> result;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // Queued first, so that an answer given while the flag is being raised reaches this caller.
        chat->m_human.append({handle, &result});
        chat->setNeedsHuman(true); // only the first caller changes it; later ones join the pending check
    }
    std::optional<QString> await_resume() { return std::move(result); }
};

QCoro::Task<std::optional<QString>> Chat::askHuman() {
    HumanAwaiter waiter{this, std::nullopt};
    co_return co_await waiter;
}

QCoro::Task<std::optional<QString>> Chat::chiediUmano() { co_return co_await askHuman(); }

void Chat::humanDone(std::optional<QString> token) {
    setNeedsHuman(false);
    const QList<Parked> parked = std::exchange(m_human, {}); // a caller that asks again starts a new check
    for (const Parked &p : parked) {
        *p.result = token;
        // Callers continue after humanDone has returned, in arrival order.
        QTimer::singleShot(0, this, [h = p.handle] { h.resume(); });
    }
}

void Chat::humanDone(const QVariant &token) {
    humanDone(token.typeId() == QMetaType::QString ? std::optional(token.toString()) : std::nullopt);
}
