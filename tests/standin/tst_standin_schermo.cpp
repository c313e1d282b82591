// The stand-in's screen-helper routes: what a step body must hold, a guided task of two steps that
// points at the named label, and the routing answer.
#include "StandinFixture.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Builds a body that holds everything a step needs, so a test can spoil or add a single key and
// know that the answer turns on that key alone.
QJsonObject step(const QString &testo) {
    QJsonObject body;
    body.insert("testo", testo);
    body.insert("immagine", "/9j/4AAQ");
    body.insert("aspetto", 16.0 / 9);
    // Both labels begin with the same word and sit at the same height. Only x tells them apart,
    // 0.1 against 0.3, so the box in an answer shows which label was picked.
    body.insert(
        "parole",
        QJsonArray{QJsonObject{{"t", "Salva"}, {"x", 0.1}, {"y", 0.2}, {"w", 0.05}, {"h", 0.03}},
                   QJsonObject{{"t", "Salva tutto"}, {"x", 0.3}, {"y", 0.2}, {"w", 0.05}, {"h", 0.03}}});
    body.insert("app", "Editor");
    return body;
}

} // namespace

class TstStandinSchermo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(standin.start()); }

    void badBodies_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("a data URL") << "immagine" << QJsonValue("data:image/jpeg;base64,/9j/4AAQ");
        QTest::newRow("not a JPEG") << "immagine" << QJsonValue("iVBORw0K");
        // Undefined can't be sent in JSON, so it marks the key that badBodies() takes out of the
        // body.
        QTest::newRow("no text") << "testo" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("words not a list") << "parole" << QJsonValue("Salva");
        QTest::newRow("no ratio") << "aspetto" << QJsonValue(0);
        // A body from step() has no id, so this row adds a key where the others replace or remove
        // one.
        QTest::newRow("id a number") << "id" << QJsonValue(3);
    }
    void badBodies() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject body = step("press Salva");
        if (value.isUndefined())
            body.remove(key);
        else
            body.insert(key, value);
        const HttpResult r = httpPost(standin.url("/api/schermo"), body, false);
        QCOMPARE(r.status, 400);
        QVERIFY(r.json().value("error").isString());
    }

    void aTaskOfTwoSteps() {
        const HttpResult first = httpPost(standin.url("/api/schermo"), step("press Salva tutto"), false);
        QCOMPARE(first.status, 200);
        const QJsonObject a = first.json();
        // This is the box of "Salva tutto". A match on the shorter "Salva" would give x 0.1.
        QCOMPARE(a["bersaglio"].toObject(), (QJsonObject{{"x", 0.3}, {"y", 0.2}, {"w", 0.05}, {"h", 0.03}}));
        QCOMPARE(a["fine"], false);
        QCOMPARE(a["segni"].toArray().size(), 2);
        QCOMPARE(a["segni"].toArray().at(1).toObject()["testo"], "Salva tutto");
        QJsonObject next = step("fatto");
        // The id from the first answer ties this body to the task already begun, which is why the
        // answer counts it as step 2.
        next.insert("id", a["id"]);
        const QJsonObject b = httpPost(standin.url("/api/schermo"), next, false).json();
        QCOMPARE(b["id"], a["id"]);
        QCOMPARE(b["fine"], true);
        QCOMPARE(b["passo"], 2);
        QVERIFY(!b.contains("bersaglio"));
    }

    void routing_data() {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("schermo");
        QTest::newRow("wallpaper") << "how do I change the wallpaper?" << true;
        QTest::newRow("wi-fi") << "dove trovo il wi-fi" << true;
        // A question, but not about the computer; the last row names the wallpaper without asking.
        // Neither is enough alone to get true.
        QTest::newRow("pasta") << "come si fa la pasta" << false;
        QTest::newRow("no question") << "the wallpaper is nice" << false;
    }
    void routing() {
        QFETCH(QString, testo);
        QFETCH(bool, schermo);
        const HttpResult r = httpPost(standin.url("/api/smista"),
                                      {{"testo", testo}, {"app", ""}, {"sistema", "linux"}}, false);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json()["schermo"], schermo);
    }

private:
    Standin standin;
};

QTEST_MAIN(TstStandinSchermo)
#include "tst_standin_schermo.moc"
