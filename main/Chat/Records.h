#pragma once
// The chat's value records and their strict JSON readers. A reader returns the record or nothing: a
// required key missing, null or of another type fails the record and everything that encloses it; an
// optional key missing or null leaves the field absent; unknown keys are ignored. Each reader also
// takes the CBOR view of parsed JSON (QCborValue::fromJsonValue shares its data), whose look-ups spare
// converting every value.
#include <QByteArray>
#include <QCborValue>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

// An optional field that most messages leave absent, kept out of line: absent it costs one pointer
// instead of the whole value, which over a conversation of hundreds of thousands of messages is most of
// a message's record. It reads and writes like std::optional; a copy copies the value.
template <typename T> class Rare {
public:
    Rare() = default;
    Rare(std::nullopt_t) {}
    Rare(T v) : m_v(std::make_unique<T>(std::move(v))) {}
    Rare(const std::optional<T> &v) : m_v(v ? std::make_unique<T>(*v) : nullptr) {}
    Rare(const Rare &o) : m_v(o.m_v ? std::make_unique<T>(*o.m_v) : nullptr) {}
    Rare(Rare &&) noexcept = default;
    Rare &operator=(const Rare &o) { return *this = Rare(o); }
    Rare &operator=(Rare &&) noexcept = default;
    // A value of anything the field's type is made from ("text" for a string).
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, Rare> && !std::same_as<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::same_as<std::remove_cvref_t<U>, std::optional<T>> && std::constructible_from<T, U &&>)
    Rare &operator=(U &&v) {
        m_v = std::make_unique<T>(std::forward<U>(v));
        return *this;
    }
    Rare &operator=(std::nullopt_t) {
        m_v.reset();
        return *this;
    }
    Rare &operator=(const std::optional<T> &v) { return *this = Rare(v); }

    bool has_value() const { return bool(m_v); }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return *m_v; }
    T &operator*() { return *m_v; }
    const T *operator->() const { return m_v.get(); }
    T *operator->() { return m_v.get(); }
    T value_or(T other) const { return m_v ? *m_v : std::move(other); }
    void reset() { m_v.reset(); }
    operator std::optional<T>() const { return m_v ? std::optional<T>(*m_v) : std::nullopt; }

    friend bool operator==(const Rare &a, const Rare &b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const Rare &a, std::nullopt_t) { return !a; }

private:
    std::unique_ptr<T> m_v;
};

// Text equality by canonical equivalence (composed and decomposed forms are equal).
bool sameText(const QString &a, const QString &b);

// A JSON number with a whole value within 64 bits, else nothing.
std::optional<qint64> jsonInt(const QJsonValue &v);
// The same for a value read from JSON through its CBOR view.
std::optional<qint64> jsonInt(const QCborValue &v);

struct Ev {
    QString type;
    QString text;
    Rare<QString> name;
    Rare<QStringList> quick_replies;

    static std::optional<Ev> read(const QJsonValue &v);
    // The same from the CBOR view of parsed JSON, also setting `corpo`, when given, to the string under
    // "corpo" if there is one (the mascot's text, which the record does not keep).
    static std::optional<Ev> read(const QCborValue &v, std::optional<QString> *corpo = nullptr);
    bool operator==(const Ev &) const;
};

struct Quote {
    qint64 at = 0;
    QString from;
    QString text;

    static std::optional<Quote> read(const QJsonValue &v);
    static std::optional<Quote> read(const QCborValue &v);
    bool operator==(const Quote &) const;
};

struct Doc {
    QString name;
    std::optional<QString> kind;
    qint64 pages = 0;

    static std::optional<Doc> read(const QJsonValue &v);
    static std::optional<Doc> read(const QCborValue &v);
    bool operator==(const Doc &) const;
};

struct Item {
    qint64 at = 0;
    QString from;
    Ev ev;
    Rare<QString> audio;
    Rare<Quote> reply;
    Rare<QString> image;
    std::optional<qint64> fb;
    Rare<Doc> doc;
    std::optional<bool> star;
    std::optional<bool> local;

    static std::optional<Item> read(const QJsonValue &v);
    // The same from the CBOR view of parsed JSON, also setting `corpo`, when given, to the string under
    // "ev"."corpo" if there is one.
    static std::optional<Item> read(const QCborValue &v, std::optional<QString> *corpo = nullptr);
    bool operator==(const Item &) const;

    qint64 id() const { return at; }
    bool mine() const { return from == u"me"; }
    bool isLocal() const { return local == true; }
};

struct Memory {
    QString text;
    std::optional<qint64> at;
    std::optional<bool> core;

    static std::optional<Memory> read(const QJsonValue &v);
    static std::optional<Memory> read(const QCborValue &v);
    QString id() const { return QString::number(at.value_or(0)) + text; }
};

struct Branch {
    qint64 at = 0;
    QString title;
    std::optional<QString> outcome;

    static std::optional<Branch> read(const QJsonValue &v);
    static std::optional<Branch> read(const QCborValue &v);
    qint64 id() const { return at; }
};

struct Notice {
    QString text;
    qint64 number = 0;
    bool operator==(const Notice &o) const { return number == o.number && sameText(text, o.text); }
};

// Its members hold no pointer into themselves: a list of messages grows by moving its memory.
Q_DECLARE_TYPEINFO(Item, Q_RELOCATABLE_TYPE);

// One line of the thread: a message or a numbered notice.
struct Row {
    std::variant<Item, Notice> value;

    static Row item(Item i) { return Row{std::move(i)}; }
    static Row notice(QString text, qint64 number) { return Row{Notice{std::move(text), number}}; }

    const Item *asItem() const { return std::get_if<Item>(&value); }
    Item *asItem() { return std::get_if<Item>(&value); }
    const Notice *asNotice() const { return std::get_if<Notice>(&value); }
    QString id() const;
    bool operator==(const Row &) const;
};
// Its members (Qt's strings and lists, optionals and a variant of them) hold no pointer into
// themselves, so the thread's list grows by moving its memory instead of every row.
Q_DECLARE_TYPEINFO(Row, Q_RELOCATABLE_TYPE);

struct State {
    std::optional<QList<Item>> items;
    std::optional<QList<Memory>> memories;
    std::optional<qint64> left;
    std::optional<qint64> limit;
    std::optional<Branch> branch;
    std::optional<QList<Branch>> branches;

    static std::optional<State> read(const QJsonValue &v);
    static std::optional<State> read(const QCborValue &v);
};

// The body of GET /api/state: false when it is not JSON or does not read as a state; otherwise true with
// `state` set to the state, or to nothing for the JSON literal null. Messages at or before `newerThan`
// are read (a bad one still fails the state) but not kept.
bool readStateBody(const QByteArray &body, std::optional<State> &state,
                   qint64 newerThan = std::numeric_limits<qint64>::min());
// The same, handing each message kept to `take`, in order, instead of to the state's list (which is then
// empty): a long conversation is never held in two lists at once.
bool readStateBody(const QByteArray &body, std::optional<State> &state, qint64 newerThan,
                   const std::function<void(Item &&)> &take);

// A list of memories ("memories" of a state or of a forget reply); nothing when any element fails.
std::optional<QList<Memory>> readMemories(const QJsonValue &v);
