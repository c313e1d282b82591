// The real mascot page in a real web view: every function of `lb` takes ordinary and odd arguments
// without a script error and shows what it should.
#include "BuddyTest.h"
#include <QJsonObject>

namespace {
// The expressions below are built from this one when the program starts, so it must stay above
// them; within a file such constants are initialised in the order they are written.
const QString root = QStringLiteral("document.getElementById('lumetto')");
const QString look = root + ".getAttribute('data-look')";
// Joins the six strengths into one text, such as "gioia=0.8 calma=0 ...". They are read from CSS
// custom properties in the element's own style, and one that is not set counts as 0.
const QString feelings = "['gioia','calma','curiosita','sorpresa','tristezza','entusiasmo']"
                         ".map(n => n + '=' + (" +
                         root + ".style.getPropertyValue('--' + n) || '0')).join(' ')";
} // namespace

// One window and one page serve all the tests, so whatever a row changes stays until init() puts
// it back.
class TstBuddyPage : public QObject {
    Q_OBJECT
    QQmlEngine engine;
    // Declared after the engine and therefore destroyed before it, so the window's QML objects do
    // not outlive their engine.
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<ConsoleLog> console;

private slots:
    void initTestCase() {
        failOnUnexpectedWarnings();
        window = showBuddyWindow(engine);
        QVERIFY(window);
        console = std::make_unique<ConsoleLog>();
        QTRY_VERIFY_WITH_TIMEOUT(Buddy::shared().pronto(), 20000);
        // Makes sure that being ready also means the script object exists, since the tests below
        // call its functions.
        QCOMPARE(runScript("typeof window.lb").toString(), "object");
    }

    void init() {
        failOnUnexpectedWarnings();
        // Back to rest: no mood, idle, the day sky, no feelings. Each reaction row sets its own reaction.
        Buddy::shared().js("lb.mood('happy', 0)");
        Buddy::shared().stato("idle");
        Buddy::shared().sfondo(false);
        Buddy::shared().feel(QJsonObject{});
        // The page handles the calls above in its own time, so the reset is awaited before a test
        // begins.
        QTRY_COMPARE(runScript(look).toString(), "idle");
        // Cleared last, so that messages from the reset or the previous row are not charged to the
        // coming one.
        console->clear();
    }

    // Runs after every row, so a script error fails the row even when the value it read back was
    // right.
    void cleanup() { QVERIFY2(console->problems().isEmpty(), qPrintable(console->problems().join('\n'))); }

    // A row holds a call to send, a script expression that reads its effect, and the text expected
    // from that expression.
    void calls_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<QString>("expected");
        const QString sfondo = root + ".getAttribute('data-sfondo')";
        // Gives the kind of reaction and the posture as two words, for example "question inclina".
        const QString reazione =
            root + ".getAttribute('data-reazione') + ' ' + " + root + ".getAttribute('data-posa')";
        // With no inline transform the style is an empty text, shown here as "none".
        const QString gaze = "document.getElementById('pupille').style.transform || 'none'";
        const char *rest = "gioia=0 calma=0 curiosita=0 sorpresa=0 tristezza=0 entusiasmo=0";

        for (const char *word : {"pensa", "ripianifica", "scrive", "ascolta", "registra", "cerca", "idle"})
            QTest::addRow("stato %s", word) << QStringLiteral("lb.stato(\"%1\")").arg(word) << look << word;
        QTest::newRow("stato unknown word") << "lb.stato(\"boh\")" << look << "neutro";
        QTest::newRow("stato number") << "lb.stato(42)" << look << "neutro";
        QTest::newRow("stato nothing") << "lb.stato()" << look << "neutro";
        // Converting this object to a string throws in JavaScript, so a page that did so unguarded
        // would report a script error here.
        QTest::newRow("stato object") << "lb.stato({toString: null})" << look << "neutro";

