// The shared typed reads of parsed JSON and the strict field reader built on them.
#include "Core/LettoreJson.h"

#include <QJsonDocument>
#include <QTest>

using namespace LettoreJson;

namespace {

// The optional from valore() is dereferenced without a check, so the text must parse; a literal
// that does not would be undefined behaviour and not a failed test. The cases that must not parse
// go through bodies() instead.
QJsonValue json(const char *text) { return *valore(QByteArray(text)); }

// A record with one field of each kind, and a nested one.
struct Punto {
    // Not an optional, so "x" is required: the empty object given for "centro" in fields_data()
    // fails on it.
    double x = 0;
    static std::optional<Punto> read(const QJsonValue &v) {
        Punto p;
        // Campi wraps the value and each field call writes into the local record. Only result()
        // decides whether that record comes out, so a half-filled one never reaches the caller.
        Campi f(v);
        f.number("x", p.x);
        return f.result(p);
    }
};
// The C++ type of a member carries the rule: a plain QString such as nome must be there, while
// std::optional, as in nota and centro, may be missing or null.
struct Prova {
    QString nome;
    std::optional<QString> nota;
    qint64 n = 0;
    bool fatto = false;
    QStringList parole;
    QList<Punto> punti;
    std::optional<Punto> centro;
    static std::optional<Prova> read(const QJsonValue &v) {
        Prova p;
        Campi f(v);
        // The calls chain and none is checked here; a failure in any of them shows up only in
        // result().
        f.text("nome", p.nome).text("nota", p.nota).whole("n", p.n).flag("fatto", p.fatto);
        f.texts("parole", p.parole).records("punti", p.punti).record("centro", p.centro);
        return f.result(p);
    }
};

// "nota" and "centro" are left out to exercise absent optionals, and "altro" is a key Prova does
// not read, so an unknown key must not fail the record.
const char *good = R"({"nome":"a","n":3,"fatto":true,"parole":["x"],"punti":[{"x":1}],"altro":{}})";

} // namespace

class TstLettoreJson : public QObject {
    Q_OBJECT
private slots:
    void bodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("read");
        QTest::newRow("object") << QByteArray(R"({"a":1})") << true;
        QTest::newRow("top-level string") << QByteArray(R"("ciao")") << true;
        QTest::newRow("top-level number") << QByteArray("4") << true;
        // Valid as the inside of an array but not as one JSON value, so the body has to be
        // refused.
        QTest::newRow("two values") << QByteArray("1,2") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("cut short") << QByteArray(R"({"a":)") << false;
    }
    void bodies() {
        QFETCH(QByteArray, body);
        QTEST(valore(body).has_value(), "read");
    }

    void wholeNumbers_data() {
        QTest::addColumn<QByteArray>("value");
        // An empty optional marks a value that intero() must refuse, so one column covers both
        // outcomes.
        QTest::addColumn<std::optional<qint64>>("whole");
        QTest::newRow("integer") << QByteArray("42") << std::optional<qint64>(42);
        QTest::newRow("written with a point") << QByteArray("42.0") << std::optional<qint64>(42);
        QTest::newRow("negative") << QByteArray("-7") << std::optional<qint64>(-7);
        // This is 2^53, the end of the range in which a double holds each whole number exactly.
        // The next row is 2^53 + 2, which a double can also hold, so it is refused for its range
        // and not for a lost digit.
        QTest::newRow("largest exact")
            << QByteArray("9007199254740992") << std::optional<qint64>(9007199254740992);
        QTest::newRow("past 53 bits") << QByteArray("9007199254740994") << std::optional<qint64>();
        QTest::newRow("fraction") << QByteArray("1.5") << std::optional<qint64>();
        QTest::newRow("string") << QByteArray(R"("4")") << std::optional<qint64>();
        QTest::newRow("bool") << QByteArray("true") << std::optional<qint64>();
    }
    void wholeNumbers() {
        QFETCH(QByteArray, value);
        QTEST(intero(*valore(value)), "whole");
    }

    void lists() {
        // Lists are all or nothing: a single item of the wrong type empties the result, with no
        // partial list and no item skipped. A lone string is not taken as a list of one.
        QCOMPARE(testi(json(R"(["a","b"])")), std::optional(QStringList{"a", "b"}));
        QCOMPARE(testi(json(R"(["a",1])")), std::nullopt);
        QCOMPARE(testi(json(R"("a")")), std::nullopt);
        QCOMPARE(oggetti(json(R"([{},{"a":1}])"))->size(), 2);
        QCOMPARE(oggetti(json(R"([{},null])")), std::nullopt);
    }

    // Required fields fail the record when missing, null or of another type; optional fields stay absent
    // when missing or null and fail it when of another type; a nested record's failure fails the whole.
    void fields_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // empty: the key removed
        QTest::addColumn<bool>("read");
        // Writes the value "altro" already has, so this row is the unchanged good record.
        QTest::newRow("as given") << "altro" << QByteArray("{}") << true;
        QTest::newRow("required missing") << "nome" << QByteArray() << false;
        QTest::newRow("required null") << "nome" << QByteArray("null") << false;
        QTest::newRow("required of another type") << "nome" << QByteArray("1") << false;
        QTest::newRow("optional null") << "nota" << QByteArray("null") << true;
        QTest::newRow("optional of another type") << "nota" << QByteArray("1") << false;
        QTest::newRow("whole with a fraction") << "n" << QByteArray("1.5") << false;
        QTest::newRow("flag as a number") << "fatto" << QByteArray("1") << false;
        QTest::newRow("a list item of another type") << "parole" << QByteArray(R"(["x",2])") << false;
        // The text "1" is not converted to the number 1; the failure climbs from Punto through the
        // list to Prova.
        QTest::newRow("a nested record that fails") << "punti" << QByteArray(R"([{"x":"1"}])") << false;
        QTest::newRow("optional record null") << "centro" << QByteArray("null") << true;
        QTest::newRow("optional record that fails") << "centro" << QByteArray("{}") << false;
    }
    void fields() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        // Each row starts from a fresh parse of the good record and changes a single key, so a
        // failure can only come from that key.
        QJsonObject o = json(good).toObject();
        // Empty bytes mean removal, while the four letters null are not empty and so insert a JSON
        // null; this keeps "missing" and "null" apart.
        if (value.isEmpty())
            o.remove(key);
        else
            o.insert(key, json(value.constData()));
        QTEST(Prova::read(o).has_value(), "read");
    }

    void fieldsOfAGoodRecord() {
        const std::optional<Prova> p = Prova::read(json(good));
        // Leaves the test on a failed read, before the lines below dereference p.
        QVERIFY(p);
        QCOMPARE(p->nome, "a");
        QCOMPARE(p->nota, std::nullopt);
        QCOMPARE(p->n, 3);
        QCOMPARE(p->fatto, true);
        QCOMPARE(p->parole, QStringList{"x"});
        QCOMPARE(p->punti.size(), 1);
        QCOMPARE(p->punti[0].x, 1.0);
        // An array is valid JSON but not an object, so it has no fields to read.
        QVERIFY(!Prova::read(json("[]")));
    }
};

QTEST_GUILESS_MAIN(TstLettoreJson)
#include "tst_lettore_json.moc"
