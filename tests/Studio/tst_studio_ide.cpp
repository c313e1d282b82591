// The code screen against the real stand-in's editor page in a real web engine: the open file reaches
// the page once it is ready, once per name and with its language; the page's edits leave as `scritto`;
// runs happen in the page and their output comes back; the run state never sticks; the page keeps to the
// lab's origin and gets none of the application's cookies.
#include "Platform/Http.h"
#include "StandinFixture.h"
#include "Studio/Codice.h"
#include "Studio/LabWeb.h"
#include "WebTest.h"

#include <QNetworkCookieJar>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace {

// The code screen in a window, as the workspace shows it.
struct CodeScreen {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *view = nullptr;
    QObject *bridge = nullptr;

    bool load() {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Lumetto\n"
                          "Window { width: 640; height: 420; visible: true\n"
                          "  CodiceView { anchors.fill: parent } }",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window) qWarning() << component.errorString();
        view = window ? window->findChild<QQuickItem *>(QStringLiteral("view")) : nullptr;
        bridge = window ? window->findChild<QObject *>(QStringLiteral("bridge")) : nullptr;
        return view && bridge;
    }
    bool pronto() const { return bridge->property("pronto").toBool(); }
    QString shown() const {
        return runScript(view, "(document.getElementById('testo') || {}).value").toString();
    }
    QString language() const {
        return runScript(view, "(document.getElementById('lingua') || {}).textContent").toString();
    }
    // Counts the page's apri calls from now on.
    void countOpens() const {
        runScript(view, "window.aperti = []; var apriVero = window.apri;"
                        "window.apri = function (t, l) { aperti.push(l); apriVero(t, l); };");
    }
    QStringList opens() const { return runScript(view, "window.aperti").toStringList(); }
    // A message as the page posts it.
    void post(const QString &json) const {
        runScript(view, "window.webkit.messageHandlers.lumetto.postMessage(" + json + ")");
    }
};

} // namespace

class TstStudioIde : public QObject {
    Q_OBJECT
    Standin standin;
    QHash<QString, QString> files;

    void open(const QString &name, const QString &text) {
        files[name] = text;
        Codice::shared().setAperto(name);
    }

private slots:
    void initTestCase() {
        QVERIFY(standin.start());
        LabWeb::shared().setLab(standin.base());
        Codice::shared().setTesto(
            [this] { return files.value(Codice::shared().aperto().value_or(QString())); });
    }
    void init() {
        failOnUnexpectedWarnings();
        Codice::shared().setAperto(std::nullopt);
    }