        for (const char *mood : {"happy", "sleepy", "deluso"})
            QTest::addRow("mood %s", mood)
                << QStringLiteral("lb.mood(\"%1\", 5000)").arg(mood) << look << mood;
        QTest::newRow("mood without duration") << "lb.mood(\"happy\")" << look << "happy";
        QTest::newRow("mood with text duration") << "lb.mood(\"sleepy\", \"abc\")" << look << "sleepy";
        // An unknown mood is ignored and the activity set by init() stays, unlike an unknown
        // activity, which shows as "neutro".
        QTest::newRow("mood unknown") << "lb.mood(\"furioso\", 5000)" << look << "idle";
        QTest::newRow("mood nulls") << "lb.mood(null, null)" << look << "idle";

        for (const char *name : {"sky-notte", "deep", "deep-notte", "sky"})
            QTest::addRow("sfondo %s", name)
                << QStringLiteral("lb.sfondo(\"%1\")").arg(name) << sfondo << name;
        QTest::newRow("sfondo unknown") << "lb.sfondo(\"viola\")" << sfondo << "sky";
        QTest::newRow("sfondo object") << "lb.sfondo({})" << sfondo << "sky";

        QTest::newRow("feel object") << "lb.feel({\"gioia\":0.8,\"ignoto\":1})" << feelings
                                     << "gioia=0.8 calma=0 curiosita=0 sorpresa=0 tristezza=0 entusiasmo=0";
        // Names match regardless of accents and case, and JOY stands for gioia. The text "0.5"
        // counts as a number and true as 1.
        QTest::newRow("feel accents, case, text strength")
            << "lb.feel({\"Curiosità\":\"0.5\",\"JOY\":true})" << feelings
            << "gioia=1 calma=0 curiosita=0.5 sorpresa=0 tristezza=0 entusiasmo=0";
        // Strengths are held between 0 and 1: 7 becomes 1 and -2 becomes 0.
        QTest::newRow("feel clamps") << "lb.feel({\"calma\":7,\"tristezza\":-2})" << feelings
                                     << "gioia=0 calma=1 curiosita=0 sorpresa=0 tristezza=0 entusiasmo=0";
        // A bare name in an array means full strength, 1; unknown names and entries that are not
        // names are skipped.
        QTest::newRow("feel array of names")
            << "lb.feel([\"sorpresa\",\"nonso\",3,null,{}])" << feelings
            << "gioia=0 calma=0 curiosita=0 sorpresa=1 tristezza=0 entusiasmo=0";
        // An entry can also carry its strength, either as a pair or as an object with name and
        // value; energy stands for entusiasmo. The empty pair and the one with a null name are
        // skipped.
        QTest::newRow("feel array of pairs")
            << "lb.feel([[\"calma\",0.3],{\"name\":\"energy\",\"value\":0.25},[],[null]])" << feelings
            << "gioia=0 calma=0.3 curiosita=0 sorpresa=0 tristezza=0 entusiasmo=0.25";
        // JavaScript's own conversion would turn [1] into 1, so this row also shows that arrays
        // are not accepted as strengths.
        QTest::newRow("feel strengths that are not numbers")
            << "lb.feel({\"gioia\":{},\"calma\":[1],\"sorpresa\":null,\"tristezza\":\"\"})" << feelings
            << rest;
        // Buddy::feel() would drop a plain text, but js() sends the call as written, so here the
        // page itself has to cope with it.
        QTest::newRow("feel text") << "lb.feel(\"gioia\")" << feelings << rest;
        QTest::newRow("feel null") << "lb.feel(null)" << feelings << rest;
        // Every plain JavaScript object inherits a constructor, so a careless table lookup would
        // take that key for a known feeling.
        QTest::newRow("feel prototype keys")
            << "lb.feel({\"__proto__\":1,\"constructor\":1})" << feelings << rest;

