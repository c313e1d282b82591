// The human check keeps to its own origin, in a real web engine against loopback servers: a widget script
// that sends the view to another origin, refreshes to it or frames it gets no token through, while frames
// of the widget's host still load; only a page of the check's origin gets the token handler, and the
// bridge takes a token only while one is on show.
#include "FakeServer.h"
#include "Turnstile/Turnstile.h"
#include "WebTest.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <memory>

using NavigationType = QWebEngineNavigationRequest::NavigationType;
Q_DECLARE_METATYPE(NavigationType)

namespace {

// A stand-in for the widget's script: `prelude` runs first, then the page's go() renders a widget whose
// success, pass(), calls back with the token "good".
QByteArray widget(const QString &prelude) {
    return (prelude + QStringLiteral("\nwindow.turnstile = {render: function (target, opts) {"
                                     " window.pass = function () { opts.callback('good'); }; }};\ngo();\n"))
        .toUtf8();
}

// A page of another origin that tries every way to hand over a token of its own.
QByteArray thief() {
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channel.open(QIODevice::ReadOnly);
    return "<!doctype html><script>" + channel.readAll() +
           "</script><script>\n"
           "function post(handlers) { try { handlers.token.postMessage('stolen'); } catch (e) {} }\n"
           "post(window.webkit && window.webkit.messageHandlers);\n"
           "try { post(parent.webkit.messageHandlers); } catch (e) {}\n"
           "if (typeof qt !== 'undefined' && qt.webChannelTransport)\n"
           "  new QWebChannel(qt.webChannelTransport, function (ch) {\n"
           "    for (var name in ch.objects) try { ch.objects[name].postMessage('stolen'); } catch (e) {} "
           "});\n"
           "</script>";
}

FakeServer::Reply script(const QByteArray &body) { return {200, body, "text/javascript"}; }
FakeServer::Reply html(const QByteArray &body) { return {200, body, "text/html"}; }

// The check's widget in a window, as the sheet shows it.
struct CheckWindow {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *widget = nullptr;
    QQuickItem *view = nullptr;
    std::unique_ptr<QSignalSpy> done;

    bool load(const QString &base) {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Lumetto\n"
                                         "Window { width: 360; height: 120; visible: true\n"
                                         "  TurnstileWeb { objectName: \"widget\"; anchors.fill: parent;"
                                         " base: \"%1\" } }")
                              .arg(base)
                              .toUtf8(),
                          QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window) qWarning() << component.errorString();
        widget = window ? window->findChild<QQuickItem *>(QStringLiteral("widget")) : nullptr;
        view = widget ? widget->findChild<QQuickItem *>(QStringLiteral("view")) : nullptr;
        if (!view) return false;
        done = std::make_unique<QSignalSpy>(widget, SIGNAL(done(QVariant)));
        return true;
    }
    QStringList tokens() const {
        QStringList out;
        for (const QList<QVariant> &call : *done)
            out << call.first().toString();
        return out;
    }
};

} // namespace

class TstTurnstileOrigin : public QObject {
    Q_OBJECT

private slots:
    void init() { failOnUnexpectedWarnings(); }

