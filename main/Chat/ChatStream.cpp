// The incoming side of the chat session: the event-stream listener, resynchronisation and the merge of
// arriving messages into the thread.
#include "Chat/Chat.h"
#include "Chat/StreamLines.h"
#include "Core/L.h"
#include "Core/Words.h"
#include "Platform/Http.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

void Chat::listen() {
    auto *token = new CancelToken;
    token->setParent(this);
    m_listener = token;
    runListener(token); // runs on its own; the token ends it
}

Q_LOGGING_CATEGORY(lumettoChatStream, "lumetto.chat.stream", QtCriticalMsg)

// The server has answered the request (its status and headers are in), or the request has ended.
static bool answered(const QNetworkReply *reply) { return reply->isFinished() || Http::status(reply); }

static void drop(QPointer<QNetworkReply> reply) {
    if (!reply) return; // the client destroys its replies at exit, with its manager
    reply->abort();
    reply->deleteLater();
}

// Each connection opens the stream and leaves its events unread in the reply until the thread is
// complete. A server subscribes the stream before it answers, so a state fetched after the answer holds
// every message published before that, and the held events bring the rest: items the state already
// brought are dropped by the usual rule, every other event applies in stream order. Without that state
// the held events would move the last confirmed message past the ones missing: the stream is dropped
// and the listener tries again after the pause.
QCoro::Task<> Chat::runListener(QPointer<CancelToken> token) {
    QPointer<Chat> self(this);
    auto live = [&] { return self && token && !token->isCancelled(); };

    for (bool first = true; live(); first = false) {
        QPointer<QNetworkReply> reply =
            Http::manager().get(Http::streamRequest(url(QStringLiteral("/api/events")), streamTimeout));
        // A cancelled listener lets go of its stream at once, even while a state fetch keeps it waiting.
        connect(token, &CancelToken::cancelled, reply, &QNetworkReply::abort);
        while (live() && reply && !answered(reply))
            co_await AnySignal()
                .on(reply.data(), &QNetworkReply::metaDataChanged)
                .on(reply.data(), &QNetworkReply::finished)
                .on(token.data(), &CancelToken::cancelled);
        // The first thread comes from open()'s own fetch, which may have been answered before the server
        // subscribed the stream: the resync below covers that gap too.
        while (first && live() && !m_loaded)
            co_await AnySignal().on(this, &Chat::loadedChanged).on(token.data(), &CancelToken::cancelled);
        bool complete = false;
        if (live()) complete = co_await resync(token);
        if (complete && live()) {
            co_await readStream(reply, token);
        } else {
            if (live())
                qCWarning(lumettoChatStream) << "stream dropped: the state to merge it with did not come";
            drop(reply);
        }
        if (!live()) break;
        co_await pauseFor(m_reconnectPause, token);
    }
    if (token) token->deleteLater();
}

// Reads the stream line by line until it ends in any way, applying each line before reading the next.
// A last line without an end is applied when the stream ends.
QCoro::Task<> Chat::readStream(QPointer<QNetworkReply> reply, QPointer<CancelToken> token) {
    QPointer<Chat> self(this);
    StreamLines lines;
    auto live = [&] { return self && token && !token->isCancelled() && reply; };

    while (live()) {
        const bool ended = reply->isFinished(); // then everything it will ever hold is readable now
        lines.append(reply->readAll());
        while (live())
            if (const std::optional<QByteArray> line = lines.next())
                applyLine(*line);
            else
                break;
        if (!live()) break;
        if (ended) {
            if (const QByteArray last = lines.rest(); !last.isEmpty()) applyLine(last);
            break;
        }
        co_await AnySignal()
            .on(reply.data(), &QNetworkReply::readyRead)
            .on(reply.data(), &QNetworkReply::finished)
            .on(token.data(), &CancelToken::cancelled);
    }
    drop(reply);
}

QCoro::Task<bool> Chat::resync(QPointer<CancelToken> token) {
    QPointer<Chat> self(this);
    // Only messages later than the last confirmed one can be merged (and that only grows meanwhile): the
    // rest of a long conversation is dropped on the worker that reads it.
    std::optional<State> state = co_await fetchState(m_rows.lastConfirmedAt());
    if (!self || !token || token->isCancelled()) co_return false; // a stale listener applies nothing
    if (!state) co_return false;
    if (!state->items) co_return true;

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
    co_return true;
}

// The words of the stream, with their lengths known when compiling: a comparison with a plain u"" text
// measures that text first, on every event.
namespace Word {
constexpr QStringView cerca(u"cerca", 5);
constexpr QStringView idle(u"idle", 4);
constexpr QStringView me(u"me", 2);
constexpr QStringView pensa(u"pensa", 5);
constexpr QStringView scrive(u"scrive", 6);
constexpr QStringView voice(u"voice", 5);
} // namespace Word

