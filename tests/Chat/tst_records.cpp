// The chat records: strict JSON readers, the state body, identities, equality and `mine`.
#include "Chat/Records.h"
#include "Core/Words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {

// A record written out field by field in declaration order; absent optional fields are left out, so a
// field that is wrongly present (or wrongly absent) shows up in the comparison.
QString show(const QString &s) { return s; }
// Overload choice matters here: a bare string literal passed to show would pick the bool overload,
// since a pointer converts to bool before it converts to QString. Text has to arrive as a QString,
// as the record fields do.
QString show(qint64 n) { return QString::number(n); }
QString show(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
// Items are joined without quotes or escapes, so ["a,b"] and ["a","b"] would both print as [a,b].
// Test texts in lists should avoid commas.
QString show(const QStringList &l) { return '[' + l.join(',') + ']'; }
// These declarations come before the list template and Fields because both call show by name on
// record types; the overloads must be visible where the templates are defined. They also let
// records that hold each other be printed whatever the order of the definitions below.
QString show(const Ev &e);
QString show(const Quote &q);
QString show(const Doc &d);
QString show(const Item &i);
QString show(const Memory &m);
QString show(const Branch &b);
// An empty list prints as [], which keeps it apart from an absent list, whose key is left out
// altogether by Fields::opt.
template <typename T> QString show(const QList<T> &l) {
    QStringList parts;
    for (const T &e : l)
        parts.append(show(e));
    return '[' + parts.join(',') + ']';
}

// Collects key=value parts and joins them with spaces between braces. Each adder returns the same
// object, so a whole record is written as one chain on a temporary; str() returns its own string,
// so nothing refers to the temporary after the statement ends.
struct Fields {
    QStringList parts;
    template <typename T> Fields &req(const char *key, const T &v) {
        parts.append(QLatin1String(key) + '=' + show(v));
        return *this;
    }
    // An absent value adds no part at all, while a present false, 0 or empty text does: star=false
    // is printed, a missing star is not. This is what lets a comparison tell absent from a default
    // value.
    template <typename T> Fields &opt(const char *key, const std::optional<T> &v) {
        if (v) req(key, *v);
        return *this;
    }
    // Same rule for fields held in a Rare. It needs its own overload because template deduction
    // for std::optional<T> does not match another wrapper type.
    template <typename T> Fields &opt(const char *key, const Rare<T> &v) {
        if (v) req(key, *v);
        return *this;
    }
    QString str() const { return '{' + parts.join(' ') + '}'; }
};

// The order of the calls is the order in the expected strings of the data tables, so moving a line
// here changes every expectation that shows both fields.
QString show(const Ev &e) {
    return Fields()
        .req("type", e.type)
        .req("text", e.text)
        .opt("name", e.name)
        .opt("quick_replies", e.quick_replies)
        .str();
}
QString show(const Quote &q) {
    return Fields().req("at", q.at).req("from", q.from).req("text", q.text).str();
}
QString show(const Doc &d) {
    return Fields().req("name", d.name).opt("kind", d.kind).req("pages", d.pages).str();
}
// The first three fields are required and always printed. A new field of Item has to be added here
// too, or the reader tests cannot see whether it was read.
QString show(const Item &i) {
    return Fields()
        .req("at", i.at)
        .req("from", i.from)
        .req("ev", i.ev)
        .opt("audio", i.audio)
        .opt("reply", i.reply)
        .opt("image", i.image)
        .opt("fb", i.fb)
        .opt("doc", i.doc)
        .opt("star", i.star)
        .opt("local", i.local)
        .str();
}
QString show(const Memory &m) {
    return Fields().req("text", m.text).opt("at", m.at).opt("core", m.core).str();
}
QString show(const Branch &b) {
    return Fields().req("at", b.at).req("title", b.title).opt("outcome", b.outcome).str();
}
// All fields of a state are optional, so a state with nothing in it prints as {}. A list that was
// sent empty still shows, as items=[].
QString show(const State &s) {
    return Fields()
        .opt("items", s.items)
        .opt("memories", s.memories)
        .opt("left", s.left)
        .opt("limit", s.limit)
        .opt("branch", s.branch)
        .opt("branches", s.branches)
        .str();
}

// Stands for a refused input in the expected column. It cannot be mistaken for a printed record or
// list, because those start with a brace or a bracket.
const QString fails = QStringLiteral("fails");

// Turns a reader's result into comparable text, for single records and for the memories list
// alike; R is deduced from the optional that the reader returns.
template <typename R> QString shown(const std::optional<R> &r) { return r ? show(*r) : fails; }

// Any JSON value, scalars and null included.
QJsonValue json(const QByteArray &text) {
    // The text is wrapped in brackets because QJsonDocument parses an array or an object at the
    // top, not a bare scalar. For example null becomes [null], whose one element is then handed
    // back.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson('[' + text + ']', &error);
    // The size check catches text that is valid inside brackets but is not one value: an empty
    // text gives no element and 1,2 gives two. Stopping the program keeps a typo in a row from
    // passing as an expected failure.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        qFatal("bad test JSON: %s", text.constData());
    return doc.array().first();
}

// Every optional field is set, so a test can clear or alter any one of them, and can reach into
// reply and doc without checking first. The values are given by position and must follow the
// declaration order of Item and its nested records.
Item fullItem() {
    return Item{1700000000000,
                "ai",
                Ev{"question", "pick one", QString("f.pdf"), QStringList{"a", "b"}},
                QString("/a/1.m4a"),
                Quote{1699999999999, "me", "why?"},
                QString("data:image/jpeg;base64,AAAA"),
                1,
                Doc{"notes.pdf", QString("pdf"), 3},
                true,
                false};
}

// Starts from a fresh full item on each call, so changes from one case do not leak into the next.
Item with(const std::function<void(Item &)> &change) {
    Item i = fullItem();
    change(i);
    return i;
}

// Records built field by field: the record types list every field, optional ones included.
Item message(qint64 at, const QString &from, const QString &text) {
    // The optional fields are left untouched and so stay absent; this is the barest item the tests
    // use.
    Item i;
    i.at = at;
    i.from = from;
    i.ev.type = "bubble";
    i.ev.text = text;
    return i;
}

// Leaving out the time gives a memory with no at, which is a different record from one whose at is
// 0, although both have the same id.
Memory memory(const QString &text, std::optional<qint64> at = std::nullopt) {
    Memory m;
    m.text = text;
    m.at = at;
    return m;
}

Branch branch(qint64 at) {
    Branch b;
    b.at = at;
    b.title = "t";
    return b;
}

// The same visible word in two spellings: five code units with a single U+00E9, and six with a
// plain e followed by the combining accent U+0301. A plain QString comparison finds them
// different, which is what makes the pair useful for the equality test.
const QString composedE = QStringLiteral("caff\u00e9");
const QString decomposedE = QStringLiteral("caffe\u0301");

} // namespace

