// The incoming side of the chat session: the event-stream listener, resynchronisation and the merge of
// arriving messages into the thread.
#include "Buddy/Buddy.h"
#include "Chat/Chat.h"
#include "Chat/L.h"
#include "Platform/Http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

void Chat::listen(bool recupera) {
    auto *token = new CancelToken;
    token->setParent(this);
    m_listener = token;
    runListener(token, recupera); // runs on its own; the token ends it
}

QCoro::Task<> Chat::runListener(QPointer<CancelToken> token, bool recupera) {
    QPointer<Chat> self(this);
    auto live = [&] { return self && token && !token->isCancelled(); };

    if (recupera) co_await resync(token);
    while (live()) {
        QNetworkReply *reply =
            Http::manager().get(Http::request(url(QStringLiteral("/api/events")), streamTimeout));
        co_await readStream(reply, token);
        if (!live()) break;
        co_await pauseFor(reconnectPause, token);
        if (!live()) break;
        co_await resync(token);
    }
    if (token) token->deleteLater();
}

// Reads the stream line by line until it ends in any way, applying each line before reading the next.
// Lines end at LF, CR or CR LF; a last line without an end is applied when the stream ends.
QCoro::Task<> Chat::readStream(QNetworkReply *reply, QPointer<CancelToken> token) {
    QPointer<Chat> self(this);
    QPointer<QNetworkReply> open(reply); // the client may destroy the reply (at exit, with its manager)
    QByteArray buffer;
    bool skipLF = false; // the previous chunk ended in CR: a LF that follows belongs to that line end
    auto live = [&] { return self && token && !token->isCancelled() && open; };

    while (live()) {
        buffer += reply->readAll();
        qsizetype start = 0;
        for (qsizetype i = 0; i < buffer.size() && live(); ++i) {
            const char ch = buffer.at(i);
            if (skipLF) {
                skipLF = false;
                if (ch == '\n') {
                    start = i + 1;
                    continue;
                }
            }
            if (ch == '\n' || ch == '\r') {
                applyLine(QByteArrayView(buffer).sliced(start, i - start));
                start = i + 1;
                skipLF = ch == '\r';
            }
        }
        buffer.remove(0, start);
        if (!live()) break;
        if (reply->isFinished()) {
            buffer += reply->readAll();
            if (!buffer.isEmpty()) applyLine(buffer);
            break;
        }
        co_await AnySignal()
            .on(reply, &QNetworkReply::readyRead)
            .on(reply, &QNetworkReply::finished)
            .on(token.data(), &CancelToken::cancelled);
    }
    if (!open) co_return;
    reply->abort();
    reply->deleteLater();
}

QCoro::Task<> Chat::resync(QPointer<CancelToken> token) {
    QPointer<Chat> self(this);
    std::optional<State> state = co_await fetchState();
    if (!self || !token || token->isCancelled()) co_return; // a stale listener applies nothing
    if (!state || !state->items) co_return;

    const qint64 confirmed = m_rows.lastConfirmedAt();
    const Item *last = nullptr;
    for (Item &item : *state->items) {
        if (item.at <= confirmed) continue;
        arrived(item);
        last = &item;
    }
    if (last && last->from == u"ai") {
        setTyping(false);
        setState(QStringLiteral("idle"));
    }
}

void Chat::arrived(Item item) {
    if (item.from == u"me") {
        const qsizetype echo = m_rows.firstEcho(item.ev.type == u"voice");
        if (echo >= 0) {
            if (!item.reply) item.reply = m_rows.at(echo).asItem()->reply;
            m_rows.replace(echo, Row::item(std::move(item)));
            return;
        }
    } else {
        setTyping(false);
    }
    m_rows.append(Row::item(std::move(item)));
}

void Chat::applyLine(QByteArrayView line) {
    if (!line.startsWith("data:")) return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.sliced(5).toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return;
    applyEvent(doc.object());
}

void Chat::applyEvent(const QJsonObject &event) {
    const QJsonValue t = event.value(QLatin1String("t"));
    if (!t.isString()) return;
    const QString kind = t.toString();
    const QJsonValue s = event.value(QLatin1String("s"));

    if (kind == u"item" || kind == u"writing" || kind == u"notice" ||
        (kind == u"state" && s.isString() && s.toString() == u"idle"))
        setFiller(std::nullopt);

    if (kind == u"item") {
        const QJsonValue raw = event.value(QLatin1String("item"));
        if (!raw.isObject()) return;
        std::optional<Item> item = Item::read(raw);
        if (!item || item->at <= m_rows.lastConfirmedAt()) return; // repeated or older: dropped
        const bool fromAssistant = item->from != u"me";
        const QString type = item->ev.type;
        arrived(std::move(*item));
        if (fromAssistant) {
            const QJsonValue corpo =
                raw.toObject().value(QLatin1String("ev")).toObject().value(QLatin1String("corpo"));
            Buddy::shared().arrivato(corpo.isString() ? std::optional(corpo.toString()) : std::nullopt, type);
        }
    } else if (kind == u"filler") {
        const QJsonValue text = event.value(QLatin1String("text"));
        if (!m_filler && text.isString()) setFiller(text.toString());
    } else if (kind == u"feel") {
        if (s.isObject() || s.isArray()) Buddy::shared().feel(s);
        const QJsonValue more = event.value(QLatin1String("more")), deep = event.value(QLatin1String("deep"));
        setMore(more.isBool() && more.toBool());
        setDeepOffer(deep.isBool() && deep.toBool());
    } else if (kind == u"writing") {
        setTyping(true);
        const QJsonValue k = event.value(QLatin1String("kind"));
        setState(k.isString() && k.toString() == u"voice" ? QStringLiteral("registra")
                                                          : QStringLiteral("scrive"));
    } else if (kind == u"search") {
        setState(QStringLiteral("cerca"));
    } else if (kind == u"state") {
        const QString word = s.isString() ? s.toString() : QStringLiteral("idle");
        if (m_state == u"cerca" && word == u"pensa") return;
        if (word == u"idle") setTyping(false);
        if (word != u"scrive") setState(word);
    } else if (kind == u"notice") {
        setTyping(false);
        Buddy::shared().mood(QStringLiteral("sleepy"), 5000);
        const QJsonValue code = event.value(QLatin1String("code"));
        const QHash<QString, QString> table = L::notice();
        const auto row = table.constFind(code.isString() ? code.toString() : QString());
        QString text;
        if (row != table.constEnd())
            text = *row;
        else if (const QJsonValue t2 = event.value(QLatin1String("text")); t2.isString())
            text = t2.toString();
        notice(text);
        if (const std::optional<qint64> left = jsonInt(event.value(QLatin1String("left")))) setLeft(left);
    }
}
