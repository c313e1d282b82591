#include "Chat/Records.h"
#include "Chat/RecordFields.h"
#include "Core/Words.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Not Core's `Campi`: it reads a message in twice the time and holds whole numbers to 53 bits, not 64.
// Each field reader returns false when the record must fail. Required readers fail on a missing or
// null key; optional readers leave the field absent for a missing or null key.

bool isInt(const QCborValue &v, qint64 &out) {
    const std::optional<qint64> n = jsonInt(v);
    if (n) out = *n;
    return n.has_value();
}

bool reqString(RecordFields &o, const char *key, QString &out) {
    const QCborValue v = o[key];
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

bool reqWord(RecordFields &o, const char *key, const Words &words, QString &out) {
    const QCborValue v = o[key];
    if (!v.isString()) return false;
    out = words.of(v);
    return true;
}

const Words &senders() {
    static const Words words{QStringLiteral("ai"), QStringLiteral("me")};
    return words;
}

const Words &types() {
    static const Words words{QStringLiteral("bubble"), QStringLiteral("voice")};
    return words;
}

bool reqInt(RecordFields &o, const char *key, qint64 &out) { return isInt(o[key], out); }

bool absent(const QCborValue &v) { return v.isUndefined() || v.isNull(); }

template <typename O> bool optString(RecordFields &o, const char *key, O &out) {
    const QCborValue v = o[key];
    if (absent(v)) return true;
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

bool optInt(RecordFields &o, const char *key, std::optional<qint64> &out) {
    const QCborValue v = o[key];
    if (absent(v)) return true;
    qint64 n;
    if (!isInt(v, n)) return false;
    out = n;
    return true;
}

bool optBool(RecordFields &o, const char *key, std::optional<bool> &out) {
    const QCborValue v = o[key];
    if (absent(v)) return true;
    if (!v.isBool()) return false;
    out = v.toBool();
    return true;
}

template <typename O> bool optRecord(RecordFields &o, const char *key, O &out) {
    using R = std::remove_cvref_t<decltype(*out)>;
    const QCborValue v = o[key];
    if (absent(v)) return true;
    out = R::read(v);
    return out.has_value();
}

template <typename R> std::optional<QList<R>> readList(const QCborValue &v) {
    if (!v.isArray()) return std::nullopt;
    const QCborArray a = v.toArray();
    QList<R> list;
    list.reserve(a.size());
    for (const QCborValue &e : a) {
        std::optional<R> r = R::read(e);
        if (!r) return std::nullopt;
        list.append(std::move(*r));
    }
    return list;
}

template <typename R> bool optList(RecordFields &o, const char *key, std::optional<QList<R>> &out) {
    const QCborValue v = o[key];
    if (absent(v)) return true;
    out = readList<R>(v);
    return out.has_value();
}

bool optStrings(RecordFields &o, const char *key, Rare<QStringList> &out) {
    const QCborValue v = o[key];
    if (absent(v)) return true;
    if (!v.isArray()) return false;
    QStringList list;
    for (const QCborValue &e : v.toArray()) {
        if (!e.isString()) return false;
        list.append(e.toString());
    }
    out = std::move(list);
    return true;
}

template <typename O> bool sameOptText(const O &a, const O &b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || sameText(*a, *b);
}

} // namespace

std::optional<qint64> jsonInt(const QJsonValue &v) {
    if (!v.isDouble()) return std::nullopt;
    // toInteger gives its default for a value that is not a whole number within 64 bits: two different
    // defaults tell such values apart from a real 0 or 1.
    const qint64 a = v.toInteger(0), b = v.toInteger(1);
    if (a != b) return std::nullopt;
    return a;
}

std::optional<qint64> jsonInt(const QCborValue &v) {
    // Qt's parser holds a whole number within 64 bits as an integer and any other number as a double,
    // which converts as a JSON value's does.
    if (v.isInteger()) return v.toInteger();
    if (!v.isDouble()) return std::nullopt;
    return jsonInt(QJsonValue(v.toDouble()));
}

bool sameText(const QString &a, const QString &b) {
    if (a == b) return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// The JSON readers read through the CBOR view, which shares the parsed data.
template <typename R> static std::optional<R> fromJson(const QJsonValue &v) {
    return R::read(QCborValue::fromJsonValue(v));
}

std::optional<Ev> Ev::read(const QJsonValue &v) { return fromJson<Ev>(v); }
std::optional<Ev> Ev::read(const QCborValue &v, std::optional<QString> *corpo) {
    if (!v.isMap()) return std::nullopt;
    RecordFields o(v.toMap());
    Ev r;
    if (!reqWord(o, "type", types(), r.type) || !reqString(o, "text", r.text)) return std::nullopt;
    if (corpo) {
        // Not part of the record: any value that is not a string counts as none.
        if (const QCborValue c = o["corpo"]; c.isString()) *corpo = c.toString();
    }
    if (!optString(o, "name", r.name) || !optStrings(o, "quick_replies", r.quick_replies))
        return std::nullopt;
    return r;
}

bool Ev::operator==(const Ev &o) const {
    if (!sameText(type, o.type) || !sameText(text, o.text) || !sameOptText(name, o.name)) return false;
    if (quick_replies.has_value() != o.quick_replies.has_value()) return false;
    if (!quick_replies) return true;
    if (quick_replies->size() != o.quick_replies->size()) return false;
    for (qsizetype i = 0; i < quick_replies->size(); ++i)
        if (!sameText(quick_replies->at(i), o.quick_replies->at(i))) return false;
    return true;
}

std::optional<Quote> Quote::read(const QJsonValue &v) { return fromJson<Quote>(v); }

std::optional<Quote> Quote::read(const QCborValue &v) {
    if (!v.isMap()) return std::nullopt;
    RecordFields o(v.toMap());
    Quote r;
    if (!reqInt(o, "at", r.at) || !reqString(o, "from", r.from) || !reqString(o, "text", r.text))
        return std::nullopt;
    return r;
}

bool Quote::operator==(const Quote &o) const {
    return at == o.at && sameText(from, o.from) && sameText(text, o.text);
}

std::optional<Doc> Doc::read(const QJsonValue &v) { return fromJson<Doc>(v); }

std::optional<Doc> Doc::read(const QCborValue &v) {
    if (!v.isMap()) return std::nullopt;
    RecordFields o(v.toMap());
    Doc r;
    if (!reqString(o, "name", r.name) || !optString(o, "kind", r.kind) || !reqInt(o, "pages", r.pages))
        return std::nullopt;
    return r;
}

bool Doc::operator==(const Doc &o) const {
    return sameText(name, o.name) && sameOptText(kind, o.kind) && pages == o.pages;
}

std::optional<Item> Item::read(const QJsonValue &v) { return fromJson<Item>(v); }

std::optional<Item> Item::read(const QCborValue &v, std::optional<QString> *corpo) {
    if (!v.isMap()) return std::nullopt;
    RecordFields o(v.toMap());
    Item r;
    if (!reqInt(o, "at", r.at) || !reqWord(o, "from", senders(), r.from)) return std::nullopt;
    std::optional<Ev> ev = Ev::read(o["ev"], corpo);
    if (!ev) return std::nullopt;
    r.ev = std::move(*ev);
    if (!optString(o, "audio", r.audio) || !optRecord(o, "reply", r.reply) ||
        !optString(o, "image", r.image) || !optInt(o, "fb", r.fb) || !optRecord(o, "doc", r.doc) ||
        !optBool(o, "star", r.star) || !optBool(o, "local", r.local))
        return std::nullopt;
    return r;
}

bool Item::operator==(const Item &o) const {
    return at == o.at && sameText(from, o.from) && ev == o.ev && sameOptText(audio, o.audio) &&
           reply == o.reply && sameOptText(image, o.image) && fb == o.fb && doc == o.doc && star == o.star &&
           local == o.local;
}

std::optional<Memory> Memory::read(const QJsonValue &v) { return fromJson<Memory>(v); }

std::optional<Memory> Memory::read(const QCborValue &v) {
    if (!v.isMap()) return std::nullopt;
    RecordFields o(v.toMap());
    Memory r;
    if (!reqString(o, "text", r.text) || !optInt(o, "at", r.at) || !optBool(o, "core", r.core))
        return std::nullopt;
    return r;
}

std::optional<Branch> Branch::read(const QJsonValue &v) { return fromJson<Branch>(v); }

std::optional<Branch> Branch::read(const QCborValue &v) {
    if (!v.isMap()) return std::nullopt;
    RecordFields o(v.toMap());
    Branch r;
    if (!reqInt(o, "at", r.at) || !reqString(o, "title", r.title) || !optString(o, "outcome", r.outcome))
        return std::nullopt;
    return r;
}

QString Row::id() const {
    if (const Item *i = asItem())
        return QLatin1Char('i') + QString::number(i->at) + (i->isLocal() ? QStringLiteral("l") : QString());
    return QLatin1Char('n') + QString::number(asNotice()->number);
}

bool Row::operator==(const Row &o) const { return value == o.value; }

std::optional<State> State::read(const QJsonValue &v) { return fromJson<State>(v); }

std::optional<State> State::read(const QCborValue &v) {
    if (!v.isMap()) return std::nullopt;
    RecordFields o(v.toMap());
    State r;
    if (!optList(o, "items", r.items) || !optList(o, "memories", r.memories) || !optInt(o, "left", r.left) ||
        !optInt(o, "limit", r.limit) || !optRecord(o, "branch", r.branch) ||
        !optList(o, "branches", r.branches))
        return std::nullopt;
    return r;
}

std::optional<QList<Memory>> readMemories(const QJsonValue &v) {
    return readList<Memory>(QCborValue::fromJsonValue(v));
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A walk over JSON text that finds where values begin and end without building them. It checks only what
// it needs to find the ends (strings, brackets, commas); each piece it finds is then parsed strictly.
class Walk {
public:
    explicit Walk(QByteArrayView text) : m_t(text) {}
    qsizetype at() const { return m_i; }
    bool done() const { return m_i >= m_t.size(); }
    char next() const { return done() ? '\0' : m_t[m_i]; }
    void skipBlanks() {
        while (!done() && blank(m_t[m_i]))
            ++m_i;
    }
    bool take(char c) {
        if (next() != c) return false;
        ++m_i;
        return true;
    }
    // Past the string that begins here; its text between the quotes goes to `inside`, `escaped` tells
    // whether it holds an escape.
    bool string(QByteArrayView *inside = nullptr, bool *escaped = nullptr) {
        if (!take('"')) return false;
        const qsizetype from = m_i;
        bool escapes = false;
        while (!done()) {
            const char c = m_t[m_i++];
            if (c == '\\') {
                escapes = true;
                ++m_i;
            } else if (c == '"') {
                if (inside) *inside = m_t.sliced(from, m_i - 1 - from);
                if (escaped) *escaped = escapes;
                return true;
            }
        }
        return false;
    }
    // Past the value that begins here, noting the deepest nesting of arrays and objects in it.
    bool value(qsizetype *deepest = nullptr) {
        if (next() == '"') return string();
        qsizetype depth = 0, most = 0;
        while (!done()) {
            const char c = m_t[m_i];
            if (c == '"') {
                if (!string()) return false;
                continue;
            }
            if (c == '{' || c == '[') {
                most = std::max(most, ++depth);
            } else if (c == '}' || c == ']') {
                if (depth == 0) break; // the end of the enclosing container
                if (--depth == 0) {
                    ++m_i;
                    break;
                }
            } else if (depth == 0 && (c == ',' || blank(c))) {
                break;
            }
            ++m_i;
        }
        if (deepest) *deepest = most;
        return depth == 0;
    }

private:
    QByteArrayView m_t;
    qsizetype m_i = 0;
};

// Qt's parser takes arrays and objects nested up to this deep; a message two levels down in the state
// may nest this much less.
constexpr qsizetype parserNesting = 1024;

// Whether a message at `at` is kept when only those after `newerThan` are (the least value: all are).
bool kept(qint64 at, qint64 newerThan) {
    return at > newerThan || newerThan == std::numeric_limits<qint64>::min();
}

// The body read as a whole document: for bodies that are not a plain object with one "items" array.
bool readWhole(const QByteArray &body, std::optional<State> &state, qint64 newerThan) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    state = State::read(doc.object());
    if (state && state->items)
        state->items->removeIf([newerThan](const Item &item) { return !kept(item.at, newerThan); });
    return state.has_value();
}

// Where the value of the top-level key "items" lies, when the body is an object whose keys are written
// without escapes and name "items" once; otherwise nothing.
std::optional<std::pair<qsizetype, qsizetype>> itemsSpan(QByteArrayView text) {
    Walk w(text);
    w.skipBlanks();
    if (!w.take('{')) return std::nullopt;
    std::optional<std::pair<qsizetype, qsizetype>> span;
    w.skipBlanks();
    if (w.take('}')) return std::nullopt;
    for (;;) {
        QByteArrayView key;
        bool escaped = false;
        w.skipBlanks();
        if (!w.string(&key, &escaped) || escaped) return std::nullopt;
        w.skipBlanks();
        if (!w.take(':')) return std::nullopt;
        w.skipBlanks();
        const qsizetype from = w.at();
        if (!w.value()) return std::nullopt;
        if (key == "items") {
            if (span) return std::nullopt; // named twice: the whole document settles which counts
            span = std::pair{from, w.at()};
        }
        w.skipBlanks();
        if (w.take(',')) continue;
        if (!w.take('}')) return std::nullopt;
        break;
    }
    w.skipBlanks();
    if (!w.done() || !span || text[span->first] != '[') return std::nullopt;
    return span;
}

} // namespace

bool readStateBody(const QByteArray &body, std::optional<State> &state, qint64 newerThan) {
    QList<Item> items;
    if (!readStateBody(body, state, newerThan, [&items](Item &&item) { items.append(std::move(item)); }))
        return false;
    if (state && state->items) state->items = std::move(items);
    return true;
}

bool readStateBody(const QByteArray &body, std::optional<State> &state, qint64 newerThan,
                   const std::function<void(Item &&)> &take) {
    // QJsonDocument takes no top-level scalar, so null, the one scalar a state may be, is told apart by
    // hand; any other body must be an object. (Wrapping the body in an array would copy all of it.)
    QByteArrayView text(body);
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    if (text == "null") {
        state.reset();
        return true;
    }
    // A long conversation is read one message at a time: its parsed document would take many times the
    // body's size, all at once, besides the records made from it. The rest of the state, with an empty
    // list in the place of the messages, is read as a document.
    const auto span = itemsSpan(body);
    if (!span) {
        if (!readWhole(body, state, newerThan)) return false;
        if (state && state->items) {
            for (Item &item : *state->items)
                take(std::move(item));
            state->items->clear();
        }
        return true;
    }
    const auto [from, to] = *span;
    const QByteArray rest = body.first(from) + "[]" + body.sliced(to);
    if (!readWhole(rest, state, newerThan)) return false;

    Walk list(QByteArrayView(body).sliced(from, to - from));
    list.take('[');
    list.skipBlanks();
    if (!list.take(']')) {
        for (;;) {
            const qsizetype start = from + list.at();
            qsizetype deepest = 0;
            if (list.next() != '{' || !list.value(&deepest) || deepest > parserNesting - 2) return false;
            const QByteArray one = QByteArray::fromRawData(body.constData() + start, from + list.at() - start);
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(one, &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
            std::optional<Item> item = Item::read(QCborValue::fromJsonValue(doc.object()));
            if (!item) return false;
            if (kept(item->at, newerThan)) take(std::move(*item));
            list.skipBlanks();
            if (list.take(',')) {
                list.skipBlanks();
                continue;
            }
            if (!list.take(']')) return false;
            break;
        }
    }
    list.skipBlanks();
    return list.done();
}
