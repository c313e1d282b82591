#include "Chat/Chat.h"

#include "Core/Address.h"
#include "Core/L.h"
#include "Platform/Http.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QJsonDocument>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <malloc.h>

Chat::Chat(QString server, QObject *parent) : QObject(parent), m_server(std::move(server)) {}

Chat::~Chat() {
    if (m_listener) m_listener->cancel();
}

QString Chat::defaultServer() { return Address::builtIn(); }

QString Chat::configuredServer() { return Address::chatServer(); }

Chat *Chat::make() { return new Chat(configuredServer()); }

QList<Item> Chat::items() const {
    QList<Item> out;
    for (const Row &row : m_rows.rows())
        if (const Item *item = row.asItem()) out.append(*item);
    return out;
}

QUrl Chat::url(const QString &path) const {
    QString text = m_server + path;
    if (m_c) text += (path.contains(u'?') ? u'&' : u'?') + QStringLiteral("c=") + *m_c;
    return QUrl(text);
}

QCoro::Task<std::optional<State>> Chat::fetchState(qint64 newerThan) {
    co_return co_await fetchState(newerThan, nullptr);
}

QCoro::Task<std::optional<State>> Chat::fetchState(qint64 newerThan, Blocks *blocks) {
    Http::Reply reply = co_await Http::get(url(QStringLiteral("/api/state")), m_timeout);
    // An error status counts as a failed fetch even with an object body: taking it as a state would
    // empty the thread and the memories and report nothing.
    if (!reply.status || *reply.status >= 400) co_return std::nullopt;
    // A long conversation takes seconds to read: that happens on a worker while the GUI thread goes on.
    // The worker reads one message at a time and lets go of the body as soon as it is read.
    // (Built before the co_await: g++ 12 frees a capture made inside its expression twice.)
    auto parse = [body = std::move(reply.body), newerThan, inBlocks = blocks != nullptr]() mutable {
        // The state stays empty when the body does not read as one.
        std::pair<std::optional<State>, Blocks> out;
        bool ok = false;
        if (inBlocks) {
            ok = readStateBody(body, out.first, newerThan, [&out](Item &&item) {
                if (out.second.isEmpty() || out.second.last().size() == readBlock) {
                    out.second.append(QList<Row>{});
                    out.second.last().reserve(readBlock);
                }
                out.second.last().append(Row::item(std::move(item)));
            });
        } else {
            ok = readStateBody(body, out.first, newerThan);
        }
        if (!ok) out = {};
        body = QByteArray(); // handed back at once, not when the worker lets go of this function
        // Reading a long body leaves the worker's heap full of freed pieces (each message's parsed
        // document): they go back to the system now, not when the heap next shrinks by itself.
        malloc_trim(0);
        return out;
    };
    QFuture<std::pair<std::optional<State>, Blocks>> parsing = QtConcurrent::run(std::move(parse));
    co_await parsing;
    // Taken out, not copied: a copy would share the messages with the future, and the first change of
    // one would copy them all on the GUI thread.
    auto [state, read] = parsing.takeResult();
    if (blocks) *blocks = std::move(read);
    co_return state;
}

QCoro::Task<> Chat::open(std::optional<QString> c) {
    const quint64 generation = ++m_generation;
    // The thread empties first: what follows the conversation's change is then redone on no rows.
    m_rows.assign({});
    setC(std::move(c));
    if (m_listener) m_listener->cancel();
    m_listener.clear();
    setReplyTo(std::nullopt);
    setTyping(false);
    setFiller(std::nullopt);
    setState(QStringLiteral("idle"));
    setLoaded(false);
    // The stream starts first and holds its events until this fetch has filled the thread.
    listen();

    QPointer<Chat> self(this);
    Blocks blocks;
    std::optional<State> state = co_await fetchState(std::numeric_limits<qint64>::min(), &blocks);
    if (!self || generation != m_generation) co_return; // a later open() owns the session now

    if (!state) {
        notice(L::offline());
        setLoaded(true);
        co_return;
    }
    // What was appended while the fetch was pending gives way to the state, as the state replaces the
    // thread. The messages then go in slices, one per turn of the event loop, so that a long conversation
    // never holds the GUI thread; a row appended meanwhile (an echo, a notice) stays below them. The
    // stream's events wait for `loaded`, so they land after the last slice.
    m_rows.assign({});
    setMemories(state->memories.value_or(QList<Memory>{}));
    setBranches(state->branches.value_or(QList<Branch>{}));
    setBranch(state->branch);
    setLeft(state->left);
    setLimit(state->limit);
    state.reset();
    qsizetype total = 0;
    for (const QList<Row> &b : blocks)
        total += b.size();
    m_rows.reserve(m_rows.size() + total);
    qsizetype slice = firstSlice, placed = 0, block = 0, inBlock = 0;
    // The blocks were made on the reader's heap, between the messages' texts that stay, so the memory of
    // a placed block stays with the process as a hole. The holes go back to the system as the placing
    // goes on (on a worker: it takes a while on a large heap); left to the end, they would add up to the
    // size of all the rows on top of the rows themselves.
    QFuture<void> trimming;
    const auto trim = [&trimming] {
        if (trimming.isFinished()) trimming = QtConcurrent::run([] { malloc_trim(0); });
    };
    while (placed < total) {
        const qsizetype n = std::min(slice, total - placed);
        QList<Row> rows;
        rows.reserve(n);
        while (rows.size() < n) {
            QList<Row> &from = blocks[block];
            rows.append(std::move(from[inBlock]));
            if (++inBlock == from.size()) {
                from = QList<Row>(); // placed: its memory goes back now
                ++block;
                inBlock = 0;
                if (total > trimAfter && block % trimEveryBlocks == 0) trim();
            }
        }
        QElapsedTimer took;
        took.start();
        m_rows.insert(placed, std::move(rows));
        placed += n;
        if (placed == total) break;
        // The next slice is sized on what this one cost, views included.
        const qint64 ns = std::max<qint64>(took.nsecsElapsed(), 1);
        slice = std::clamp<qsizetype>(n * sliceBudget.count() * 1000000 / ns, 1, maxSlice);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self || generation != m_generation) co_return;
    }
    if (total > trimAfter) (void)QtConcurrent::run([] { malloc_trim(0); }); // the last holes too
    setLoaded(true);
}

