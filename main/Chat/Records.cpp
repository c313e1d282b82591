#include "Chat/Records.h"
#include "Core/Words.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The fields of one object, looked up one key at a time in its CBOR view, which scans the few keys of a
// record and gives each value without converting it to JSON's type. It counts the keys found: once
// every key of the object has been read, the fields still to come are absent without a look-up. A
// message from the stream has three or four keys and its record ten fields, and a key that is missing
// costs as much to look up as one that is there.
class Fields {
public:
    explicit Fields(QCborMap m) : m_m(std::move(m)), m_unread(m_m.size()) {}
    QCborValue operator[](const char *key) {
        if (m_unread == 0) return QCborValue(QCborValue::Undefined);
        QCborValue v = m_m.value(QLatin1String(key));
        if (!v.isUndefined()) --m_unread;
        return v;
    }

private:
    const QCborMap m_m;
    qsizetype m_unread; // keys of the object not looked up yet (parsed JSON holds each key once)
};

// Each field reader returns false when the record must fail. Required readers fail on a missing or
// null key; optional readers leave the field absent for a missing or null key.

bool isInt(const QCborValue &v, qint64 &out) {
    const std::optional<qint64> n = jsonInt(v);
    if (n) out = *n;
    return n.has_value();
}

bool reqString(Fields &o, const char *key, QString &out) {
    const QCborValue v = o[key];
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

bool reqWord(Fields &o, const char *key, const Words &words, QString &out) {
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

bool reqInt(Fields &o, const char *key, qint64 &out) { return isInt(o[key], out); }

bool absent(const QCborValue &v) { return v.isUndefined() || v.isNull(); }

bool optString(Fields &o, const char *key, std::optional<QString> &out) {
    const QCborValue v = o[key];
    if (absent(v)) return true;
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

bool optInt(Fields &o, const char *key, std::optional<qint64> &out) {
    const QCborValue v = o[key];
    if (absent(v)) return true;
    qint64 n;
    if (!isInt(v, n)) return false;
    out = n;
    return true;
}

bool optBool(Fields &o, const char *key, std::optional<bool> &out) {
    const QCborValue v = o[key];
    if (absent(v)) return true;
    if (!v.isBool()) return false;
    out = v.toBool();
    return true;
}

template <typename R> bool optRecord(Fields &o, const char *key, std::optional<R> &out) {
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

template <typename R> bool optList(Fields &o, const char *key, std::optional<QList<R>> &out) {
    const QCborValue v = o[key];
    if (absent(v)) return true;
    out = readList<R>(v);
    return out.has_value();
}

bool optStrings(Fields &o, const char *key, std::optional<QStringList> &out) {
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

bool sameOptText(const std::optional<QString> &a, const std::optional<QString> &b) {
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
    Fields o(v.toMap());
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
    Fields o(v.toMap());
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
    Fields o(v.toMap());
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
    Fields o(v.toMap());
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
    Fields o(v.toMap());
    Memory r;
    if (!reqString(o, "text", r.text) || !optInt(o, "at", r.at) || !optBool(o, "core", r.core))
        return std::nullopt;
    return r;
}

std::optional<Branch> Branch::read(const QJsonValue &v) { return fromJson<Branch>(v); }

std::optional<Branch> Branch::read(const QCborValue &v) {
    if (!v.isMap()) return std::nullopt;
    Fields o(v.toMap());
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
    Fields o(v.toMap());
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

bool readStateBody(const QByteArray &body, std::optional<State> &state) {
    // QJsonDocument takes no top-level scalar, so null, the one scalar a state may be, is told apart by
    // hand; any other body must be an object. (Wrapping the body in an array would copy all of it.)
    QByteArrayView text(body);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    if (text == "null") {
        state.reset();
        return true;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    state = State::read(doc.object());
    return state.has_value();
}
