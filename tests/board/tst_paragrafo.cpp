// Paragraph runs: bold parts, deep-dive words linked once at their first case-insensitive occurrence,
// numbers after dropping non-objects, overlaps, server markup shown as text; the card's clicks.
#include "board/Paragrafo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

using P = Paragrafo::Pezzetto;

} // namespace

// Test columns carry the expected runs as a metatype. The macro specialises a global template, so
// it must stay outside the anonymous namespace above.
Q_DECLARE_METATYPE(std::vector<P>)

class TstParagrafo : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls runs() once per row here. Each expected run is its text, whether it is bold,
    // and the number of its deep-dive word, with -1 for none.
    void runs_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::vector<P>>("runs");
        QTest::newRow("bold word") << QByteArray(R"({"text":"a **b** c"})")
                                   << std::vector<P>{{"a ", false, -1}, {"b", true, -1}, {" c", false, -1}};
        // A bold part with nothing in it leaves no run, so the result is an empty list rather than
        // one empty run.
        QTest::newRow("just the marks") << QByteArray(R"({"text":"**"})") << std::vector<P>{};
        // An unclosed mark makes everything up to the end of the text bold.
        QTest::newRow("odd marks stay bold")
            << QByteArray(R"({"text":"a **b"})") << std::vector<P>{{"a ", false, -1}, {"b", true, -1}};
        // The run keeps the text's own spelling, "cuore", not the "Cuore" of the word list.
        QTest::newRow("first occurrence, any case")
            << QByteArray(R"({"text":"il cuore e il CUORE","approfondimenti":[{"parola":"Cuore"}]})")
            << std::vector<P>{{"il ", false, -1}, {"cuore", false, 0}, {" e il CUORE", false, -1}};
        // A link splits a bold part without ending it: "b cuore" becomes two bold runs, the second
        // linked. The search crosses the marks, so the plain "cuore" after them is already a
        // second occurrence.
        QTest::newRow("inside a bold part")
            << QByteArray(R"({"text":"a **b cuore** cuore","approfondimenti":[{"parola":"cuore"}]})")
            << std::vector<P>{{"a ", false, -1}, {"b ", true, -1}, {"cuore", true, 0}, {" cuore", false, -1}};
        // Dropping "s" and 3 leaves y as 0 and x as 1. Runs follow the text, so number 1 comes
        // first.
        QTest::newRow("numbered after dropping non-objects")
            << QByteArray(R"({"text":"x y","approfondimenti":["s", {"parola":"y"}, 3, {"parola":"x"}]})")
            << std::vector<P>{{"x", false, 1}, {" ", false, -1}, {"y", false, 0}};
        // "abc" first covers letters 0 to 2, then "bcd" takes 1 to 3, which leaves only "a" to
        // word 0.
        QTest::newRow("later word wins the overlap")
            << QByteArray(R"({"text":"abcd","approfondimenti":[{"parola":"abc"},{"parola":"bcd"}]})")
            << std::vector<P>{{"a", false, 0}, {"bcd", false, 1}};
        QTest::newRow("empty and missing words")
            << QByteArray(R"({"text":"ab","approfondimenti":[{"parola":""},{"testo":"t"}]})")
            << std::vector<P>{{"ab", false, -1}};
        // Both "ore" entries first match inside "cuore", so the separate "ore" stays plain. Entry
        // 2 overrides entry 1, then "uor" takes all but the last letter: "c" keeps 0, "e" keeps 2,
        // and entry 1 ends up with no run.
        QTest::newRow("a word inside another, and one word twice")
            << QByteArray(R"({"text":"il cuore, ore e ORE","approfondimenti":[{"parola":"cuore"},)"
                          R"({"parola":"ore"},{"parola":"Ore"},{"parola":"uor"}]})")
            << std::vector<P>{{"il ", false, -1},
                              {"c", false, 0},
                              {"uor", false, 3},
                              {"e", false, 2},
                              {", ore e ORE", false, -1}};
        QTest::newRow("any case beyond ASCII")
            << QByteArray(R"({"text":"PERCHÉ no","approfondimenti":[{"parola":"perché"}]})")
            << std::vector<P>{{"PERCHÉ", false, 0}, {" no", false, -1}};
        QTest::newRow("text only from its key") << QByteArray(R"({"testo":"no"})") << std::vector<P>{};
    }
    void runs() {
        QFETCH(QByteArray, json);
        QFETCH(std::vector<P>, runs);
        const std::vector<P> actual = Paragrafo::pezzetti({QJsonDocument::fromJson(json).object()});
        // A failed QCOMPARE returns from the test, so the loop below can't index past the shorter
        // list.
        QCOMPARE(actual.size(), runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            QCOMPARE(actual[i].testo, runs[i].testo);
            QCOMPARE(actual[i].grassetto, runs[i].grassetto);
            QCOMPARE(actual[i].link, runs[i].link);
        }
    }

    // Markup and addresses in the server's text stay text; the only links are the deep-dive words.
    void markupIsText() {
        const El e{QJsonObject{
            {"text", "<img src=http://x/y.png> & <a href=file:///etc>z</a> https://example.org cuore"},
            {"approfondimenti", QJsonArray{QJsonObject{{"parola", "cuore"}}}}}};
        const QString html = Paragrafo::html(Paragrafo::pezzetti(e));
        QVERIFY(!html.contains("<img"));
        QVERIFY(!html.contains("<a href=file"));
        QVERIFY(html.contains("&lt;img src="));
        QVERIFY(html.contains("&amp;"));
        // One link in total also proves that the bare https address was not turned into one.
        QCOMPARE(html.count("<a "), 1);
        QVERIFY(html.contains("href=\"appr://0\""));
    }

    void numbers_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("n");
        QTest::newRow("word 4") << "appr://4" << 4;
        QTest::newRow("signed") << "appr://+2" << 2;
        QTest::newRow("other scheme") << "https://4" << -1;
        QTest::newRow("no host") << "appr://" << -1;
        QTest::newRow("not a number") << "appr://x" << -1;
    }
    void numbers() {
        QFETCH(QString, link);
        QFETCH(int, n);
        // An empty result becomes -1, so the rows expecting -1 stand for links that give no
        // number.
        QCOMPARE(Paragrafo::numero(link).value_or(-1), n);
    }

    void card() {
        Paragrafo p;
        p.imposta(QJsonObject{
            {"text", "a b"},
            {"approfondimenti",
             QJsonArray{QJsonObject{{"parola", "a"}, {"testo", "uno"}, {"url", "https://example.org/a.png"}},
                        QJsonObject{{"parola", "b"}, {"testo", "due"}, {"url", "file:///etc/passwd"}}}}});
        // The spy starts after imposta, so it counts only changes caused by clicks.
        QSignalSpy changed(&p, &Paragrafo::apertaChanged);
        QCOMPARE(p.aperta(), -1);
        QVERIFY(p.clic("appr://1"));
        QCOMPARE(p.aperta(), 1);
        QCOMPARE(p.spiegazione(), "due");
        QCOMPARE(p.immagine(), QUrl()); // a local file never loads
        QVERIFY(p.clic("appr://1"));
        QCOMPARE(p.aperta(), -1);
        QCOMPARE(p.parola(), "b"); // the closing card keeps its word while it fades out
        QCOMPARE(p.spiegazione(), "due");
        QVERIFY(p.clic("appr://1"));
        // Clicking another word while a card is open switches straight to it, with a single change
        // signal.
        QVERIFY(p.clic("appr://0"));
        QCOMPARE(p.parola(), "a");
        QCOMPARE(p.immagine(), QUrl("https://example.org/a.png"));
        QVERIFY(!p.clic("https://example.org"));
        QCOMPARE(p.aperta(), 0);
        // Open 1, close, open 1, switch to 0: four changes. The refused https link adds none.
        QCOMPARE(changed.count(), 4);
    }
};

QTEST_MAIN(TstParagrafo)
#include "tst_paragrafo.moc"
