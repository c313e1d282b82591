// The bridge against a page that records every call of lb: the queue before the page is ready, calls
// after it, the pointer monitor, the scheme's answers, moving the mascot into a newer BuddyView, and a
// page that tries to leave.
#include "BuddyTest.h"
#include "FakeServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
QStringList calls() { return runScript(QStringLiteral("window.calls")).toStringList(); }

// Sends a last call and waits for it, so every call made before it has arrived too; returns the calls
// before it and starts the record afresh.
QStringList callsSoFar() {
    Buddy::shared().stato(QStringLiteral("fine"));
    QStringList got;
    const bool arrived = QTest::qWaitFor([&] {
        got = calls();
        return !got.isEmpty() && got.last() == QLatin1String("stato[\"fine\"]");
    });
    if (!arrived) return {QStringLiteral("(the last call never arrived)")};
    runScript(QStringLiteral("window.calls = []"));
    got.removeLast();
    return got;
}

// A pointer move over the window as the window system delivers it, with the given buttons held down.
// (QTest's helpers take the point 0,0 for "the centre" and refuse points on the far edges.)
void moveOver(QWindow *window, QPointF at, Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
}

QQuickItem *buddyIn(QQuickWindow *window) { return window->findChild<QQuickItem *>("buddy"); }
} // namespace

class TstBuddyBridge : public QObject {
    Q_OBJECT
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

private slots:
    void initTestCase() { Buddy::shared().setPageFolder(QStringLiteral(":/recorder")); }
    void init() { failOnUnexpectedWarnings(); }

    // Runs first: the bridge starts with no web view and no page.
    void callsBeforeReadyArriveOnceReadyOldestFirst() {
        Buddy &buddy = Buddy::shared();
        QVERIFY(!buddy.pronto());
        buddy.stato("pensa");
        buddy.mood("sleepy", 5000);
        buddy.sfondo(true, true);
        buddy.feel(QJsonObject{{"gioia", 0.5}});
        buddy.arrivato(QStringLiteral("sa\"l\\to"), "question");
        buddy.arrivato(std::nullopt, "bubble");
        QCOMPARE(buddy.coda().size(), 6);

        window = showBuddyWindow(engine, 320, 240);
        QVERIFY(window);
        // Pointer moves while the page loads are dropped, not queued.
        moveOver(window.get(), QPointF(10, 10));
        moveOver(window.get(), QPointF(200, 100));
        QVERIFY(!buddy.pronto());

        QTRY_VERIFY_WITH_TIMEOUT(buddy.pronto(), 15000);
        QVERIFY(buddy.coda().isEmpty());
        QCOMPARE(callsSoFar(), (QStringList{
                                   "stato[\"pensa\"]",
                                   "mood[\"sleepy\",5000]",
                                   "sfondo[\"deep-notte\"]",
                                   "feel[{\"gioia\":0.5}]",
                                   "arrivato[\"sa\\\"l\\\\to\",\"question\"]",
                                   "arrivato[null,\"bubble\"]",
                               }));
    }

    void callsAfterReadyRunAtOnce() {
        runScript("window.calls = []");
        Buddy::shared().mood(Buddy::deluso, 1400);
        QVERIFY(Buddy::shared().coda().isEmpty());
        QCOMPARE(callsSoFar(), QStringList{"mood[\"deluso\",1400]"});
    }

    void pointer_data() {
        QTest::addColumn<Qt::MouseButtons>("held");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("top-left corner") << Qt::MouseButtons() << QPointF(0, 0) << QStringList{"guarda[0,0]"};
        QTest::newRow("bottom-right corner")
            << Qt::MouseButtons() << QPointF(320, 240) << QStringList{"guarda[1,1]"};
        QTest::newRow("inside") << Qt::MouseButtons() << QPointF(80, 180) << QStringList{"guarda[0.25,0.75]"};
        QTest::newRow("outside the content")
            << Qt::MouseButtons() << QPointF(-32, 300) << QStringList{"guarda[-0.1,1.25]"};
        QTest::newRow("left-button drag")
            << Qt::MouseButtons(Qt::LeftButton) << QPointF(160, 60) << QStringList{"guarda[0.5,0.25]"};
        QTest::newRow("left and right drag")
            << (Qt::LeftButton | Qt::RightButton) << QPointF(160, 60) << QStringList{"guarda[0.5,0.25]"};
        QTest::newRow("right-button drag")
            << Qt::MouseButtons(Qt::RightButton) << QPointF(160, 60) << QStringList{};
    }
    void pointer() {
        QFETCH(Qt::MouseButtons, held);
        QFETCH(QPointF, at);
        QFETCH(QStringList, expected);
        runScript("window.calls = []");
        moveOver(window.get(), at, held);
        QCOMPARE(callsSoFar(), expected);
    }

