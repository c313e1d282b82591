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

#include <optional>
#include <variant>

// Text equality by canonical equivalence (composed and decomposed forms are equal).
bool sameText(const QString &a, const QString &b);

// A JSON number with a whole value within 64 bits, else nothing.
std::optional<qint64> jsonInt(const QJsonValue &v);
// The same for a value read from JSON through its CBOR view.
std::optional<qint64> jsonInt(const QCborValue &v);

struct Ev {
    QString type;
    QString text;
    std::optional<QString> name;
    std::optional<QStringList> quick_replies;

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
    std::optional<QString> audio;
    std::optional<Quote> reply;
    std::optional<QString> image;
    std::optional<qint64> fb;
    std::optional<Doc> doc;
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
// `state` set to the state, or to nothing for the JSON literal null.
bool readStateBody(const QByteArray &body, std::optional<State> &state);

// A list of memories ("memories" of a state or of a forget reply); nothing when any element fails.
std::optional<QList<Memory>> readMemories(const QJsonValue &v);
