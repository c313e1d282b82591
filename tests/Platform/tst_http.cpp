// The HTTP client against real servers: which exchanges count as complete answers, and redirects.
#include "FakeServer.h"
#include "Platform/Http.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using Break = FakeServer::Break;

Http::Reply get(const QString &url, std::chrono::milliseconds timeout = Http::defaultTimeout) {
    return QCoro::waitFor(Http::get(QUrl(url), timeout));
}

Http::Reply post(const QString &url, const QByteArray &json,
                 std::chrono::milliseconds timeout = Http::defaultTimeout) {
    return QCoro::waitFor(Http::postJson(QUrl(url), json, timeout));
}

} // namespace

class TstHttp : public QObject {
    Q_OBJECT
private slots:
    // An error status is a complete answer: its status and its body, whatever Qt makes of the status.
    void errorStatusIsAnAnswer_data() {
        QTest::addColumn<int>("status");
        for (int status : {200, 400, 401, 403, 404, 405, 407, 409, 410, 418, 422, 429, 500, 501, 503, 504})
            QTest::addRow("%d", status) << status;
    }
    void errorStatusIsAnAnswer() {
        QFETCH(int, status);
        FakeServer fake;
        fake.setDefault("GET", "/x", {status, R"({"code":"slow"})"});
        fake.setDefault("POST", "/x", {status, R"({"code":"slow"})"});
        for (const Http::Reply &reply : {get(fake.base() + "/x"), post(fake.base() + "/x", "{}")}) {
            QCOMPARE(reply.status, std::optional(status));
            QCOMPARE(reply.body, QByteArray(R"({"code":"slow"})"));
            QCOMPARE(reply.failure, QNetworkReply::NoError);
        }
    }

    // An answer that breaks after its headers is no answer, even though its status line arrived. (Under
    // load Qt now and then reports a cut body as a clean end: the client then goes by the length.)
    void brokenAnswerHasNoStatus_data() {
        QTest::addColumn<Break>("fault");
        QTest::addColumn<bool>("viaPost");
        QTest::addColumn<QNetworkReply::NetworkError>("failure");
        QTest::newRow("long Content-Length, GET")
            << Break::LongLength << false << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("long Content-Length, POST")
            << Break::LongLength << true << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("cut, GET") << Break::Cut << false << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("cut, POST") << Break::Cut << true << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("stall, GET") << Break::Stall << false << QNetworkReply::OperationCanceledError;
        QTest::newRow("stall, POST") << Break::Stall << true << QNetworkReply::OperationCanceledError;
    }
    void brokenAnswerHasNoStatus() {
        QFETCH(Break, fault);
        QFETCH(bool, viaPost);
        QFETCH(QNetworkReply::NetworkError, failure);
        FakeServer fake;
        FakeServer::Reply broken{200, R"({"left":3})"};
        broken.fault = fault;
        fake.queue(viaPost ? "POST" : "GET", "/x", broken);
        // A short transfer time-out for the stall; the other answers come at once.
        const Http::Reply reply = viaPost ? post(fake.base() + "/x", "{}", 1s) : get(fake.base() + "/x", 1s);
        QCOMPARE(reply.status, std::nullopt);
        QCOMPARE(reply.body, QByteArray());
        QCOMPARE(reply.failure, failure);
    }

    void noServerNoStatus() {
        quint16 port;
        {
            FakeServer gone;
            port = gone.port();
        }
        const Http::Reply reply = get(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
        QCOMPARE(reply.status, std::nullopt);
        QCOMPARE(reply.failure, QNetworkReply::ConnectionRefusedError);
    }

    // With "lumetto.http" enabled, an exchange without an answer and an error status each leave one
    // warning; the address is written without its query, which may carry a token.
    void failuresAreLoggedWithoutTheQuery() {
        QLoggingCategory::setFilterRules(QStringLiteral("lumetto.http.warning=true"));
        const auto quiet = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        quint16 port;
        {
            FakeServer gone;
            port = gone.port();
        }
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("^no answer from \"http://127.0.0.1:%1/x\"").arg(port)));
        QCOMPARE(get(QStringLiteral("http://127.0.0.1:%1/x?token=secret").arg(port)).status, std::nullopt);