// Tests the readers by printing what they return and comparing text, then the identities, the
// comparisons and the word table. Qt Test pairs the slots by name: a slot ending in _data fills a
// table, and the slot without the suffix runs once for each row, fetching the columns by name and
// type. A column renamed or retyped in one must be changed in the other.
class TstRecords : public QObject {
    Q_OBJECT
private slots:
    // Each row names the reader to use, the JSON to give it and the printed record to expect, or
    // the failure word. One table serves all record types, and readers() picks the reader from the
    // first column.
    void readers_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");

        // Fills in the record column for the many item rows; the other types use the longer helper
        // further down.
        const auto item = [](const char *name, const QByteArray &json, const QString &expected) {
            QTest::newRow(name) << "item" << json << expected;
        };
        // The print of the barest item. Many rows below expect exactly this text, which proves
        // that a null or unknown key left no trace in the record.
        const QString hi = "{at=1 from=me ev={type=bubble text=hi}}";
        // A fragment, not a whole object: it has no comma on either side and no closing brace of
        // the item, so each row supplies those around it.
        const QByteArray ev = R"("ev":{"type":"bubble","text":"hi"})";

        // Item: required keys.
        item("item minimal", R"({"at":1,"from":"me",)" + ev + "}", hi);
        // Also covers values that a careless truth test would drop: a reply at 0 and a star of
        // false are present and must be printed as such.
        item(
            "item all fields",
            R"({"at":1,"from":"ai","ev":{"type":"file","text":"t","name":"n.txt","quick_replies":["x","y"]},)"
            R"("audio":"/v/1","reply":{"at":0,"from":"me","text":"q"},"image":"data:x","fb":-1,)"
            R"("doc":{"name":"d.pdf","kind":"pdf","pages":2},"star":false,"local":true})",
            "{at=1 from=ai ev={type=file text=t name=n.txt quick_replies=[x,y]} audio=/v/1 "
            "reply={at=0 from=me text=q} image=data:x fb=-1 doc={name=d.pdf kind=pdf pages=2} star=false "
            "local=true}");
        item("item without at", R"({"from":"me",)" + ev + "}", fails);
        // For a required key null is as bad as missing; for the optional keys further down null
        // simply means absent.
        item("item at null", R"({"at":null,"from":"me",)" + ev + "}", fails);
        item("item at string", R"({"at":"1","from":"me",)" + ev + "}", fails);
        item("item at bool", R"({"at":true,"from":"me",)" + ev + "}", fails);
        // A number with a fraction is refused rather than rounded. The next rows show that the
        // spelling does not matter, only the value: 1e3 is the whole number 1000 and 1.0 is 1.
        item("item at 1.5", R"({"at":1.5,"from":"me",)" + ev + "}", fails);
        item("item at 1e3", R"({"at":1e3,"from":"me",)" + ev + "}",
             "{at=1000 from=me ev={type=bubble text=hi}}");
        item("item at 1.0", R"({"at":1.0,"from":"me",)" + ev + "}", hi);
        // A key given twice counts once, with its last value, and the fields after it are still read.
        item("item at repeated", R"({"at":2,"from":"ai","at":1,"from":"me",)" + ev + R"(,"star":true})",
             "{at=1 from=me ev={type=bubble text=hi} star=true}");
        item("item at negative", R"({"at":-5,"from":"me",)" + ev + "}",
             "{at=-5 from=me ev={type=bubble text=hi}}");
        // This is 2^63 - 1, which a double cannot hold: it would round up to 2^63. The row
        // therefore fails if the reader takes times through a double.
        item("item at int64 max", R"({"at":9223372036854775807,"from":"me",)" + ev + "}",
             "{at=9223372036854775807 from=me ev={type=bubble text=hi}}");
        item("item at int64 min", R"({"at":-9223372036854775808,"from":"me",)" + ev + "}",
             "{at=-9223372036854775808 from=me ev={type=bubble text=hi}}");
        // One more than the largest qint64. It must fail instead of wrapping to a negative time or
        // stopping at the maximum; 1e19 in the next row is whole as well, but also above the range
        // of about 9.22e18.
        item("item at beyond int64", R"({"at":9223372036854775808,"from":"me",)" + ev + "}", fails);
        item("item at 1e19", R"({"at":1e19,"from":"me",)" + ev + "}", fails);
        item("item without from", R"({"at":1,)" + ev + "}", fails);
        item("item from null", R"({"at":1,"from":null,)" + ev + "}", fails);
        item("item from number", R"({"at":1,"from":1,)" + ev + "}", fails);
        // Who wrote it and the type are read through a table of the usual words: an escaped spelling of
        // one is that word, and a word close to one stays as written.
        item("item from and type escaped",
             R"({"at":1,"from":"\u0061i","ev":{"type":"bubbl\u0065","text":"hi"}})",
             "{at=1 from=ai ev={type=bubble text=hi}}");
        item("item from and type near the usual words",
             R"({"at":1,"from":"Me","ev":{"type":"bubbles","text":"hi"}})",
             "{at=1 from=Me ev={type=bubbles text=hi}}");
        item("item from and type prefixes of the usual words",
             R"({"at":1,"from":"a","ev":{"type":"voic","text":"hi"}})",
             "{at=1 from=a ev={type=voic text=hi}}");
        // The sender is kept as sent even when it is none of the usual words, here with a letter
        // that takes two bytes in UTF-8.
        item("item from non-ASCII", R"({"at":1,"from":"mé",)" + ev + "}",
             "{at=1 from=mé ev={type=bubble text=hi}}");
        item("item without ev", R"({"at":1,"from":"me"})", fails);
        item("item ev null", R"({"at":1,"from":"me","ev":null})", fails);
        item("item ev string", R"({"at":1,"from":"me","ev":"hi"})", fails);
        // A list holding one good item is not unwrapped into that item.
        item("item not an object", R"([{"at":1,"from":"me",)" + ev + "}]", fails);
        item("item null", "null", fails);
        // Unknown keys are skipped both in the item and in its nested ev, so a server may add keys
        // without breaking the reader.
        item("item extra keys ignored",
             R"({"at":1,"from":"me","corpo":"x","ev":{"type":"bubble","text":"hi","corpo":"x"}})", hi);
        // Unknown keys beside the last optional one: it is still read, and still checked.
        item("item extra keys and local",
             R"({"at":1,"from":"me","x":1,"y":null,)" + ev + R"(,"local":false})",
             "{at=1 from=me ev={type=bubble text=hi} local=false}");
        // Unknown keys must not lead the reader to skip the type check on a known key that comes
        // after them.
        item("item extra keys and local 1", R"({"at":1,"from":"me","x":1,)" + ev + R"(,"local":1})", fails);
        item("item ev extra keys and quick_replies",
             R"({"at":1,"from":"me","ev":{"type":"q","text":"","corpo":"x","z":0,"quick_replies":["a"]}})",
             "{at=1 from=me ev={type=q text= quick_replies=[a]}}");

