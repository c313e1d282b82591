#include "Buddy/Buddy.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

class TstBuddyCalls : public QObject {
    Q_OBJECT
private slots:
    void init() { Buddy::shared().clearCoda(); }

    void callTexts_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sky") << 0 << R"(lb.sfondo("sky"))";
        QTest::newRow("sky-notte") << 1 << R"(lb.sfondo("sky-notte"))";
        QTest::newRow("deep") << 2 << R"(lb.sfondo("deep"))";
        QTest::newRow("deep-notte") << 3 << R"(lb.sfondo("deep-notte"))";
        QTest::newRow("arrivato without corpo") << 4 << R"(lb.arrivato(null, "bubble"))";
        QTest::newRow("arrivato with quote and backslash") << 5 << "lb.arrivato(\"sa\\\"l\\\\to\", \"question\")";
        QTest::newRow("mood") << 6 << R"(lb.mood("sleepy", 5000))";
        QTest::newRow("feel object") << 7 << R"(lb.feel({"gioia":0.5}))";
        QTest::newRow("feel array") << 8 << R"(lb.feel(["gioia","calma"]))";
        QTest::newRow("stato") << 9 << R"(lb.stato("pensa"))";
    }
    void callTexts() {
        QFETCH(int, call);
        QFETCH(QString, expected);
        Buddy &b = Buddy::shared();
        switch (call) {
        case 0: b.sfondo(false); break;
        case 1: b.sfondo(false, true); break;
        case 2: b.sfondo(true); break;
        case 3: b.sfondo(true, true); break;
        case 4: b.arrivato(std::nullopt, "bubble"); break;
        case 5: b.arrivato(QStringLiteral("sa\"l\\to"), "question"); break;
        case 6: b.mood("sleepy", 5000); break;
        case 7: b.feel(QJsonObject{{"gioia", 0.5}}); break;
        case 8: b.feel(QJsonArray{"gioia", "calma"}); break;
        case 9: b.stato("pensa"); break;
        }
        QCOMPARE(b.coda(), QStringList{expected});
    }

    void feelIgnoresScalars() {
        Buddy &b = Buddy::shared();
        b.feel(QJsonValue("gioia"));
        b.feel(QJsonValue(3));
        b.feel(QJsonValue(QJsonValue::Null));
        QVERIFY(b.coda().isEmpty());
    }

    void callsQueueInOrderWhileNotReady() {
        Buddy &b = Buddy::shared();
        QVERIFY(!b.pronto());
        b.stato("scrive");
        b.mood("happy", 1400);
        b.js("lb.guarda(0.5, 0.5)", false); // pointer positions are never queued
        QCOMPARE(b.coda(), (QStringList{R"(lb.stato("scrive"))", R"(lb.mood("happy", 1400))"}));
    }

    void quoteIsJsonStringLiteral() {
        QCOMPARE(Buddy::q("a\"b\\c\nd"), QStringLiteral("\"a\\\"b\\\\c\\nd\""));
        QCOMPARE(Buddy::q("città"), QStringLiteral("\"città\""));
    }
};

QTEST_GUILESS_MAIN(TstBuddyCalls)
#include "tst_buddy_calls.moc"
