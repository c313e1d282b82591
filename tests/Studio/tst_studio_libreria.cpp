// The library page against the real stand-in in a real web engine: the cookies the application's own
// requests hold reach the page's request; the one web view keeps its page when the screen is shown again;
// the sidebar's library row loads it again with the cookies copied again. And the stand-in's page shows
// what it received as text.
#include "App/Lato.h"
#include "Platform/Http.h"
#include "StandinFixture.h"
#include "Studio/LabWeb.h"
#include "WebTest.h"

#include <QCoro/QCoroTask>
#include <QNetworkCookieJar>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpSocket>

#include <memory>

namespace {

// The library screen in a window.
struct LibraryScreen {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    bool load() {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Lumetto\n"
                          "Window { width: 640; height: 420; visible: true\n"
                          "  LabWebView { anchors.fill: parent; url: LabWeb.libreria } }",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window) qWarning() << component.errorString();
        return window && LabWeb::shared().madeWeb() && LabWeb::shared().madeWeb()->window() == window.get();
    }
};

QQuickItem *web() { return LabWeb::shared().madeWeb(); }
QString path() { return runScript(web(), "location.pathname + location.search").toString(); }
// Scripts run only between loads: one sent while a document goes away never answers, and its wait
// would use up the time of the check that sent it.
bool loaded() {
    return !web()->property("loading").toBool() &&
           runScript(web(), "document.readyState").toString() == "complete";
}
QString cookiesShown() {
    return runScript(web(), "document.getElementById('cookie').textContent").toString();
}

// The value of the jar's cookie `name` for the stand-in.
QString jarCookie(const QUrl &url, const QByteArray &name) {
    for (const QNetworkCookie &cookie : Http::manager().cookieJar()->cookiesForUrl(url))
        if (cookie.name() == name) return QString::fromLatin1(cookie.value());
    return {};
}

} // namespace

class TstStudioLibreria : public QObject {
    Q_OBJECT
    Standin standin;

private slots:
    void initTestCase() {
        QVERIFY(standin.start());
        LabWeb::shared().setLab(standin.base());
    }
    void init() { failOnUnexpectedWarnings(); }

    // A cookie the lab set on an API answer reaches the library's request; the page is at the library's
    // address with its query, and knows the application by its user agent.
    void cookiesOfTheAppReachThePage() {
        QVERIFY(LabWeb::shared().libreria().endsWith("/libreria?in-chat&contesto=aulario"));
        const Http::Reply reply = QCoro::waitFor(Http::get(standin.url("/lezione")));
        QCOMPARE(reply.status, 200);
        const QString session = jarCookie(standin.url("/"), "lab");
        QVERIFY(!session.isEmpty());

        QSignalSpy started(&LabWeb::shared(), &LabWeb::avviata);
        LibraryScreen screen;
        QVERIFY(screen.load());
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(loaded() && path() == "/libreria?in-chat&contesto=aulario", 30000);
        QCOMPARE(cookiesShown(), "lab=" + session);
        QVERIFY(runScript(web(), "navigator.userAgent").toString().endsWith(" LumettoApp"));
    }

    // Shown again, the library is as the user left it and nothing is loaded; the sidebar's row loads it
    // again, with every cookie the application holds now.
    void revisitKeepsThePageAndTheRowReloads() {
        {
            LibraryScreen screen;
            QVERIFY(screen.load());
            QTRY_VERIFY_WITH_TIMEOUT(loaded() && path().startsWith("/libreria?"), 30000);
            runScript(web(), "document.getElementById('scaffale').click()");
            QTRY_VERIFY_WITH_TIMEOUT(loaded() && path() == "/libreria/scaffale", 30000);
        }
        const int loads = LabWeb::shared().caricate();
        NavigationLog navigations(web());
        LibraryScreen again;
        QVERIFY(again.load());
        QTest::qWait(500); // a load would have started by now; none may
        QCOMPARE(path(), QString("/libreria/scaffale"));
        QVERIFY(navigations.requests.isEmpty());
        QCOMPARE(LabWeb::shared().caricate(), loads);

        QVERIFY(Http::manager().cookieJar()->setCookiesFromUrl(
            {QNetworkCookie("altro", "2"), QNetworkCookie("terzo", "3")}, standin.url("/")));
        QSignalSpy started(&LabWeb::shared(), &LabWeb::avviata);
        Lato::mostraVista("libreria");
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(loaded() && path().startsWith("/libreria?"), 30000);
        const QStringList shown = cookiesShown().split("; ");
        QVERIFY2(shown.contains("altro=2") && shown.contains("terzo=3") && shown.size() == 3,
                 qPrintable(shown.join(" | ")));
    }

    // A cookie the engine will not take is never confirmed: the page loads after a while without it.
    void aRefusedCookieDoesNotHoldTheLoad() {
        QNetworkCookie refused(QByteArray("bad\x01name"), "1");
        refused.setDomain("127.0.0.1");
        refused.setPath("/");
        QVERIFY(Http::manager().cookieJar()->setCookiesFromUrl({refused}, standin.url("/")));
        QSignalSpy started(&LabWeb::shared(), &LabWeb::avviata);
        LibraryScreen screen;
        QVERIFY(screen.load());
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 30000);
        runScript(web(), "window.vecchia = true"); // marks the page shown now
        LabWeb::shared().ricarica();
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(loaded() && runScript(web(), "typeof window.vecchia") == "undefined", 30000);
        QVERIFY(path().startsWith("/libreria?"));
        QVERIFY(!cookiesShown().contains("bad"));
        QVERIFY(cookiesShown().contains("altro=2"));
        QVERIFY(Http::manager().cookieJar()->deleteCookie(refused));
    }

    // A link out of the library that the page clicks itself leads nowhere, not even to the browser; the
    // library stays. An address that is no web address loads nothing.
    void theLibraryKeepsToTheLab() {
        BrowserLog browser;
        LibraryScreen screen;
        QVERIFY(screen.load());
        NavigationLog navigations(web());
        const QString other = QStringLiteral("http://localhost:%1/libreria").arg(standin.port());
        runScript(web(), QStringLiteral("var a = document.createElement('a'); a.href = '%1';"
                                        "document.body.appendChild(a); a.click();")
                             .arg(other));
        const auto toOther = [&]() -> std::optional<NavigationLog::Request> {
            for (const NavigationLog::Request &r : navigations.requests)
                if (r.url == QUrl(other)) return r;
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(toOther(), 15000);
        QVERIFY(!toOther()->accepted);
        QCOMPARE(browser.opened, QList<QUrl>{});
        QCOMPARE(runScript(web(), "location.origin").toString(), standin.base());

        const int loads = LabWeb::shared().caricate();
        LabWeb::shared().carica("file:///etc/passwd");
        LabWeb::shared().carica("not an address");
        QTest::qWait(200);
        QCOMPARE(LabWeb::shared().caricate(), loads);
    }

    // The stand-in's library shows the cookie header as text, and hands out a lab session only to API
    // requests that carry none.
    void standinShowsCookiesAsText() {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(standin.port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(
            "GET /libreria HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: x=<b>&\"\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            answer += socket.readAll();
        answer += socket.readAll();
        QVERIFY2(answer.contains("x=&lt;b&gt;&amp;&quot;"), answer.constData());
        QVERIFY(!answer.contains("Set-Cookie"));
    }
};

LUMETTO_WEB_TEST_MAIN(TstStudioLibreria)
#include "tst_studio_libreria.moc"