        // Item: optional keys. Null and missing mean absent; another type fails the item.
        item("item fb null", R"({"at":1,"from":"me",)" + ev + R"(,"fb":null})", hi);
        item("item star null", R"({"at":1,"from":"me",)" + ev + R"(,"star":null})", hi);
        item("item local null", R"({"at":1,"from":"me",)" + ev + R"(,"local":null})", hi);
        // All seven optional keys at once: the result must equal the barest item, with no default
        // value put in place of a null.
        item("item every optional null",
             R"({"at":1,"from":"me",)" + ev +
                 R"(,"audio":null,"reply":null,"image":null,"fb":null,"doc":null,"star":null,"local":null})",
             hi);
        item("item fb 1", R"({"at":1,"from":"me",)" + ev + R"(,"fb":1})",
             "{at=1 from=me ev={type=bubble text=hi} fb=1}");
        // No conversion between JSON types takes place: the text "1" is not the number 1, and true
        // in the row after next is not 1 either.
        item("item fb string", R"({"at":1,"from":"me",)" + ev + R"(,"fb":"1"})", fails);
        item("item fb 0.5", R"({"at":1,"from":"me",)" + ev + R"(,"fb":0.5})", fails);
        item("item fb bool", R"({"at":1,"from":"me",)" + ev + R"(,"fb":true})", fails);
        // The reverse also holds: 1 and 0 are not taken as true and false. Both are tested, since
        // a reader that treated 0 as absent would get through with 1 alone.
        item("item star 1", R"({"at":1,"from":"me",)" + ev + R"(,"star":1})", fails);
        item("item star 0", R"({"at":1,"from":"me",)" + ev + R"(,"star":0})", fails);
        item("item star string", R"({"at":1,"from":"me",)" + ev + R"(,"star":"true"})", fails);
        item("item local 1", R"({"at":1,"from":"me",)" + ev + R"(,"local":1})", fails);
        item("item local 0", R"({"at":1,"from":"me",)" + ev + R"(,"local":0})", fails);
        item("item local false", R"({"at":1,"from":"me",)" + ev + R"(,"local":false})",
             "{at=1 from=me ev={type=bubble text=hi} local=false}");
        item("item audio number", R"({"at":1,"from":"me",)" + ev + R"(,"audio":3})", fails);
        item("item image array", R"({"at":1,"from":"me",)" + ev + R"(,"image":[]})", fails);
        item("item reply string", R"({"at":1,"from":"me",)" + ev + R"(,"reply":"q"})", fails);
        item("item doc array", R"({"at":1,"from":"me",)" + ev + R"(,"doc":[]})", fails);

        // A nested failure fails the item.
        item("item ev without type", R"({"at":1,"from":"me","ev":{"text":"hi"}})", fails);
        // One missing key two levels down makes the whole item fail, where dropping only the ev
        // would leave an item without its required part.
        item("item ev without text", R"({"at":1,"from":"me","ev":{"type":"bubble"}})", fails);
        item("item ev text null", R"({"at":1,"from":"me","ev":{"type":"bubble","text":null}})", fails);
        item("item ev quick_replies with number",
             R"({"at":1,"from":"me","ev":{"type":"q","text":"","quick_replies":["a",1]}})", fails);
        item("item reply without text", R"({"at":1,"from":"me",)" + ev + R"(,"reply":{"at":0,"from":"ai"}})",
             fails);
        item("item doc without pages", R"({"at":1,"from":"me",)" + ev + R"(,"doc":{"name":"d.pdf"}})", fails);
        item("item doc pages 2.5", R"({"at":1,"from":"me",)" + ev + R"(,"doc":{"name":"d.pdf","pages":2.5}})",
             fails);