        QTest::newRow("arrivato bubble") << "lb.arrivato(null, \"bubble\")" << reazione << "altro annuisce";
        QTest::newRow("arrivato question")
            << "lb.arrivato(null, \"question\")" << reazione << "question inclina";
        QTest::newRow("arrivato voice") << "lb.arrivato(null, \"voice\")" << reazione << "voice balla";
        QTest::newRow("arrivato file") << "lb.arrivato(null, \"file\")" << reazione << "file salta";
        // A known corpo replaces the posture that goes with the kind, here saluta instead of
        // inclina, and its capital letter does not matter. An unknown one, as in the next row,
        // leaves the kind's own posture.
        QTest::newRow("arrivato known corpo")
            << "lb.arrivato(\"Saluta\", \"question\")" << reazione << "question saluta";
        QTest::newRow("arrivato unknown corpo")
            << "lb.arrivato(\"capriola\", \"voice\")" << reazione << "voice balla";
        QTest::newRow("arrivato prototype names")
            << "lb.arrivato(\"__proto__\", \"toString\")" << reazione << "altro annuisce";
        QTest::newRow("arrivato odd types") << "lb.arrivato({}, 5)" << reazione << "altro annuisce";
        QTest::newRow("arrivato nothing") << "lb.arrivato()" << reazione << "altro annuisce";

        QTest::newRow("guarda bottom right") << "lb.guarda(1.0, 1.0)" << gaze << "translate(3.4px, 3px)";
        // Horizontally the left edge already reaches the limit of 3.4px, but vertically the top
        // edge gives only -0.96px; it takes a point far above, as in the next row, to reach -3px.
        QTest::newRow("guarda top left") << "lb.guarda(0.0, 0.0)" << gaze << "translate(-3.4px, -0.96px)";
        QTest::newRow("guarda far outside") << "lb.guarda(1e308, -1e308)" << gaze << "translate(3.4px, -3px)";
        QTest::newRow("guarda texts") << "lb.guarda(\"x\", null)" << gaze << "none";
        QTest::newRow("guarda NaN") << "lb.guarda(NaN, 1)" << gaze << "none";
        QTest::newRow("guarda one number") << "lb.guarda(0.5)" << gaze << "none";
    }
    void calls() {
        QFETCH(QString, call);
        QFETCH(QString, readBack);
        QFETCH(QString, expected);
        // init() does not reset the gaze, so without this the rows that expect "none" would still
        // see the shift left by an earlier guarda row.
        runScript("document.getElementById('pupille').style.transform = ''");
        Buddy::shared().js(call);
        QTRY_COMPARE(runScript(readBack).toString(), expected);
    }

    // A mood lasts the milliseconds given, then the current activity shows again.
    void moodEndsBackOnActivity() {
        Buddy::shared().stato("scrive");
        Buddy::shared().mood(Buddy::deluso, 400);
        // Read at once instead of polled, because the mood is gone after 400 ms.
        QCOMPARE(runScript(look).toString(), Buddy::deluso);
        QTRY_COMPARE(runScript(look).toString(), "scrive");
    }

    // A later activity while a mood shows is what the page returns to.
    void activityDuringMoodShowsAfterIt() {
        Buddy::shared().mood("sleepy", 400);
        Buddy::shared().stato("cerca");
        // The new activity has been sent by now, yet the mood must still show; the activity
        // appears only when the mood runs out.
        QCOMPARE(runScript(look).toString(), "sleepy");
        QTRY_COMPARE(runScript(look).toString(), "cerca");
    }

    // The page never puts anything behind the mascot: the window's sky shows through.
    void backgroundIsTransparent() {
        // Both the body and the root element are checked, since either could paint a background of
        // its own; this value is how a computed style spells transparent.
        QCOMPARE(runScript("getComputedStyle(document.body).backgroundColor").toString(), "rgba(0, 0, 0, 0)");
        QCOMPARE(runScript("getComputedStyle(document.documentElement).backgroundColor").toString(),
                 "rgba(0, 0, 0, 0)");
    }
};

LUMETTO_WEB_TEST_MAIN(TstBuddyPage)
#include "tst_buddy_page.moc"
