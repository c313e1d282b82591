// The code screen's and the study kit's decisions, without a page: languages and runnable files by name,
// the run's result, what resets it; the lab's page addresses and where their views may go; the capsule
// button's table.
#include "App/LumettoApp.h"
#include "Aulario/Quaderno.h"
#include "Kit/Pillole.h"
#include "Lezione/Lezione.h"
#include "Studio/Codice.h"
#include "Studio/LabWeb.h"

#include <QSignalSpy>
#include <QTest>

// Runs each `_data` table through the check of the same name, row by row, in the order the slots
// are declared. Static functions are compared directly with the table, while Codice, LabWeb and
// Quaderno are shared objects whose state outlives a row and a test. For that reason a check sets
// the open file, result or lab address it depends on before reading anything back. A page's answer
// is imitated by calling `eseguito` or by posting a message to a bridge that has no view. Only the
// wiring test builds the application object, after which a change in the notebook is expected to
// show up in Codice.
class TstStudioCodice : public QObject {
    Q_OBJECT

private slots:
    void languageAndRun_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("runs");
        QTest::newRow("py") << "calc.py"
                            << "python" << true;
        QTest::newRow("js") << "web/app.js"
                            << "javascript" << true;
        // Extensions are matched by exact case, so "PY" has neither a language nor a run, although
        // "py" has both.
        QTest::newRow("PY") << "calc.PY"
                            << "" << false;
        QTest::newRow("ts") << "notes.ts"
                            << "typescript" << false;
        QTest::newRow("sh in a folder") << "bin/x.sh"
                                        << "bash" << false;
        // What counts is the text after the last dot: "x.tar.sql" gives "sql", not "tar.sql".
        QTest::newRow("last dot") << "x.tar.sql"
                                  << "sql" << false;
        // The extension comes from the last path segment only. Searching the whole path for the
        // last dot would find "py/readme" here.
        QTest::newRow("dot in a folder") << "a.py/readme"
                                         << "" << false;
        QTest::newRow("no dot") << "Makefile"
                                << "" << false;
        QTest::newRow("jsx") << "x.jsx"
                             << "" << false;
        QTest::newRow("cpp") << "x.cpp"
                             << "cpp" << false;
        QTest::newRow("empty extension") << "x."
                                         << "" << false;
    }
    void languageAndRun() {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(bool, runs);
        QCOMPARE(Codice::lingua(name), language);
        QCOMPARE(Codice::eseguibile(name), runs);
    }

    // Without a file or a page there is no run; a run's answer shows as given, an empty one as
    // "(nessun output)"; opening another file forgets the result.
    void theRunsResult_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shownOutput");
        QTest::newRow("output") << "42"
                                << ""
                                << "42";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "(nessun output)";
        // The placeholder stands for a run that left neither output nor error. With "boom" as the
        // error, the output stays empty.
        QTest::newRow("error alone") << ""
                                     << "boom"
                                     << "";
        QTest::newRow("both") << "a"
                              << "b"
                              << "a";
    }
    void theRunsResult() {
        QFETCH(QString, output);
        QFETCH(QString, error);
        QFETCH(QString, shownOutput);
        Codice &codice = Codice::shared();
        // The previous row leaves "b.js" open in the shared object, so the file is closed first.
        // That makes the first `esegui` below a call with no file, and the second one a call with
        // a file but no page.
        codice.setAperto(std::nullopt);
        codice.esegui();
        QVERIFY(!codice.eseguendo());
        codice.setAperto(QStringLiteral("a.js"));
        codice.esegui(); // no editor page
        QVERIFY(!codice.eseguendo());
        QVERIFY(!codice.pannello());

        // Stands in for the page's answer, and is accepted although no run was started.
        codice.eseguito(output, error);
        QCOMPARE(codice.output(), shownOutput);
        QCOMPARE(codice.errore(), error);
        QVERIFY(codice.pannello());
        // The spy is created after the result is stored, so its count covers only what changing
        // the file does to that result.
        QSignalSpy changed(&codice, &Codice::esitoChanged);
        codice.setAperto(QStringLiteral("b.js"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!codice.pannello());
        codice.setAperto(QStringLiteral("b.js")); // the same file: nothing changes
        QCOMPARE(changed.size(), 1);
    }

    // A result longer than the pane keeps is cut.
    void longResultsAreCut() {
        Codice &codice = Codice::shared();
        // `eseguito` keeps the full length; the cut belongs to the bridge, which handles what a
        // page posts.
        codice.eseguito(QString(Codice::maxEsito + 10, u'x'), {});
        QCOMPARE(codice.output().size(), Codice::maxEsito + 10); // what the application itself passes
        IDEBridge bridge;
        // Base and page share one origin because a message from a page at another origin is
        // ignored. No view is attached, so the address only has to be well formed.
        bridge.setProperty("base", QUrl("http://127.0.0.1:1/ide"));
        bridge.setProperty("page", QUrl("http://127.0.0.1:1/ide"));
        // Ten characters over the limit must be dropped. The letter differs from the one stored
        // above, so a message that was ignored cannot pass for one that was cut.
        bridge.postMessage(QVariantMap{{"output", QString(Codice::maxEsito + 10, u'y')}, {"errore", 3}});
        QCOMPARE(codice.output(), QString(Codice::maxEsito, u'y'));
        QCOMPARE(codice.errore(), QString()); // not a text
    }

    void addresses_data() {
        QTest::addColumn<QString>("lab");
        QTest::addColumn<QString>("libreria");
        QTest::addColumn<QUrl>("editor");
        QTest::newRow("plain") << "http://127.0.0.1:8787"
                               << "http://127.0.0.1:8787/libreria?in-chat&contesto=aulario"
                               << QUrl("http://127.0.0.1:8787/ide");
        QTest::newRow("with a path") << "https://lab.example/v1"
                                     << "https://lab.example/v1/libreria?in-chat&contesto=aulario"
                                     << QUrl("https://lab.example/v1/ide");
        QTest::newRow("empty") << ""
                               << "/libreria?in-chat&contesto=aulario" << QUrl();
        QTest::newRow("no scheme") << "lab.example"
                                   << "lab.example/libreria?in-chat&contesto=aulario" << QUrl();
        QTest::newRow("file") << "file:///tmp"
                              << "file:///tmp/libreria?in-chat&contesto=aulario" << QUrl();
    }
    void addresses() {
        QFETCH(QString, lab);
        QFETCH(QString, libreria);
        QFETCH(QUrl, editor);
        LabWeb::shared().setLab(lab);
        QCOMPARE(LabWeb::shared().libreria(), libreria);
        QCOMPARE(LabWeb::shared().editor(), editor);
        // `indirizzo` must give a value in exactly the rows that have an editor address, which
        // keeps the two rules in step.
        QCOMPARE(LabWeb::indirizzo(libreria).has_value(), !editor.isEmpty());
    }

    // A page is allowed when scheme, host and port all equal the lab's, whatever its path. The
    // about: pages pass only inside a frame, never as the main page.
    void navigations_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("the lab") << QUrl("http://127.0.0.1:8787/libreria/scaffale") << true << true;
        QTest::newRow("the lab, a frame") << QUrl("http://127.0.0.1:8787/x") << false << true;
        QTest::newRow("another port") << QUrl("http://127.0.0.1:8788/") << true << false;
        QTest::newRow("another name") << QUrl("http://localhost:8787/") << true << false;
        QTest::newRow("https") << QUrl("https://127.0.0.1:8787/") << true << false;
        QTest::newRow("blank page") << QUrl("about:blank") << true << false;
        QTest::newRow("blank frame") << QUrl("about:blank") << false << true;
        QTest::newRow("inline frame") << QUrl("about:srcdoc") << false << true;
        QTest::newRow("another site's frame") << QUrl("https://example.com/") << false << false;
        QTest::newRow("data") << QUrl("data:text/html,x") << true << false;
    }
    void navigations() {
        QFETCH(QUrl, url);
        QFETCH(bool, mainFrame);
        QFETCH(bool, allowed);
        QCOMPARE(LabWeb::consentita(url, mainFrame, QUrl("http://127.0.0.1:8787")), allowed);
    }

    // The application hands the lab's address to its pages and the notebook's open file to the code
    // screen; opening another file forgets the last run.
    void theApplicationWiresTheCodeScreen() {
        qputenv("LUMETTO_LAB", "http://127.0.0.1:9");
        LumettoApp::shared();
        QCOMPARE(LabWeb::shared().lab(), Lezione::shared().lab());
        QCOMPARE(LabWeb::shared().editor(), QUrl("http://127.0.0.1:9/ide"));
        Quaderno::shared().setAperto(QStringLiteral("prova.py"));
        QCOMPARE(Codice::shared().aperto(), std::optional<QString>("prova.py"));
        QVERIFY(Codice::shared().eseguibile());
        // Puts a result on show, so that closing the file has something to clear.
        Codice::shared().eseguito("1", {});
        Quaderno::shared().setAperto(std::nullopt);
        QCOMPARE(Codice::shared().aperto(), std::nullopt);
        QVERIFY(!Codice::shared().pannello());
    }

    void pillola_data() {
        QTest::addColumn<bool>("primo");
        QTest::addColumn<bool>("rosso");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        const QColor ink(0x14, 0x18, 0x1F), glass = QColor::fromRgbF(1, 1, 1, 0.72f),
                                            edge = QColor::fromRgbF(1, 1, 1, 0.75f);
        QTest::newRow("plain") << false << false << ink << glass << edge;
        QTest::newRow("rosso") << false << true << QColor(0xC9, 0x2A, 0x2A) << glass << edge;
        QTest::newRow("primo") << true << false << QColor(Qt::white) << QColor(0x3B, 0x32, 0x94)
                               << QColor(Qt::transparent);
        // `primo` wins when both flags are set: the text is white, not red.
        QTest::newRow("primo and rosso")
            << true << true << QColor(Qt::white) << QColor(0x3B, 0x32, 0x94) << QColor(Qt::transparent);
    }
    void pillola() {
        QFETCH(bool, primo);
        QFETCH(bool, rosso);
        QFETCH(QColor, text);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        // These must equal the colours in the data function, because a button that is not `primo`
        // gets back the very colours passed in.
        const QColor ink(0x14, 0x18, 0x1F), glass = QColor::fromRgbF(1, 1, 1, 0.72f),
                                            edge = QColor::fromRgbF(1, 1, 1, 0.75f);
        QCOMPARE(Pillole::testo(primo, rosso, ink), text);
        QCOMPARE(Pillole::fondo(primo, glass), fill);
        // Alpha is compared first because a fully transparent border may carry any red, green and
        // blue. The whole colour matters only when the border can be seen.
        QCOMPARE(Pillole::bordo(primo, edge).alpha(), border.alpha());
        if (border.alpha()) QCOMPARE(Pillole::bordo(primo, edge), border);
        // Sizes: the large variant, and the default.
        QCOMPARE(Pillole::corpo(true), 14.0);
        QCOMPARE(Pillole::corpo(false), 13.0);
        QCOMPARE(Pillole::orizzontale(true), 18.0);
        QCOMPARE(Pillole::verticale(true), 10.0);
        QCOMPARE(Pillole::orizzontale(false), 13.0);
        QCOMPARE(Pillole::verticale(false), 5.0);
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it for the test to link.
QTEST_MAIN(TstStudioCodice)
#include "tst_studio_codice.moc"