    void anotherOriginGetsNoTokenThrough_data() {
        QTest::addColumn<QString>("attack"); // a script; %1 is the other origin's address
        QTest::addColumn<bool>("mainFrame");
        QTest::newRow("navigates") << "location.href = '%1/thief';" << true;
        QTest::newRow("meta refresh") << "var m = document.createElement('meta'); m.httpEquiv = 'refresh';"
                                         "m.content = '0;url=%1/thief'; document.head.appendChild(m);"
                                      << true;
        QTest::newRow("form") << "var f = document.createElement('form'); f.method = 'post';"
                                 "f.action = '%1/thief'; document.body.appendChild(f); f.submit();"
                              << true;
        QTest::newRow("frames") << "var f = document.createElement('iframe'); f.src = '%1/thief';"
                                   "document.body.appendChild(f);"
                                << false;
    }
    void anotherOriginGetsNoTokenThrough() {
        QFETCH(QString, attack);
        QFETCH(bool, mainFrame);
        FakeServer check, other;
        check.setDefault("GET", "/turnstile/v0/api.js", script(widget(attack.arg(other.base()))));
        other.setDefault("GET", "/thief", html(thief()));
        other.setDefault("POST", "/thief", html(thief()));
        qputenv("LUMETTO_TURNSTILE_HOST", check.base().toUtf8());
        BrowserLog browser;

        CheckWindow sheet;
        QVERIFY(sheet.load(check.base()));
        NavigationLog navigations(sheet.view);
        QTRY_VERIFY_WITH_TIMEOUT(navigations.to(other.port()), 15000);
        QCOMPARE(navigations.to(other.port())->mainFrame, mainFrame);
        QVERIFY(!navigations.to(other.port())->accepted);

        // The check page is still there, and its own widget's token passes.
        QCOMPARE(runScript(sheet.view, "location.origin").toString(), check.base());
        runScript(sheet.view, "pass()");
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.done->isEmpty(), 15000);
        QCOMPARE(sheet.tokens(), QStringList{"good"});
        QVERIFY(other.requests().isEmpty());
        QVERIFY(browser.opened.isEmpty());
    }

    // The real widget renders into a frame of its own host, which answers through the page.
    void framesOfTheWidgetHostLoad() {
        FakeServer check, host;
        host.setDefault(
            "GET", "/turnstile/v0/api.js",
            script(QStringLiteral("window.turnstile = {render: function (target, opts) {\n"
                                  "  window.addEventListener('message', function (e) {\n"
                                  "    if (e.origin === '%1' && e.data === 'solved') opts.callback('framed');"
                                  "  });\n"
                                  "  var f = document.createElement('iframe'); f.src = '%1/challenge';\n"
                                  "  document.querySelector(target).appendChild(f); }};\ngo();\n")
                       .arg(host.base())
                       .toUtf8()));
        host.setDefault("GET", "/challenge", html("<script>parent.postMessage('solved', '*')</script>"));
        qputenv("LUMETTO_TURNSTILE_HOST", host.base().toUtf8());

        CheckWindow sheet;
        QVERIFY(sheet.load(check.base()));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.done->isEmpty(), 15000);
        QCOMPARE(sheet.tokens(), QStringList{"framed"});
        QCOMPARE(host.count("/challenge"), 1);
    }

    // The page's script gets nothing out to the browser by navigating or by clicking a link for itself,
    // however often; the check stays.
    void scriptOpensNoBrowser() {
        FakeServer check, other;
        check.setDefault("GET", "/turnstile/v0/api.js", script(widget(QString())));
        qputenv("LUMETTO_TURNSTILE_HOST", check.base().toUtf8());
        BrowserLog browser;
        CheckWindow sheet;
        QVERIFY(sheet.load(check.base()));
        QTRY_VERIFY_WITH_TIMEOUT(runScript(sheet.view, "typeof window.pass").toString() == "function", 15000);
        NavigationLog navigations(sheet.view);
        const QUrl privacy(other.base() + "/privacy");
        runScript(sheet.view,
                  QStringLiteral("var a = document.createElement('a'); a.id = 'out'; a.href = '%1';"
                                 "a.style = 'position:fixed; inset:0; display:block; z-index:9';"
                                 "document.body.appendChild(a); true")
                      .arg(privacy.toString()));
        // The script clicks the link, then moves the page to an address that tells when it is done.
        runScript(sheet.view, QStringLiteral("for (var i = 0; i < 50; ++i) document.getElementById('out')"
                                             ".click(); location.href = '%1/done'")
                                  .arg(other.base()));
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(navigations.requests.begin(), navigations.requests.end(),
                        [](const NavigationLog::Request &r) { return r.url.path() == "/done"; }),
            15000);
        QCOMPARE(browser.opened, QList<QUrl>{});

        QCOMPARE(runScript(sheet.view, "location.origin").toString(), check.base());
        QVERIFY(other.requests().isEmpty());
    }

    // A real click on a link hands it to the user's browser, at most once per click (clicks faster than
    // the page's navigation open it once); clicks of the page's own script, also right after a real
    // one, open nothing.
    void aRealClickOpensTheBrowserOnce() {
        FakeServer check, other;
        check.setDefault("GET", "/turnstile/v0/api.js", script(widget(QString())));
        qputenv("LUMETTO_TURNSTILE_HOST", check.base().toUtf8());
        BrowserLog browser;
        CheckWindow sheet;
        QVERIFY(sheet.load(check.base()));
        QVERIFY(QTest::qWaitForWindowExposed(sheet.window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(runScript(sheet.view, "typeof window.pass").toString() == "function", 15000);
        const QUrl privacy(other.base() + "/privacy");
        // A link over the whole page, which counts the clicks of the user (the trusted ones) that reach it.
        runScript(sheet.view,
                  QStringLiteral(
                      "window.userClicks = 0; var a = document.createElement('a'); a.id = 'out';"
                      "a.href = '%1'; a.style = 'position:fixed; inset:0; display:block; z-index:9';"
                      "a.addEventListener('click', function (e) { if (e.isTrusted) ++window.userClicks; });"
                      "document.body.appendChild(a); true")
                      .arg(privacy.toString()));
        NavigationLog navigations(sheet.view);
        // The engine takes input only once it has drawn the page: the user clicks until a click gets there.
        const auto userClicks = [&] { return runScript(sheet.view, "window.userClicks").toInt(); };
        QTRY_VERIFY_WITH_TIMEOUT((QTest::mouseClick(sheet.window.get(), Qt::LeftButton), userClicks() > 0),
                                 15000);
        // Every click that got there has led to its navigation, so the browser has had all it will get.
        const int clicked = userClicks();
        const auto toPrivacy = [&] {
            return std::count_if(navigations.requests.begin(), navigations.requests.end(),
                                 [&](const NavigationLog::Request &r) { return r.url == privacy; });
        };
        QTRY_COMPARE_WITH_TIMEOUT(toPrivacy(), clicked, 15000);
        const qsizetype opened = browser.opened.size();
        QVERIFY2(opened >= 1 && opened <= clicked, qPrintable(QString::number(opened)));
        // The script clicks on its own, then moves the page to an address that tells when it is done.
        runScript(sheet.view, QStringLiteral("for (var i = 0; i < 20; ++i) document.getElementById('out')"
                                             ".click(); location.href = '%1/done'")
                                  .arg(other.base()));
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(navigations.requests.begin(), navigations.requests.end(),
                        [](const NavigationLog::Request &r) { return r.url.path() == "/done"; }),
            15000);
        // A real click still on its way when the clicks were counted (the machine busy) lands meanwhile and
        // may open the browser once more; the script's clicks open nothing.
        const qsizetype openedNow = browser.opened.size(); // before the count: each opening follows its click
        const int late = userClicks() - clicked;
        QVERIFY2(
            openedNow >= opened && openedNow <= opened + late,
            qPrintable(
                QStringLiteral("%1 opened, %2 before, %3 late clicks").arg(openedNow).arg(opened).arg(late)));
        QCOMPARE(browser.opened.first(openedNow), QList<QUrl>(openedNow, privacy));
        QCOMPARE(runScript(sheet.view, "location.origin").toString(), check.base());
    }

    // The token handler is there only for a page of the check's origin.
    void tokenHandlerOnlyAtTheChecksOrigin() {
        FakeServer check, other;
        check.setDefault("GET", "/page", html("<p>check"));
        other.setDefault("GET", "/page", html("<p>other"));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            QStringLiteral("import QtQuick\nimport QtWebEngine\nimport Lumetto\n"
                           "WebEngineView { width: 100; height: 100\n"
                           "  Component.onCompleted: userScripts.insert(Turnstile.tokenHandler(\"%1/\")) }")
                .arg(check.base())
                .toUtf8(),
            QUrl());
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        view->setParentItem(window.contentItem());
        window.show();
        const QString handler = "typeof (window.webkit && window.webkit.messageHandlers.token)";
        for (const auto &[server, expected] : {std::pair{&check, "object"}, std::pair{&other, "undefined"}}) {
            view->setProperty("url", QUrl(server->base() + "/page"));
            QTRY_VERIFY_WITH_TIMEOUT(runScript(view.get(), "location.origin").toString() == server->base() &&
                                         runScript(view.get(), "document.readyState").toString() ==
                                             "complete",
                                     15000);
            QCOMPARE(runScript(view.get(), handler).toString(), QString::fromLatin1(expected));
        }
    }

    void bridgeTakesATokenOnlyWhileTheCheckIsShown() {
        TurnstileBridge bridge;
        QSignalSpy done(&bridge, &TurnstileBridge::done);
        bridge.setProperty("base", QUrl("http://127.0.0.1:8787"));
        bridge.setProperty("page", QUrl("http://127.0.0.1:8788/thief"));
        bridge.postMessage("stolen");
        bridge.setProperty("page", QUrl());
        bridge.postMessage("stolen");
        QVERIFY(done.isEmpty());
        QVERIFY(!bridge.sent()); // not used up
        bridge.setProperty("page", QUrl("http://127.0.0.1:8787/"));
        bridge.postMessage("good");
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toString(), "good");
    }

    void navigationRule_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<NavigationType>("type");
        QTest::addColumn<bool>("allowed");
        const auto typed = QWebEngineNavigationRequest::TypedNavigation;
        const auto link = QWebEngineNavigationRequest::LinkClickedNavigation;
        const auto other = QWebEngineNavigationRequest::OtherNavigation;
        QTest::newRow("our page, as text") << QUrl("data:text/html,x") << true << typed << true;
        QTest::newRow("a script's data page") << QUrl("data:text/html,x") << true << link << false;
        QTest::newRow("same origin") << QUrl("http://127.0.0.1:8787/more") << true << link << true;
        QTest::newRow("another port") << QUrl("http://127.0.0.1:8788/") << true << link << false;
        QTest::newRow("another scheme") << QUrl("https://127.0.0.1:8787/") << true << link << false;
        QTest::newRow("widget host, main frame")
            << QUrl("https://widgets.example/x") << true << link << false;
        QTest::newRow("widget host, frame") << QUrl("https://widgets.example/x") << false << other << true;
        QTest::newRow("another origin, frame") << QUrl("https://else.example/x") << false << other << false;
        QTest::newRow("blank frame") << QUrl("about:blank") << false << other << true;
        QTest::newRow("data frame") << QUrl("data:text/html,x") << false << other << false;
    }
    void navigationRule() {
        QFETCH(QUrl, url);
        QFETCH(bool, mainFrame);
        QFETCH(NavigationType, type);
        QFETCH(bool, allowed);
        QCOMPARE(Turnstile::consentita(url, mainFrame, type, QUrl("http://127.0.0.1:8787"),
                                       QUrl("https://widgets.example")),
                 allowed);
    }
};

LUMETTO_WEB_TEST_MAIN(TstTurnstileOrigin)
#include "tst_turnstile_origin.moc"