namespace {

// In the order of `kinds`.
enum class Kind { Item, Writing, Notice, State, Filler, Feel, Search, Unknown };

// The kind of an event from its "t", compared where it lies.
Kind kindOf(const QCborValue &t) {
    static const Words kinds{QStringLiteral("item"),  QStringLiteral("writing"), QStringLiteral("notice"),
                             QStringLiteral("state"), QStringLiteral("filler"),  QStringLiteral("feel"),
                             QStringLiteral("search")};
    const qsizetype i = kinds.indexOf(t);
    return i < 0 ? Kind::Unknown : Kind(i);
}

// The text of a state's "s", a string: the table's own for the assistant's usual states.
QString stateWord(const QCborValue &s) {
    static const Words states{QStringLiteral("idle"),       QStringLiteral("pensa"),
                              QStringLiteral("scrive"),     QStringLiteral("cerca"),
                              QStringLiteral("ascolta"),    QStringLiteral("registra"),
                              QStringLiteral("ripianifica")};
    return states.of(s);
}

} // namespace

void Chat::arrived(Item item) {
    if (item.from == Word::me) {
        const qsizetype echo = m_rows.firstEcho(item.ev.type == Word::voice);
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
    // The parser reads the line where it lies: the document keeps none of its bytes.
    const QByteArray json = QByteArray::fromRawData(line.data() + 5, line.size() - 5);
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lumettoChatStream) << "dropped a line that is no JSON object:" << error.errorString()
                                     << "at" << error.offset << "of" << json.size() << "bytes";
        return;
    }
    applyEvent(doc);
}

void Chat::applyEvent(const QJsonDocument &line) {
    // The event seen as CBOR, sharing the parsed data (taken over from the object, not shared again):
    // its look-ups scan the few keys of an event and give values without converting each to JSON's type.
    const QCborMap event = QCborMap::fromJsonObject(line.object());
    const Kind kind = kindOf(event.value(QLatin1String("t")));
    // Only a state and a feeling carry "s"; the other kinds are spared the look-up.
    const QCborValue s =
        kind == Kind::State || kind == Kind::Feel ? event.value(QLatin1String("s")) : QCborValue();
    // A state's "s" as text, when it is a string.
    const std::optional<QString> stateText =
        kind == Kind::State && s.isString() ? std::optional(stateWord(s)) : std::nullopt;

    if (kind == Kind::Item || kind == Kind::Writing || kind == Kind::Notice || stateText == Word::idle)
        setFiller(std::nullopt);

    switch (kind) {
    case Kind::Item: {
        const QCborValue raw = event.value(QLatin1String("item"));
        std::optional<QString> corpo;
        std::optional<Item> item = raw.isMap() ? Item::read(raw, &corpo) : std::nullopt;
        if (!item) {
            qCWarning(lumettoChatStream) << "dropped an item event whose item cannot be read";
            return;
        }
        if (item->at <= m_rows.lastConfirmedAt()) return; // repeated or older: dropped
        // The mascot is told first, while the message is still at hand to lend its type.
        if (item->from != Word::me) emit arrivato(corpo, item->ev.type);
        arrived(std::move(*item));
        break;
    }
    case Kind::Filler:
        if (const QCborValue text = event.value(QLatin1String("text")); !m_filler && text.isString())
            setFiller(text.toString());
        break;
    case Kind::Feel: {
        if (s.isMap() || s.isArray())
            emit feel(line.object().value(QLatin1String("s"))); // the mascot takes JSON
        const QCborValue more = event.value(QLatin1String("more")), deep = event.value(QLatin1String("deep"));
        setMore(more.isTrue());
        setDeepOffer(deep.isTrue());
        break;
    }
    case Kind::Writing: {
        setTyping(true);
        const QCborValue k = event.value(QLatin1String("kind"));
        setState(k.isString() && k.toString() == Word::voice ? QStringLiteral("registra")
                                                             : QStringLiteral("scrive"));
        break;
    }
    case Kind::Search:
        setState(QStringLiteral("cerca"));
        break;
    case Kind::State: {
        const QString word = stateText.value_or(QStringLiteral("idle"));
        if (m_state == Word::cerca && word == Word::pensa) return;
        if (word == Word::idle) setTyping(false);
        if (word != Word::scrive) setState(word);
        break;
    }
    case Kind::Notice: {
        setTyping(false);
        emit mood(QStringLiteral("sleepy"), 5000);
        if (const QString *text = L::notice(event.value(QLatin1String("code")))) {
            notice(*text);
        } else {
            const QCborValue given = event.value(QLatin1String("text"));
            notice(given.isString() ? given.toString() : QString());
        }
        if (const std::optional<qint64> left = jsonInt(event.value(QLatin1String("left")))) setLeft(left);
        break;
    }
    case Kind::Unknown:
        break;
    }
}