    // "pronto" brings the open file with its language, once; another file goes too, and so does the first
    // again; a file whose extension is in capitals goes with no language.
    void filesReachThePageOncePerName() {
        open("calc.py", "print(6 * 7)\n");
        CodeScreen screen;
        QVERIFY(screen.load());
        QTRY_VERIFY_WITH_TIMEOUT(screen.pronto(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(screen.shown(), QString("print(6 * 7)\n"), 30000);
        QCOMPARE(screen.language(), QString("python"));

        screen.countOpens();
        screen.bridge->setProperty("nome", "calc.py"); // the view updated again with the same file
        screen.post("{pronto: true}");                 // and the page said so again
        open("app.js", "console.log('x')");
        QTRY_COMPARE_WITH_TIMEOUT(screen.opens(), QStringList{"javascript"}, 30000);
        QCOMPARE(screen.shown(), QString("console.log('x')"));
        open("calc.py", "print(6 * 7)\n");
        open("CALC.PY", "print(1)");
        QTRY_COMPARE_WITH_TIMEOUT(screen.opens(), (QStringList{"javascript", "python", ""}), 30000);
        QCOMPARE(screen.shown(), QString("print(1)"));
    }

    // A page loaded again has been sent nothing: the file goes again once it says "pronto".
    void aReloadedPageGetsTheFileAgain() {
        open("app.js", "let a = 1");
        CodeScreen screen;
        QVERIFY(screen.load());
        QTRY_VERIFY_WITH_TIMEOUT(screen.pronto(), 15000);
        QSignalSpy pronto(screen.bridge, SIGNAL(prontoChanged()));
        runScript(screen.view, "location.reload()");
        QTRY_VERIFY_WITH_TIMEOUT(pronto.size() == 2 && screen.pronto(), 15000); // false, then true again
        // The new page was sent the file again.
        QTRY_COMPARE_WITH_TIMEOUT(screen.shown(), QString("let a = 1"), 30000);
    }

    // An edit in the page leaves as the whole text; a message with both a text and a run stores the text
    // first and then starts the run.
    void editsLeaveThroughScritto() {
        open("app.js", "1");
        CodeScreen screen;
        QVERIFY(screen.load());
        QTRY_COMPARE_WITH_TIMEOUT(screen.shown(), QString("1"), 30000);
        QSignalSpy scritto(&Codice::shared(), &Codice::scritto);
        runScript(screen.view, "var t = document.getElementById('testo'); t.value = 'console.log(2)';"
                               "t.dispatchEvent(new Event('input'));");
        QTRY_COMPARE_WITH_TIMEOUT(scritto.size(), 1, 15000);
        QCOMPARE(scritto.first().first().toString(), QString("console.log(2)"));

        QSignalSpy eseguendo(&Codice::shared(), &Codice::eseguendoChanged);
        bool runningAtTheText = true;
        QObject listening;
        connect(&Codice::shared(), &Codice::scritto, &listening,
                [&] { runningAtTheText = Codice::shared().eseguendo(); });
        screen.post("{testo: 'console.log(3)', esegui: 1}");
        QTRY_COMPARE_WITH_TIMEOUT(scritto.size(), 2, 15000);
        QVERIFY(!runningAtTheText);
        QTRY_VERIFY_WITH_TIMEOUT(eseguendo.size() >= 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!Codice::shared().eseguendo(), 15000);
        QCOMPARE(Codice::shared().output(), QString("2")); // the page ran what it shows
    }

    // Runs happen in the page: JavaScript prints, an empty run says so, an error comes alone, Python is
    // not available in the stand-in's page.
    void runsShowThePagesOutput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::newRow("prints") << "a.js"
                                << "console.log('ciao', 1 + 1)"
                                << "ciao 2"
                                << "";
        QTest::newRow("silent") << "a.js"
                                << ""
                                << "(nessun output)"
                                << "";
        QTest::newRow("fails") << "a.js"
                               << "console.log('prima'); nope()"
                               << "prima"
                               << "ReferenceError: nope is not defined";
        QTest::newRow("python") << "a.py"
                                << "print(1)"
                                << ""
                                << "Python is not available here: this page runs JavaScript only";
    }
    void runsShowThePagesOutput() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, output);
        QFETCH(QString, error);
        open(name, text);
        CodeScreen screen;
        QVERIFY(screen.load());
        QTRY_VERIFY_WITH_TIMEOUT(screen.pronto(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(screen.shown(), text, 30000);
        Codice &codice = Codice::shared();
        QVERIFY(codice.eseguibile());
        codice.esegui();
        QVERIFY(codice.eseguendo());
        QCOMPARE(codice.output(), QString("eseguo…"));
        QTRY_VERIFY_WITH_TIMEOUT(!codice.eseguendo(), 15000);
        QCOMPARE(codice.output(), output);
        QCOMPARE(codice.errore(), error);
        QCOMPARE(codice.pannello(), true);
        QCOMPARE(screen.window->findChild<QQuickItem *>("pannello")->isVisible(), true);
    }

    // Leaving the screen, reloading the page or a new "pronto" in the middle of a run leaves Run enabled.
    void theRunStateNeverSticks_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("leave") << "leave";
        QTest::newRow("reload") << "reload";
        QTest::newRow("pronto") << "pronto";
    }
    void theRunStateNeverSticks() {
        QFETCH(QString, how);
        open("loop.js", "while (true) {}");
        auto screen = std::make_unique<CodeScreen>();
        QVERIFY(screen->load());
        QTRY_VERIFY_WITH_TIMEOUT(screen->pronto(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(screen->shown(), QString("while (true) {}"), 30000);
        Codice &codice = Codice::shared();
        codice.esegui();
        QVERIFY(codice.eseguendo());
        if (how == "leave")
            screen.reset();
        else if (how == "reload")
            runScript(screen->view, "location.reload()");
        else
            screen->post("{pronto: true}");
        QTRY_VERIFY_WITH_TIMEOUT(!codice.eseguendo(), 15000);
        QCOMPARE(codice.output(), QString());
        QCOMPARE(codice.errore(), QString()); // not the page's time limit
        QVERIFY(codice.eseguibile() && !codice.eseguendo());
        if (screen) {
            QTRY_VERIFY_WITH_TIMEOUT(screen->pronto(), 15000);
            QTRY_COMPARE_WITH_TIMEOUT(screen->shown(), QString("while (true) {}"), 30000);
            codice.esegui(); // and a new run starts, which the page's time limit ends
            QVERIFY(codice.eseguendo());
            QTRY_VERIFY_WITH_TIMEOUT(!codice.eseguendo(), 15000);
            QVERIFY2(codice.errore().startsWith("stopped"), qPrintable(codice.errore()));
        } else {
            codice.esegui(); // with no page there is nothing to run in
            QVERIFY(!codice.eseguendo());
        }
    }

    // The page stays at the lab's origin: it cannot leave for another one (nor send the user's browser
    // there by clicking a link itself), and a message while the view shows another origin changes
    // nothing.
    void thePageKeepsToTheLabsOrigin() {
        open("app.js", "1");
        BrowserLog browser;
        CodeScreen screen;
        QVERIFY(screen.load());
        QTRY_VERIFY_WITH_TIMEOUT(screen.pronto(), 15000);
        NavigationLog navigations(screen.view);
        // The same server under another name is another origin.
        const QString other = QStringLiteral("http://localhost:%1").arg(standin.port());
        runScript(screen.view, QStringLiteral("location.href = '%1/ide'").arg(other));
        QTRY_VERIFY_WITH_TIMEOUT(!navigations.requests.isEmpty(), 15000);
        QVERIFY(!navigations.requests.first().accepted);
        runScript(screen.view, QStringLiteral("var a = document.createElement('a'); a.href = '%1/libreria';"
                                              "document.body.appendChild(a); a.click();")
                                   .arg(other));
        const auto toLibrary = [&]() -> std::optional<NavigationLog::Request> {
            for (const NavigationLog::Request &r : navigations.requests)
                if (r.url == QUrl(other + "/libreria")) return r;
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(toLibrary(), 15000);
        QVERIFY(!toLibrary()->accepted);
        QCOMPARE(browser.opened, QList<QUrl>{});
        QCOMPARE(runScript(screen.view, "location.origin").toString(), standin.base());

        // Were it to show another origin, what it posts would count for nothing.
        screen.bridge->setProperty("page", QUrl(other + "/ide"));
        QSignalSpy scritto(&Codice::shared(), &Codice::scritto);
        QObject *canale = screen.bridge->property("canale").value<QObject *>();
        const QVariantMap message{{"testo", "x"}, {"esegui", true}};
        QMetaObject::invokeMethod(canale, "postMessage", Q_ARG(QVariant, message));
        QVERIFY(scritto.isEmpty());
        QVERIFY(!Codice::shared().eseguendo());
    }

    // The editor page gets none of the application's cookies, and says who it is talking to.
    void theEditorGetsNoCookies() {
        QVERIFY(Http::manager().cookieJar()->setCookiesFromUrl({QNetworkCookie("segreto", "1")},
                                                               QUrl(standin.base() + "/")));
        open("app.js", "1");
        CodeScreen screen;
        QVERIFY(screen.load());
        QTRY_VERIFY_WITH_TIMEOUT(screen.pronto(), 15000);
        runScript(screen.view, "fetch('/libreria').then(r => r.text()).then(t => { window.pagina = t; })");
        QTRY_VERIFY_WITH_TIMEOUT(runScript(screen.view, "typeof window.pagina").toString() == "string",
                                 15000);
        const QString library = runScript(screen.view, "window.pagina").toString();
        QVERIFY2(library.contains("<code id=\"cookie\"></code>"), qPrintable(library));
        QVERIFY(runScript(screen.view, "navigator.userAgent").toString().endsWith(" LumettoApp"));
    }
};

LUMETTO_WEB_TEST_MAIN(TstStudioIde)
#include "tst_studio_ide.moc"