        FakeServer fake;
        fake.setDefault("GET", "/y", {503, R"({"error":"busy"})"});
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^HTTP 503 from \"%1/y\"$").arg(fake.base())));
        QCOMPARE(get(fake.base() + QStringLiteral("/y?token=secret")).status, 503);
    }

    // Redirects are followed; 307 and 308 keep the method and the body, the others turn into a GET.
    void redirects_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("targetMethod");
        QTest::newRow("308 POST") << 308 << QByteArray("POST") << QByteArray("POST");
        QTest::newRow("307 POST") << 307 << QByteArray("POST") << QByteArray("POST");
        QTest::newRow("301 GET") << 301 << QByteArray("GET") << QByteArray("GET");
        QTest::newRow("302 GET") << 302 << QByteArray("GET") << QByteArray("GET");
        QTest::newRow("303 POST") << 303 << QByteArray("POST") << QByteArray("GET");
    }
    void redirects() {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, targetMethod);
        FakeServer fake;
        fake.queue(method, "/old", FakeServer::Reply::redirect(status, "/new?v=1"));
        fake.queue(targetMethod, "/new", {200, "moved here"});
        const Http::Reply reply =
            method == "POST" ? post(fake.base() + "/old", R"({"text":"hi"})") : get(fake.base() + "/old");
        QCOMPARE(reply.status, std::optional(200));
        QCOMPARE(reply.body, QByteArray("moved here"));
        const auto landed = fake.requests("/new");
        QCOMPARE(landed.size(), 1);
        QCOMPARE(landed.first().method, targetMethod);
        QCOMPARE(landed.first().query.queryItemValue("v"), "1");
        if (targetMethod == "POST") QCOMPARE(landed.first().body, QByteArray(R"({"text":"hi"})"));
    }

    // A redirect that cannot be followed is no answer either.
    void redirectWithoutLocation() {
        FakeServer fake;
        fake.queue("POST", "/old", {302, "{}"});
        const Http::Reply reply = post(fake.base() + "/old", "{}");
        QCOMPARE(reply.status, std::nullopt);
        QVERIFY(reply.failure != QNetworkReply::NoError);
    }

    // From https to http is refused: nothing reaches the plain server and the exchange has no answer.
    // A redirect that stays on https is followed, which shows the TLS exchange itself works.
    void redirectsFromHttps_data() {
        QTest::addColumn<bool>("toPlain");
        QTest::newRow("to http") << true;
        QTest::newRow("to https") << false;
    }
    void redirectsFromHttps() {
        QFETCH(bool, toPlain);
        FakeServer plain;
        plain.setDefault("POST", "/new", {200, "{}"});
        FakeServer tls{FakeServer::Tls{}};
        tls.trustCertificate();
        tls.setDefault("POST", "/new", {200, "{}"});
        const QString target = (toPlain ? plain.base() : tls.base()) + "/new";
        tls.queue("POST", "/old", FakeServer::Reply::redirect(308, target.toUtf8()));

        const Http::Reply reply = post(tls.base() + "/old", R"({"text":"hi"})");
        QCOMPARE(tls.count("/old"), 1);
        if (toPlain) {
            QCOMPARE(reply.status, std::nullopt);
            QCOMPARE(reply.failure, QNetworkReply::InsecureRedirectError);
            QCOMPARE(plain.requests().size(), 0);
        } else {
            QCOMPARE(reply.status, std::optional(200));
            QCOMPARE(tls.requests("/new").size(), 1);
            QCOMPARE(tls.requests("/new").first().body, QByteArray(R"({"text":"hi"})"));
        }
    }

    // A server that never stays silent long still cannot hold a request past its time-out: the body
    // would take 20 s to trickle in, the request gives up after 1 s, whichever way it was sent.
    void timeoutCapsTheWholeExchange_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("ownManager");
        QTest::newRow("GET") << QByteArray("GET") << false;
        QTest::newRow("POST") << QByteArray("POST") << false;
        QTest::newRow("PUT") << QByteArray("PUT") << false;
        QTest::newRow("GET, a manager of another thread") << QByteArray("GET") << true;
    }
    void timeoutCapsTheWholeExchange() {
        QFETCH(QByteArray, method);
        QFETCH(bool, ownManager);
        FakeServer fake;
        FakeServer::Reply trickle{200, QByteArray(200, 'x')};
        trickle.fault = Break::Trickle;
        fake.setDefault(method, "/x", trickle);
        const QUrl url(fake.base() + "/x");
        Http::Reply reply;
        if (method == "GET" && !ownManager) {
            reply = get(url.toString(), 1s);
        } else if (method == "POST") {
            reply = post(url.toString(), "{}", 1s);
        } else {
            std::unique_ptr<QNetworkAccessManager> own(ownManager ? Http::newManager(nullptr) : nullptr);
            QNetworkAccessManager &nam = own ? *own : Http::manager();
            reply = QCoro::waitFor(Http::send(nam.sendCustomRequest(Http::request(url, 1s), method, "{}")));
        }
        QCOMPARE(reply.status, std::nullopt);
        QCOMPARE(reply.failure, QNetworkReply::OperationCanceledError);
    }

    // An event stream stays open for as long as data keeps coming, longer than its silence limit.
    void streamCountsOnlySilence() {
        FakeServer fake;
        FakeServer::Reply trickle{200, QByteArray(25, 'x')};
        trickle.fault = Break::Trickle;
        fake.setDefault("GET", "/events", trickle);
        const Http::Reply reply = QCoro::waitFor(
            Http::send(Http::manager().get(Http::streamRequest(QUrl(fake.base() + "/events"), 2s))));
        QCOMPARE(reply.status, std::optional(200));
        QCOMPARE(reply.body, QByteArray(25, 'x'));
    }
};

QTEST_GUILESS_MAIN(TstHttp)
#include "tst_http.moc"