        // The general form of the helper above: the record name given here must be one that
        // readers() knows, or the row fails there.
        const auto row = [](const char *name, const char *record, const QByteArray &json,
                            const QString &expected) { QTest::newRow(name) << record << json << expected; };
        // Ev.
        row("ev empty text", "ev", R"({"type":"voice","text":""})", "{type=voice text=}");
        // The type is not limited to a known set; an unfamiliar one is read and kept as it is.
        row("ev other kind kept", "ev", R"({"type":"sticker","text":"x"})", "{type=sticker text=x}");
        row("ev name null", "ev", R"({"type":"bubble","text":"x","name":null})", "{type=bubble text=x}");
        row("ev name number", "ev", R"({"type":"bubble","text":"x","name":3})", fails);
        row("ev type null", "ev", R"({"type":null,"text":"x"})", fails);
        row("ev text number", "ev", R"({"type":"bubble","text":5})", fails);
        row("ev quick_replies missing", "ev", R"({"type":"question","text":"x"})", "{type=question text=x}");
        // Null gives an absent list, while the [] of the next row gives a list that is present and
        // empty. The two print differently and also compare as different.
        row("ev quick_replies null", "ev", R"({"type":"question","text":"x","quick_replies":null})",
            "{type=question text=x}");
        row("ev quick_replies empty", "ev", R"({"type":"question","text":"x","quick_replies":[]})",
            "{type=question text=x quick_replies=[]}");
        row("ev quick_replies in order", "ev", R"({"type":"question","text":"x","quick_replies":["b","a"]})",
            "{type=question text=x quick_replies=[b,a]}");
        // A list with one wrong element is refused whole. Skipping the null would give [a], which
        // is not what was sent.
        row("ev quick_replies null element", "ev",
            R"({"type":"question","text":"x","quick_replies":["a",null]})", fails);
        row("ev quick_replies nested array", "ev",
            R"({"type":"question","text":"x","quick_replies":[["a"]]})", fails);
        row("ev quick_replies string", "ev", R"({"type":"question","text":"x","quick_replies":"a"})", fails);
        row("ev quick_replies object", "ev", R"({"type":"question","text":"x","quick_replies":{}})", fails);
        row("ev string", "ev", R"("bubble")", fails);

        // Quote.
        row("quote", "quote", R"({"at":7,"from":"ai","text":"t","extra":1})", "{at=7 from=ai text=t}");
        row("quote without at", "quote", R"({"from":"ai","text":"t"})", fails);
        row("quote at string", "quote", R"({"at":"7","from":"ai","text":"t"})", fails);
        row("quote without from", "quote", R"({"at":7,"text":"t"})", fails);
        row("quote text null", "quote", R"({"at":7,"from":"ai","text":null})", fails);

        // Doc.
        row("doc", "doc", R"({"name":"a.docx","kind":"word","pages":0})", "{name=a.docx kind=word pages=0}");
        // The optional kind disappears while pages is still read after it.
        row("doc kind null", "doc", R"({"name":"a","kind":null,"pages":1})", "{name=a pages=1}");
        row("doc kind number", "doc", R"({"name":"a","kind":1,"pages":1})", fails);
        row("doc without name", "doc", R"({"pages":1})", fails);
        row("doc pages string", "doc", R"({"name":"a","pages":"1"})", fails);

        // Memory.
        row("memory text only", "memory", R"({"text":"likes tea"})", "{text=likes tea}");
        row("memory all fields", "memory", R"({"text":"t","at":5,"core":true})", "{text=t at=5 core=true}");
        // Both optional keys as null give the same record as the text alone.
        row("memory at and core null", "memory", R"({"text":"t","at":null,"core":null})", "{text=t}");
        row("memory without text", "memory", R"({"at":5})", fails);
        row("memory text null", "memory", R"({"text":null})", fails);
        row("memory at string", "memory", R"({"text":"t","at":"5"})", fails);
        row("memory at 2.5", "memory", R"({"text":"t","at":2.5})", fails);
        row("memory core 1", "memory", R"({"text":"t","core":1})", fails);
        row("memory core 0", "memory", R"({"text":"t","core":0})", fails);

        // Branch.
        row("branch", "branch", R"({"at":5,"title":"t"})", "{at=5 title=t}");
        row("branch outcome", "branch", R"({"at":5,"title":"t","outcome":"o"})", "{at=5 title=t outcome=o}");
        row("branch outcome null", "branch", R"({"at":5,"title":"t","outcome":null})", "{at=5 title=t}");
        row("branch outcome number", "branch", R"({"at":5,"title":"t","outcome":3})", fails);
        row("branch without at", "branch", R"({"title":"t"})", fails);
        row("branch at string", "branch", R"({"at":"5","title":"t"})", fails);
        row("branch without title", "branch", R"({"at":5})", fails);

