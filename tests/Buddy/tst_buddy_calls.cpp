/*
 * Exercises Buddy with no page attached, so the script calls it makes stay in the shared queue
 * returned by coda() and can be compared as text. Because that queue belongs to one shared object,
 * init() notes its length before a test and queued() returns what was added since. The quoting and
 * number helpers are called directly and their output is read back or compared with fixed text.
 * BuddyScheme is tested separately, by looking up URLs in a small temporary folder built for the
 * row.
 */
#include "Buddy/Buddy.h"
#include "Buddy/BuddyScheme.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

class TstBuddyCalls : public QObject {
    Q_OBJECT

    qsizetype before = 0;
    // The calls queued by the test function that runs.
    QStringList queued() const { return Buddy::shared().coda().mid(before); }

private slots:
    // Qt Test runs this before every test function and every data row. Nothing here empties the
    // shared queue, so its length is the dividing mark: with 3 calls already queued, before is 3
    // and mid(3) starts at the fourth.
    void init() { before = Buddy::shared().coda().size(); }

    // The number in a row picks the case of the switch in callTexts(), so the two must change
    // together. A row whose number has no case queues nothing and fails against its expected text.
    void callTexts_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sky") << 0 << R"(lb.sfondo("sky"))";
        QTest::newRow("sky-notte") << 1 << R"(lb.sfondo("sky-notte"))";
        QTest::newRow("deep") << 2 << R"(lb.sfondo("deep"))";
        QTest::newRow("deep-notte") << 3 << R"(lb.sfondo("deep-notte"))";
        QTest::newRow("arrivato without corpo") << 4 << R"(lb.arrivato(null, "bubble"))";
        // The argument is the text sa"l\to. Both the quote and the backslash must be escaped in
        // the call: a bare quote would end the literal early, and a bare \t would be read by
        // JavaScript as a tab.
        QTest::newRow("arrivato with quote and backslash")
            << 5 << "lb.arrivato(\"sa\\\"l\\\\to\", \"question\")";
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
        case 0:
            b.sfondo(false);
            break;
        case 1:
            b.sfondo(false, true);
            break;
        case 2:
            b.sfondo(true);
            break;
        case 3:
            b.sfondo(true, true);
            break;
        case 4:
            b.arrivato(std::nullopt, "bubble");
            break;
        case 5:
            b.arrivato(QStringLiteral("sa\"l\\to"), "question");
            break;
        case 6:
            b.mood("sleepy", 5000);
            break;
        case 7:
            b.feel(QJsonObject{{"gioia", 0.5}});
            break;
        case 8:
            b.feel(QJsonArray{"gioia", "calma"});
            break;
        case 9:
            b.stato("pensa");
            break;
        }
        // Comparing the whole list, not just its last entry, also catches a call that is queued
        // twice or brings another one along.
        QCOMPARE(queued(), QStringList{expected});
    }

    // A string, a number and null are neither object nor array, so feel() drops them before any
    // call text is made.
    void feelIgnoresScalars() {
        Buddy &b = Buddy::shared();
        b.feel(QJsonValue("gioia"));
        b.feel(QJsonValue(3));
        b.feel(QJsonValue(QJsonValue::Null));
        QVERIFY(queued().isEmpty());
    }

    void callsQueueInOrderWhileNotReady() {
        Buddy &b = Buddy::shared();
        // The comparison below relies on calls being held back, so the test first makes sure that
        // the page does not count as ready.
        QVERIFY(!b.pronto());
        b.stato("scrive");
        b.mood("happy", 1400);
        b.js("lb.guarda(0.5, 0.5)", false); // pointer positions are never queued
        // The extra parentheses are needed because the preprocessor would take the comma between
        // the braces for one that separates macro arguments.
        QCOMPARE(queued(), (QStringList{R"(lb.stato("scrive"))", R"(lb.mood("happy", 1400))"}));
    }

    void quoteIsJsonStringLiteral() {
        QCOMPARE(Buddy::q("a\"b\\c\nd"), QStringLiteral("\"a\\\"b\\\\c\\nd\""));
        QCOMPARE(Buddy::q("città"), QStringLiteral("\"città\""));
    }
    // A feeling reaches the page as the same JSON value it arrived as, however it is nested.
    void feelPassesTheValueUnchanged() {
        const QByteArray json =
            "{\"a\":[1,-0.5,1e+21,true,false,null,\"x\\\"y\\n\"],\"b\":{\"c\":{}},\"d\":[]}";
        const QJsonValue value = QJsonDocument::fromJson(json).object();
        Buddy::shared().feel(value);
        const QString call = queued().constLast();
        QVERIFY(call.startsWith("lb.feel(") && call.endsWith(")"));
        // Cuts out what stands between the parentheses: "lb.feel(" is 8 characters and the closing
        // one makes 9. For lb.feel([]), 11 characters long, that leaves 2 from position 8, which
        // is [].
        const QString argument = call.sliced(8, call.size() - 9);
        QCOMPARE(QJsonDocument::fromJson(argument.toUtf8()).object(), value.toObject());
        // Beyond equal values, the text must be Qt's compact form byte for byte, so no spaces or
        // line breaks slip into the call.
        QCOMPARE(argument.toUtf8(), QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }

    // Whatever the text, the literal reads back as the same text and never breaks the call's line.
    void quoteReadsBack_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        // The text ends in a backslash, which would escape the closing quote if it were copied
        // unescaped.
        QTest::newRow("quotes and backslashes") << QStringLiteral("\"\\\"\\");
        // Built character by character because it begins with U+0000, where a plain C string would
        // end. It holds 33 characters: 0x00 to 0x1F, then 0x7F.
        QTest::newRow("every control character") << [] {
            QString all;
            for (char16_t c = 0; c < 0x20; ++c)
                all += QChar(c);
            return all + QChar(0x7F);
        }();
        // JSON allows these two characters unescaped inside a string, but older JavaScript treats
        // them as line ends, so quoteReadsBack() insists that they are escaped.
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c");
        QTest::newRow("script end tag and emoji") << QStringLiteral("</script> 🦊 ✓");
    }
    void quoteReadsBack() {
        QFETCH(QString, text);
        const QString literal = Buddy::q(text);
        for (const QChar c : literal)
            QVERIFY(c.unicode() >= 0x20 && c != QChar(0x2028) && c != QChar(0x2029));
        QJsonParseError error;
        // A QJsonDocument has an array or an object at its top, so the bare literal is wrapped in
        // brackets and read back as element 0.
        const QJsonDocument doc = QJsonDocument::fromJson(("[" + literal + "]").toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.array().at(0).toString(), text);
    }

    // The pointer's numbers: shortest round-trip digits, ".0" on whole values, an exponent when tiny.
    void shortestDecimal_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("one") << 1.0 << "1.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        // Compared as text, the sign counts; as numbers, -0.0 and 0.0 would be equal.
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("negative") << -0.25 << "-0.25";
        QTest::newRow("whole above one") << 123.0 << "123.0";
        QTest::newRow("tiny") << 1e-05 << "1e-05";
        QTest::newRow("tiny with digits") << 1.25e-07 << "1.25e-07";
        QTest::newRow("smallest without exponent") << 0.0001 << "0.0001";
        QTest::newRow("a third") << 1.0 / 3 << "0.3333333333333333";
        QTest::newRow("sum that is not 0.3") << 0.1 + 0.2 << "0.30000000000000004";
        // Sixteen digits before the point are still written out; the next row, 1e16, has seventeen
        // and switches to an exponent.
        QTest::newRow("largest without exponent") << 1234567890123456.0 << "1234567890123456.0";
        QTest::newRow("huge") << 1e16 << "1e+16";
        QTest::newRow("smallest double") << std::numeric_limits<double>::denorm_min() << "5e-324";
    }
    void shortestDecimal() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(Buddy::shortestDecimal(value), expected);
    }

    // Whatever the position, the text reads back as the very same number.
    void shortestDecimalRoundTrips() {
        // The fixed seed gives the same numbers on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int i = 0; i < 10000; ++i) {
            // generateDouble() lies in [0, 1), so the values run from -1 up to but not including
            // 2: 0 gives -1 and 0.5 gives 0.5.
            const double value = random.generateDouble() * 3 - 1;
            bool ok = false;
            QCOMPARE(Buddy::shortestDecimal(value).toDouble(&ok), value);
            QVERIFY(ok);
        }
    }

    // The scheme finds a file by the URL's last path component alone, among the files at the top of its
    // folder; nothing else in the URL can reach another file.
    void schemeFindsByLastComponent_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // the file's text, or "-" when nothing is served
        QTest::newRow("top file") << "lumetto://app/app.js"
                                  << "app";
        QTest::newRow("host and folders ignored") << "lumetto://elsewhere/x/y/app.js"
                                                  << "app";
        QTest::newRow("encoded slash is a folder") << "lumetto://app/..%2Fbuddy.html"
                                                   << "page";
        QTest::newRow("missing") << "lumetto://app/missing.js"
                                 << "-";
        QTest::newRow("a folder") << "lumetto://app/inner"
                                  << "-";
        QTest::newRow("file of a sub-folder") << "lumetto://app/inner/secret.js"
                                              << "-";
        QTest::newRow("parent") << "lumetto://app/a/.."
                                << "-";
        QTest::newRow("encoded parent") << "lumetto://app/a/%2E%2E"
                                        << "-";
        QTest::newRow("no name") << "lumetto://app/"
                                 << "-";
        QTest::newRow("no path") << "lumetto://app"
                                 << "-";
    }
    void schemeFindsByLastComponent() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The QFile closes when the lambda returns, so the text is written out before the lookup
        // reads it.
        auto write = [&](const QString &name, const QByteArray &text) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        // Opening a QFile for writing does not create folders, so this must come before
        // inner/secret.js is written.
        QVERIFY(QDir(dir.path()).mkdir("inner"));
        write("app.js", "app");
        write("buddy.html", "page");
        write("inner/secret.js", "secret");
        // A decoy for the sub-folder row: a lookup by the beginning of the name would serve this
        // file for secret.js instead of nothing.
        write("secret.js.txt", "not this");

        const std::optional<BuddyScheme::File> file = BuddyScheme(dir.path()).find(QUrl(url));
        QCOMPARE(file ? QString::fromUtf8(file->bytes) : QStringLiteral("-"), expected);
    }
};

// A core application without a GUI is enough, since no test here opens a window.
QTEST_GUILESS_MAIN(TstBuddyCalls)
#include "tst_buddy_calls.moc"