    // What the page itself receives for each address, through its own XMLHttpRequest.
    void schemeAnswers_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // status, content type and the body's first line, or the error
        const QString js = "200|text/javascript; charset=utf-8|";
        const QString html = "200|text/html; charset=utf-8|";
        const QString recorder = js +
                                 "// Records every call of lb, in order, as its name followed by the JSON of "
                                 "its arguments. lb appears a";
        QTest::newRow("script") << "lumetto://app/recorder.js" << recorder;
        QTest::newRow("folders before the name") << "lumetto://app/a/b/c/recorder.js" << recorder;
        QTest::newRow("page") << "lumetto://app/x/buddy.html" << html + "<!doctype html>";
        QTest::newRow("style sheet") << "lumetto://app/style.css" << html + "body { color: red }";
        QTest::newRow("upper-case JS") << "lumetto://app/UPPER.JS" << html + "// upper case JS";
        QTest::newRow("missing file") << "lumetto://app/missing.js"
                                      << "NetworkError";
        QTest::newRow("no name") << "lumetto://app/a/"
                                 << "NetworkError";
        QTest::newRow("encoded way out") << "lumetto://app/..%2F..%2Fetc%2Fpasswd"
                                         << "NetworkError";
    }
    void schemeAnswers() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        const QString fetch =
            QStringLiteral("(function () { try { var x = new XMLHttpRequest(); x.open('GET', '%1', false);"
                           " x.send(); return x.status + '|' + x.getResponseHeader('Content-Type') + '|' +"
                           " x.responseText.split('\\n')[0]; } catch (e) { return e.name; } })()")
                .arg(url);
        QCOMPARE(runScript(fetch).toString(), expected);
    }

    // Runs last: a newer BuddyView, here in another window, takes the one web view; the first is left empty.
    void newerBuddyViewTakesTheMascot() {
        QQuickItem *web = Buddy::shared().web();
        QQuickItem *first = buddyIn(window.get());
        std::unique_ptr<QQuickWindow> second = showBuddyWindow(engine, 200, 160);
        QVERIFY(second);
        QQuickItem *newer = buddyIn(second.get());
        QCOMPARE(web->parentItem(), newer);
        QCOMPARE(web->window(), second.get());
        QVERIFY(first->childItems().isEmpty());
        QTRY_COMPARE(web->size(), QSizeF(200, 160));

        // The page keeps running in its new place and is drawn there, not in the old window.
        runScript("window.calls = []");
        QCOMPARE(callsSoFar(), QStringList{});
        const QColor page(0x1f, 0xa3, 0x7a);
        QTRY_COMPARE(second->grabWindow().pixelColor(100, 80), page);
        QVERIFY(window->grabWindow().pixelColor(160, 120) != page);

        // The web view lives for the process: closing the window that shows it leaves it unshown, not gone.
        second.reset();
        QCOMPARE(Buddy::shared().web(), web);
        QCOMPARE(web->parentItem(), nullptr);
        QCOMPARE(callsSoFar(), QStringList{});
    }

    // A view's owner binds the activity and the backdrop: the page gets them when the view is made
    // and on every change, once each.
    void viewForwardsActivityAndBackdrop() {
        callsSoFar();
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Lumetto\n"
            "Window { id: owner; width: 200; height: 160; visible: true; property string word: \"pensa\"\n"
            "  property bool dark: true\n"
            "  BuddyView { anchors.fill: parent; stato: owner.word; notte: owner.dark } }\n",
            QUrl());
        std::unique_ptr<QObject> owner(component.create());
        QVERIFY2(owner, qPrintable(component.errorString()));
        owner->setProperty("word", "scrive");
        owner->setProperty("word", "scrive");
        owner->setProperty("dark", false);
        QCOMPARE(callsSoFar(), (QStringList{"sfondo[\"sky-notte\"]", "stato[\"pensa\"]", "stato[\"scrive\"]",
                                            "sfondo[\"sky\"]"}));
    }

    // The calls carry the conversation, so the main frame never leaves our own pages, and the page stays
    // and keeps taking calls. A link opens in the browser only when the user clicks it: neither a script's
    // move of the page (which the engine reports as a link) nor a link the script clicks opens anything.
    void mainFrameStaysOnOurPages_data() {
        QTest::addColumn<QString>("leave"); // a script; %1 is another origin's address
        QTest::addColumn<bool>("browser");
        QTest::newRow("script") << "location.href = '%1/away'" << false;
        QTest::newRow("link") << "var a = document.createElement('a'); a.href = '%1/away';"
                                 "document.body.appendChild(a); a.click()"
                              << false;
        QTest::newRow("form")
            << "var f = document.createElement('form'); f.method = 'post'; f.action = '%1/away';"
               "document.body.appendChild(f); f.submit()"
            << false;
    }
    void mainFrameStaysOnOurPages() {
        QFETCH(QString, leave);
        QFETCH(bool, browser);
        FakeServer other;
        const QUrl away(other.base() + "/away");
        BrowserLog opened;
        NavigationLog navigations(Buddy::shared().web());
        runScript(leave.arg(other.base()));
        QTRY_VERIFY_WITH_TIMEOUT(navigations.to(other.port()), 15000);
        QCOMPARE(navigations.to(other.port())->url, away);
        QVERIFY(!navigations.to(other.port())->accepted);
        QCOMPARE(opened.opened, browser ? QList<QUrl>{away} : QList<QUrl>{});

        QCOMPARE(callsSoFar(), QStringList{});
        QCOMPARE(runScript("location.href").toString(), QString::fromLatin1(Buddy::pageUrl));
        QVERIFY(other.requests().isEmpty());
    }
};

LUMETTO_WEB_TEST_MAIN(TstBuddyBridge)
#include "tst_buddy_bridge.moc"