        // A memories list (of a state or of a forget reply) fails as a whole.
        row("memories empty", "memories", "[]", "[]");
        row("memories two", "memories", R"([{"text":"a"},{"text":"b","at":1}])", "[{text=a},{text=b at=1}]");
        // The second element has no text, and the good first one is not kept either: a partial
        // list would look like a complete one.
        row("memories one bad", "memories", R"([{"text":"a"},{"at":1}])", fails);
        row("memories null element", "memories", R"([{"text":"a"},null])", fails);
        row("memories object", "memories", R"({"text":"a"})", fails);
    }
    void readers() {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        // The leading colons are needed: the column fetched above is a local variable called json,
        // which hides the function of the same name.
        const QJsonValue v = ::json(json);
        QString got;
        // Chooses the reader by the record column. A name outside this chain ends in QFAIL, so a
        // mistyped row is reported as such and not as a reader's mistake.
        if (record == u"item")
            got = shown(Item::read(v));
        else if (record == u"ev")
            got = shown(Ev::read(v));
        else if (record == u"quote")
            got = shown(Quote::read(v));
        else if (record == u"doc")
            got = shown(Doc::read(v));
        else if (record == u"memory")
            got = shown(Memory::read(v));
        else if (record == u"branch")
            got = shown(Branch::read(v));
        else if (record == u"memories")
            got = shown(readMemories(v));
        else
            QFAIL("unknown record");
        QCOMPARE(got, expected);
    }

    // The body of GET /api/state: "none" is the JSON literal null (no state); "fails" counts like an
    // unreachable server.
    void stateBody_data() {
        // There are three outcomes to tell apart: a refused body, a good body that says there is
        // no state, and a state, which is printed.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QByteArray("null") << "none";
        QTest::newRow("null with whitespace") << QByteArray(" \n null \r\n") << "none";
        // An empty object is a state without fields, not the same as null, which is no state at
        // all.
        QTest::newRow("empty object") << QByteArray("{}") << "{}";
        QTest::newRow("every field")
            << QByteArray(
                   R"({"items":[{"at":1,"from":"me","ev":{"type":"bubble","text":"hi"}}],)"
                   R"("memories":[{"text":"m"}],"left":3,"limit":10,"branch":{"at":1,"title":"b"},)"
                   R"("branches":[{"at":1,"title":"b"},{"at":2,"title":"c","outcome":"o"}],"extra":[1]})")
            << "{items=[{at=1 from=me ev={type=bubble text=hi}}] memories=[{text=m}] left=3 limit=10 "
               "branch={at=1 title=b} branches=[{at=1 title=b},{at=2 title=c outcome=o}]}";
        QTest::newRow("empty lists") << QByteArray(R"({"items":[],"memories":[],"branches":[]})")
                                     << "{items=[] memories=[] branches=[]}";
        // Null fields count as absent, so this prints like the empty object and unlike the row
        // before, where the lists are present but empty.
        QTest::newRow("null fields")
            << QByteArray(
                   R"({"items":null,"memories":null,"left":null,"limit":null,"branch":null,"branches":null})")
            << "{}";
        // The second message has no from. The good left, memories and first message must not come
        // through on their own: the body is accepted whole or not at all.
        QTest::newRow("one bad item")
            << QByteArray(R"({"left":5,"memories":[{"text":"m"}],"items":[)"
                          R"({"at":1,"from":"me","ev":{"type":"bubble","text":"hi"}},)"
                          R"({"at":2,"ev":{"type":"bubble","text":"x"}}]})")
            << fails;
        QTest::newRow("one bad memory")
            << QByteArray(R"({"left":5,"memories":[{"text":"m"},{"at":3}]})") << fails;
        QTest::newRow("bad branch") << QByteArray(R"({"left":5,"branch":{"at":1}})") << fails;
        QTest::newRow("bad branches element")
            << QByteArray(R"({"branches":[{"at":1,"title":"b"},{"title":"c"}]})") << fails;
        QTest::newRow("items not a list") << QByteArray(R"({"items":{}})") << fails;
        QTest::newRow("left string") << QByteArray(R"({"left":"3"})") << fails;
        QTest::newRow("left 1.5") << QByteArray(R"({"left":1.5})") << fails;
        QTest::newRow("limit bool") << QByteArray(R"({"limit":true})") << fails;
        QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>") << fails;
        QTest::newRow("cut short") << QByteArray(R"({"items":[)") << fails;
        QTest::newRow("empty body") << QByteArray("") << fails;
        QTest::newRow("whitespace body") << QByteArray("  \n") << fails;
        QTest::newRow("top-level number") << QByteArray("5") << fails;
        QTest::newRow("top-level string") << QByteArray(R"("state")") << fails;
        QTest::newRow("top-level bool") << QByteArray("true") << fails;
        // Valid JSON that QJsonDocument accepts at the top level, so a parse without error is not
        // enough; the reader also has to insist on an object or null.
        QTest::newRow("top-level empty array") << QByteArray("[]") << fails;
        QTest::newRow("top-level array of state") << QByteArray("[{}]") << fails;
        QTest::newRow("top-level array of null") << QByteArray("[null]") << fails;
        // Two values in one body. Between brackets, the way json() above admits scalars, this
        // would be a proper array of two, so such a reader would have to count the elements.
        QTest::newRow("two values") << QByteArray("{},{}") << fails;
        QTest::newRow("null and comma") << QByteArray("null,") << fails;
        // Between brackets this would read [{}],[{}], where the body itself closes the added
        // bracket and opens another. It has to fail like any body with text after its value.
        QTest::newRow("bracket escape") << QByteArray("{}],[{}") << fails;
        QTest::newRow("object then garbage") << QByteArray("{} x") << fails;
    }
    void stateBody() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Starts with a state on purpose. A null body has to clear it: if the reader returned
        // success without touching it, the result would print as {} and not as none.
        std::optional<State> state = State{};
        const bool ok = readStateBody(body, state);
        // Success is looked at first, so whatever a failed read leaves in the state plays no part
        // in the result.
        const QString got = !ok ? fails : state ? show(*state) : QStringLiteral("none");
        QCOMPARE(got, expected);
    }

    // A state's messages are read one at a time, not as one document: for every body the result is the
    // one the whole document gives, however the text is laid out or broken.
    void stateBodyMessageByMessage_data() {
        // There is no expected column: the test itself parses each body as one document and takes
        // that result as the expectation. A new row needs nothing but its text.
        QTest::addColumn<QByteArray>("body");
        // The text of the first: a]},{"b\ (brackets, an escaped quote and an escaped backslash).
        const QByteArray a = "{\"at\":1,\"from\":\"me\",\"ev\":{\"type\":\"bubble\",\"text\":\"a]},{\\\"b\\\\\"}}";
        // The second message hides an opening bracket and brace in its text and a closing brace in
        // a quick reply, so counting brackets without regard to strings would end the message at
        // the wrong place.
        const QByteArray b =
            "{\"at\":2,\"from\":\"ai\",\"ev\":{\"type\":\"question\",\"text\":\"[{\",\"quick_replies\":[\"}\"]}}";
        // Builds a body whose message carries an unknown key z made of nested empty arrays, and
        // calls itself at once with a depth of 1, which gives z the value [].
        const QByteArray nested = [](int depth) {
            return "{\"items\":[{\"at\":1,\"from\":\"me\",\"ev\":{\"type\":\"bubble\",\"text\":\"x\"},\"z\":" +
                   QByteArray(depth, '[') + QByteArray(depth, ']') + "}]}";
        }(1);
        QTest::newRow("brackets and quotes in texts") << "{\"items\":[" + a + "," + b + "]}";
        QTest::newRow("blanks everywhere") << " {\r\n \"left\" : 3 ,\t\"items\" : [ " + a + " ,\n" + b + " ] } ";
        QTest::newRow("items between other keys")
            << "{\"memories\":[{\"text\":\"m\"}],\"items\":[" + a + "],\"branch\":{\"at\":1,\"title\":\"t\"}}";
        // The last list counts, as for any repeated key, so the result holds the message at 2
        // alone; adding the lists together would give two messages.
        QTest::newRow("items named twice") << "{\"items\":[" + a + "],\"items\":[" + b + "]}";
        QTest::newRow("items key escaped") << "{\"\\u0069tems\":[" + a + "]}";
        // This row and the next ones break the list between its elements. Each message is fine
        // when parsed alone, so the separators need checking in their own right.
        QTest::newRow("trailing comma") << "{\"items\":[" + a + ",]}";
        QTest::newRow("leading comma") << "{\"items\":[," + a + "]}";
        QTest::newRow("missing comma") << "{\"items\":[" + a + " " + b + "]}";
        QTest::newRow("two commas") << "{\"items\":[" + a + ",," + b + "]}";
        // Here the JSON itself is good and it is the element that is not a message, so the failure
        // has to come from the record reader.
        QTest::newRow("number element") << QByteArray("{\"items\":[1]}");
        QTest::newRow("string element") << QByteArray("{\"items\":[\"{}\"]}");
        QTest::newRow("array element") << "{\"items\":[[" + a + "]]}";
        QTest::newRow("null element") << "{\"items\":[" + a + ",null]}";
        QTest::newRow("garbage after element") << "{\"items\":[" + a + "x]}";
        // Dropping the last character leaves the ev closed and the message open, so the bracket
        // that ends the list arrives inside an unfinished object.
        QTest::newRow("object not closed") << "{\"items\":[" + a.chopped(1) + "]}";
        QTest::newRow("string not closed") << QByteArray("{\"items\":[{\"at\":1,\"from\":\"me}]}");
        QTest::newRow("raw line break in a text")
            << QByteArray("{\"items\":[{\"at\":1,\"from\":\"me\",\"ev\":{\"type\":\"b\",\"text\":\"a\nb\"}}]}");
        QTest::newRow("list not closed") << "{\"items\":[" + a;
        QTest::newRow("garbage after the state") << "{\"items\":[" + a + "]} x";
        // The messages are complete and the fault comes after them: having read the list is no
        // reason to accept the rest unseen.
        QTest::newRow("bad value after items") << "{\"items\":[" + a + "],\"left\":}";
        // 1.0e3 is the whole number 1000, so the message is accepted with that time on both paths.
        QTest::newRow("whole number written as a fraction") << QByteArray(
            "{\"items\":[{\"at\":1.0e3,\"from\":\"me\",\"ev\":{\"type\":\"bubble\",\"text\":\"x\"}}]}");
        // The state object, the list and the message already take three levels, so z as [] reaches
        // the fourth. By the same sum the depths 1020, 1021 and 1022 below reach 1023, 1024 and
        // 1025; a message parsed alone would start counting two levels later and could accept what
        // the whole document does not.
        QTest::newRow("unknown key nested a little") << nested;
        // The parser's nesting limit counts from the top of the whole document.
        for (int depth : {1020, 1021, 1022})
            QTest::addRow("unknown key nested %d deep", depth)
                << "{\"items\":[{\"at\":1,\"from\":\"me\",\"ev\":{\"type\":\"bubble\",\"text\":\"x\"},\"z\":" +
                       QByteArray(depth, '[') + QByteArray(depth, ']') + "}]}";
    }
    void stateBodyMessageByMessage() {
        QFETCH(QByteArray, body);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        // The reference result: parse everything in one go, then read the object. A syntax error,
        // a top level that is not an object and a refused record all end as no state.
        const std::optional<State> whole =
            error.error == QJsonParseError::NoError && doc.isObject() ? State::read(doc.object()) : std::nullopt;
        std::optional<State> state;
        const bool ok = readStateBody(body, state);
        // Both sides are reduced to text, with every kind of failure as the same word. The test
        // asks whether the two ways agree, not which bodies are good, so a row where both fail
        // passes too.
        QCOMPARE(ok && state ? show(*state) : fails, whole ? show(*whole) : fails);
    }

    // Only the messages after a given time are kept; an earlier bad one still fails the state.
    void stateBodyNewerThan() {
        // Three messages at 1, 2 and 3, with left placed before the list to show that the other
        // fields are not affected by the time given.
        const QByteArray body =
            "{\"left\":2,\"items\":[{\"at\":1,\"from\":\"me\",\"ev\":{\"type\":\"bubble\",\"text\":\"a\"}},"
            "{\"at\":2,\"from\":\"ai\",\"ev\":{\"type\":\"bubble\",\"text\":\"b\"}},"
            "{\"at\":3,\"from\":\"me\",\"ev\":{\"type\":\"bubble\",\"text\":\"c\"}}]}";
        std::optional<State> state;
        // The bound is exclusive: with 1 the message at 1 goes and those at 2 and 3 stay.
        QVERIFY(readStateBody(body, state, 1));
        QCOMPARE(show(*state), "{items=[{at=2 from=ai ev={type=bubble text=b}},{at=3 from=me ev={type=bubble "
                               "text=c}}] left=2}");
        // The same variable is used again, so the two messages from the call above must be
        // replaced. With nothing newer than 3 the list is present and empty, not absent.
        QVERIFY(readStateBody(body, state, 3));
        QCOMPARE(show(*state), "{items=[] left=2}");
        QByteArray bad = body;
        // Takes the sender away from the first message. Its time of 1 is below the bound of 2, so
        // it would be dropped in any case, yet it must still be checked before that.
        bad.replace("\"at\":1,\"from\":\"me\"", "\"at\":1");
        QVERIFY(!readStateBody(bad, state, 2));
        // The least time keeps every message, one at that very time too.
        QVERIFY(readStateBody("{\"items\":[{\"at\":-9223372036854775808,\"from\":\"me\",\"ev\":{\"type\":\"b\",\"text\":\"\"}}]}",
                              state, std::numeric_limits<qint64>::min()));
        // The message's time equals the bound, which by the exclusive rule alone would drop it.
        // The least value therefore acts as no bound at all.
        QCOMPARE(state->items->size(), 1);
    }

    // The ids are computed here and stored as text, so the test slot has nothing left to do but
    // compare two strings.
    void ids_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        // This one item is altered between the rows. That does not disturb earlier rows, because
        // each has already stored the id as a string.
        Item i = fullItem();
        i.at = 1700000000123;
        QTest::newRow("item") << QString::number(i.id()) << "1700000000123";
        QTest::newRow("branch") << QString::number(branch(42).id()) << "42";
        // A memory has no number of its own; its id is the time followed directly by the text.
        QTest::newRow("memory") << memory("likes tea", 1700).id() << "1700likes tea";
        // A missing time counts as 0 in the id, so this memory and the one at 0 in the next row
        // share an id although they are different records.
        QTest::newRow("memory without at") << memory("likes tea").id() << "0likes tea";
        QTest::newRow("memory at 0") << memory("likes tea", 0).id() << "0likes tea";
        QTest::newRow("memory negative at") << memory("x", -12).id() << "-12x";
        i.local = true;
        // The trailing l sets an echo apart from the server's copy of a message with the same
        // time, so the two rows have different ids. A local of false gives the same id as no
        // local, as the next rows show.
        QTest::newRow("row local echo") << Row::item(i).id() << "i1700000000123l";
        i.local = false;
        QTest::newRow("row local false") << Row::item(i).id() << "i1700000000123";
        i.local = std::nullopt;
        QTest::newRow("row server copy") << Row::item(i).id() << "i1700000000123";
        i.at = -5;
        QTest::newRow("row negative at") << Row::item(i).id() << "i-5";
        i.at = 0;
        QTest::newRow("row at 0") << Row::item(i).id() << "i0";
        // The id is the letter n and the number, without the text. The different first letters
        // keep a notice 3 apart from an item at 3, which is i3.
        QTest::newRow("row notice") << Row::notice("x", 3).id() << "n3";
        QTest::newRow("row notice 10") << Row::notice("x", 10).id() << "n10";
    }
    void ids() {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(id, expected);
    }

    // Each row holds two rows of the chat and whether they are equal. The first of them is the
    // full item in every case built with the helper below.
    void equality_data() {
        QTest::addColumn<Row>("a");
        QTest::addColumn<Row>("b");
        QTest::addColumn<bool>("equal");
        const Row full = Row::item(fullItem());
        // Compares the full item with a copy that has one field changed. If the comparison left a
        // field out, its case here would come out equal and fail, so a new field of Item needs a
        // line of its own below.
        const auto differs = [&](const char *name, const std::function<void(Item &)> &change) {
            QTest::newRow(name) << full << Row::item(with(change)) << false;
        };
        QTest::newRow("same item") << full << Row::item(fullItem()) << true;
        QTest::newRow("bare items") << Row::item(message(1, "me", "hi")) << Row::item(message(1, "me", "hi"))
                                    << true;
        differs("at", [](Item &i) { i.at += 1; });
        differs("from", [](Item &i) { i.from = "me"; });
        differs("ev type", [](Item &i) { i.ev.type = "bubble"; });
        differs("ev text", [](Item &i) { i.ev.text = "pick two"; });
        differs("ev name absent", [](Item &i) { i.ev.name.reset(); });
        differs("quick_replies absent", [](Item &i) { i.ev.quick_replies.reset(); });
        // An empty list differs from the full item's two replies, and the case above has no list
        // at all; neither may be taken as equal to them.
        differs("quick_replies empty", [](Item &i) { i.ev.quick_replies = QStringList{}; });
        differs("quick_replies order", [](Item &i) { i.ev.quick_replies = QStringList{"b", "a"}; });
        differs("quick_replies longer", [](Item &i) { i.ev.quick_replies->append("c"); });
        differs("audio", [](Item &i) { i.audio = "/a/2.m4a"; });
        differs("reply absent", [](Item &i) { i.reply.reset(); });
        // Reaching into the reply works because the full item has one; the same goes for doc and
        // the quick replies.
        differs("reply at", [](Item &i) { i.reply->at = 1; });
        differs("reply from", [](Item &i) { i.reply->from = "ai"; });
        differs("reply text", [](Item &i) { i.reply->text = "how?"; });
        differs("image", [](Item &i) { i.image.reset(); });
        differs("fb other value", [](Item &i) { i.fb = -1; });
        differs("fb absent", [](Item &i) { i.fb.reset(); });
        differs("doc absent", [](Item &i) { i.doc.reset(); });
        differs("doc name", [](Item &i) { i.doc->name = "other.pdf"; });
        differs("doc kind absent", [](Item &i) { i.doc->kind.reset(); });
        differs("doc pages", [](Item &i) { i.doc->pages = 4; });
        // The full item has star set to true, so this case and the next one test false and absent
        // separately.
        differs("star false", [](Item &i) { i.star = false; });
        differs("star absent", [](Item &i) { i.star.reset(); });
        differs("local true", [](Item &i) { i.local = true; });
        // The full item has local set to false. Absent is a different value for the comparison,
        // even though both give the row the same id.
        differs("local absent", [](Item &i) { i.local.reset(); });

        // Canonically equivalent texts are equal, in every text field.
        const auto setAll = [](const QString &t) {
            // Puts one text into every text field at once and leaves the numbers and flags as they
            // are in the full item.
            return with([&](Item &i) {
                i.from = t;
                i.ev.type = t;
                i.ev.text = t;
                i.ev.name = t;
                i.ev.quick_replies = QStringList{t};
                i.audio = t;
                i.reply->from = t;
                i.reply->text = t;
                i.image = t;
                i.doc->name = t;
                i.doc->kind = t;
            });
        };
        // All eleven text fields differ in spelling only, so one field compared code unit by code
        // unit would be enough to make the rows unequal and fail this case.
        QTest::newRow("composed and decomposed")
            << Row::item(setAll(composedE)) << Row::item(setAll(decomposedE)) << true;
        // The counterpart: equivalence must not go as far as ignoring accents, so caffe and its
        // accented form remain different words.
        QTest::newRow("e and e acute") << Row::item(setAll("caffe")) << Row::item(setAll(composedE)) << false;

        QTest::newRow("notices equal") << Row::notice("slow", 2) << Row::notice("slow", 2) << true;
        QTest::newRow("notices composed and decomposed")
            << Row::notice(composedE, 2) << Row::notice(decomposedE, 2) << true;
        // The number is part of a notice's value, so the same text shown twice under different
        // numbers gives two different rows.
        QTest::newRow("notices other number") << Row::notice("slow", 2) << Row::notice("slow", 3) << false;
        QTest::newRow("notices other text") << Row::notice("slow", 2) << Row::notice("tired", 2) << false;
        // An item row never equals a notice row, even when their identities look alike.
        QTest::newRow("item and notice")
            << Row::item(message(2, "me", "slow")) << Row::notice("slow", 2) << false;
    }
    void equality() {
        QFETCH(Row, a);
        QFETCH(Row, b);
        QFETCH(bool, equal);
        // Compared in both directions, since a comparison of two kinds of row could answer
        // differently depending on which stands on the left.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        // When both rows hold items, the items' own comparison must give the same answer as that
        // of the rows. The notice cases skip this step.
        if (a.asItem() && b.asItem()) QCOMPARE(*a.asItem() == *b.asItem(), equal);
    }

    // Exactly the text me counts as the user's own. Other capitals, a trailing space and an empty
    // sender do not, so the sender is neither folded nor trimmed.
    void mine_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("mine");
        QTest::newRow("me") << "me" << true;
        QTest::newRow("Me") << "Me" << false;
        QTest::newRow("ME") << "ME" << false;
        QTest::newRow("me with space") << "me " << false;
        QTest::newRow("ai") << "ai" << false;
        QTest::newRow("empty") << "" << false;
    }
    void mine() {
        QFETCH(QString, from);
        QFETCH(bool, mine);
        QCOMPARE((message(1, from, "hi").mine()), mine);
    }

    // A sender or type with a lone surrogate next to a usual word is not that word: such a message must
    // not count as the user's own (it would take the place of a message still being sent).
    void usualWordsMatchExactly() {
        // The surrogates are written as escapes because half a pair has no valid UTF-8 form. One
        // stands before the usual word and the other after it, so both ends are covered.
        const std::optional<Item> item =
            Item::read(json(R"({"at":1,"from":"\ud800me","ev":{"type":"voice\udc00","text":"hi"}})"));
        QVERIFY(item);
        // The stray half is kept in the text. If it were lost on the way, the sender would become
        // me and the message would count as the user's own.
        QCOMPARE(item->from, QChar(0xd800) + QStringLiteral("me"));
        QVERIFY(!item->mine());
        QCOMPARE(item->ev.type, QStringLiteral("voice") + QChar(0xdc00));
    }

    // A table finds each of its words, read from JSON as the stream gives them, at the position it was
    // given, whatever the table's size and the words' lengths and letters; anything else is no word.
    void wordsFindTheirWords_data() {
        // The column holds the word list alone; the expected position of a word is its index in
        // that list.
        QTest::addColumn<QStringList>("table");
        QTest::newRow("one") << QStringList{"me"};
        QTest::newRow("two") << QStringList{"me", "ai"};
        QTest::newRow("kinds") << QStringList{"item",   "writing", "notice", "state",
                                              "filler", "feel",    "search"};
        // Equal lengths, and pairs such as ab and ba made of the same letters, so neither the
        // length nor the set of letters is enough to tell these words apart.
        QTest::newRow("same length") << QStringList{"bb", "ab", "ba", "aa", "zz", "az"};
        // Mixes words with and without letters outside ASCII, among them e beside its accented
        // form, which have to keep separate positions.
        QTest::newRow("accents and signs")
            << QStringList{"città", "über", "ü", "naïve", "e", "\u00e9", "日本"};
        // Lengths from one to seven, with two words of one letter at opposite ends of the list.
        QTest::newRow("eight") << QStringList{"h", "gg", "fff", "eeee", "ddddd", "cccccc", "bbbbbbb", "a"};
    }
    void wordsFindTheirWords() {
        QFETCH(QStringList, table);
        const Words words(table);
        // Goes through the JSON parser instead of building the value from the string, so the text
        // is stored the way parsed input has it.
        const auto parsed = [](const QString &jsonText) {
            return QCborValue::fromJsonValue(json(jsonText.toUtf8()));
        };
        for (qsizetype i = 0; i < table.size(); ++i) {
            const QString &word = table[i];
            // Lets the JSON writer add the quotes and escapes: the word me is written as ["me"],
            // and cutting one character at each end leaves "me" with its quotes.
            const QString quoted =
                QJsonDocument(QJsonArray{word}).toJson(QJsonDocument::Compact).sliced(1).chopped(1);
            QCOMPARE(words.indexOf(parsed(quoted)), i);
            QCOMPARE(words.of(parsed(quoted)), word);
            // The same word written with an escape, which the parser may store apart.
            const QString escaped =
                QStringLiteral("\"\\u%1").arg(word.front().unicode(), 4, 16, QLatin1Char('0')) +
                word.sliced(1) + u'"';
            QCOMPARE(words.indexOf(parsed(escaped)), i);
            // Four near misses: one letter more, one less, all capitals and a sign in front. A
            // variant that is itself in the table is left out; the capitals of 日本, for instance,
            // are the same word. A word of one letter cut short also tests the empty text.
            for (const QString &near : {word + u'x', word.chopped(1), word.toUpper(), u'_' + word})
                if (!table.contains(near)) QCOMPARE(words.indexOf(QCborValue(near)), -1);
        }
        // Values that are not text, and the empty text, are no word and must give -1.
        for (const char *other : {"1", "null", "true", "[]", "{}", "\"\""})
            QCOMPARE(words.indexOf(parsed(other)), -1);
        // For text outside the table, of() gives that text back unchanged, which is how an
        // unfamiliar sender or type can be kept.
        QCOMPARE(words.of(QCborValue(QStringLiteral("none of them"))), QStringLiteral("none of them"));
    }
};

// A core application without a GUI is enough for these tests. The include after it has to stay,
// because the class with Q_OBJECT is defined in a source file and its generated code, through
// which Qt Test finds the slots, comes in there.
QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