void Chat::startOpen(const QVariant &c) {
    open(c.isNull() || !c.isValid() ? std::nullopt : std::optional(c.toString()));
}

void Chat::notice(const QString &text) {
    ++m_notices;
    m_rows.append(Row::notice(text, m_notices));
}

QCoro::Task<QJsonObject> Chat::post(QString path, QJsonObject body) {
    co_return co_await postTo(url(path), std::move(body));
}

QCoro::Task<QJsonObject> Chat::postTo(QUrl url, QJsonObject body) {
    body.insert(QStringLiteral("tz"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const Http::Reply reply = co_await Http::postJson(std::move(url), json, m_timeout);
    if (!reply.status) co_return QJsonObject{{"status", 0}, {"code", "offline"}};
    QJsonObject result = QJsonDocument::fromJson(reply.body).object(); // not an object: empty
    result.insert(QStringLiteral("status"), *reply.status);
    co_return result;
}

// --- field writers

template <typename T, typename Signal> static bool store(T &field, T value, Chat *chat, Signal signal) {
    if (field == value) return false;
    field = std::move(value);
    emit(chat->*signal)();
    return true;
}

void Chat::setC(std::optional<QString> v) { store(m_c, std::move(v), this, &Chat::cChanged); }
void Chat::setLeft(std::optional<qint64> v) { store(m_left, v, this, &Chat::leftChanged); }
void Chat::setLimit(std::optional<qint64> v) { store(m_limit, v, this, &Chat::limitChanged); }
void Chat::setState(const QString &v) { store(m_state, v, this, &Chat::stateChanged); }
void Chat::setTyping(bool v) { store(m_typing, v, this, &Chat::typingChanged); }
void Chat::setFiller(std::optional<QString> v) { store(m_filler, std::move(v), this, &Chat::fillerChanged); }
void Chat::setMore(bool v) { store(m_more, v, this, &Chat::moreChanged); }
void Chat::setDeepOffer(bool v) { store(m_deepOffer, v, this, &Chat::deepOfferChanged); }
void Chat::setLoaded(bool v) { store(m_loaded, v, this, &Chat::loadedChanged); }
void Chat::setNeedsHuman(bool v) { store(m_needsHuman, v, this, &Chat::needsHumanChanged); }
void Chat::setRipristino(std::optional<QString> v) {
    store(m_ripristino, std::move(v), this, &Chat::ripristinoChanged);
}

void Chat::setReplyTo(std::optional<Item> v) { store(m_replyTo, std::move(v), this, &Chat::replyToChanged); }

// Memories and deep dives have no equality: every write notifies.
void Chat::setMemories(QList<Memory> v) {
    m_memories = std::move(v);
    emit memoriesChanged();
}
void Chat::setBranches(QList<Branch> v) {
    m_branches = std::move(v);
    emit branchesChanged();
}
void Chat::setBranch(std::optional<Branch> v) {
    m_branch = std::move(v);
    emit branchChanged();
}

// --- values for views

static QVariant optionalValue(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); }
static QVariant optionalValue(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); }

static QVariantMap branchMap(const Branch &b) {
    QVariantMap m{{"at", b.at}, {"title", b.title}};
    if (b.outcome) m.insert("outcome", *b.outcome);
    return m;
}

QVariant Chat::cValue() const { return optionalValue(m_c); }
QVariant Chat::leftValue() const { return optionalValue(m_left); }
QVariant Chat::limitValue() const { return optionalValue(m_limit); }
QVariant Chat::fillerValue() const { return optionalValue(m_filler); }
QVariant Chat::branchValue() const { return m_branch ? QVariant(branchMap(*m_branch)) : QVariant(); }

QVariantList Chat::memoryList() const {
    QVariantList out;
    for (const Memory &m : m_memories)
        out.append(QVariantMap{{"id", m.id()}, {"text", m.text}});
    return out;
}

QVariantList Chat::branchList() const {
    QVariantList out;
    for (const Branch &b : m_branches)
        out.append(branchMap(b));
    return out;
}
