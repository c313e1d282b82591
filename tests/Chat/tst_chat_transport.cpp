// The chat session over a transport that misbehaves: answers that break after their headers, and
// redirects, for a send, the state fetch and a download.
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "FakeServer.h"
#include "TestSupport.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;
using namespace TestSupport;

namespace {

using Break = FakeServer::Break;

FakeServer::Reply broken(const QByteArray &body, Break fault) {
    FakeServer::Reply r{200, body};
    r.fault = fault;
    return r;
}

} // namespace

class TstChatTransport : public QObject {
    Q_OBJECT
private slots:
    void init() { Defaults::shared().set("lingua", "en"); }

    // The whole body arrives and its status line said 200, but the answer was never completed: the
    // send, the state fetch and the download each count it as a failure, not as what the body says.
    void brokenAnswers_data() {
        QTest::addColumn<QString>("exchange");
        QTest::addColumn<Break>("fault");
        for (const char *exchange : {"send", "state", "download"}) {
            QTest::addRow("%s, Content-Length longer than the body", exchange)
                << exchange << Break::LongLength;
            QTest::addRow("%s, connection closed mid-body", exchange) << exchange << Break::Cut;
            QTest::addRow("%s, transfer time-out mid-body", exchange) << exchange << Break::Stall;
        }
    }
    void brokenAnswers() {
        QFETCH(QString, exchange);
        QFETCH(Break, fault);
        const QString offline = L::notice()["offline"];
        FakeServer fake;
        Chat chat(fake.base());
        chat.setTimeout(1s); // for the stall

        if (exchange == "send") {
            fake.queue("POST", "/api/send", broken(R"({"left":3})", fault));
            QCoro::waitFor(chat.say("hello"));
            QVERIFY(chat.items().isEmpty()); // the echo is gone
            QCOMPARE(noticeTexts(chat), QStringList{offline});
            QCOMPARE(chat.ripristino(), std::optional<QString>("hello"));
            QCOMPARE(chat.left(), std::nullopt);
        } else if (exchange == "state") {
            const QJsonObject state{{"items", QJsonArray{item(10, "ai", "hi")}}, {"left", 5}};
            fake.queue("GET", "/api/state", broken(json(state), fault));
            QCoro::waitFor(chat.open(std::nullopt));
            QVERIFY(chat.loaded());
            QVERIFY(chat.items().isEmpty());
            QCOMPARE(noticeTexts(chat), QStringList{offline});
            QCOMPARE(chat.left(), std::nullopt);
        } else {
            fake.queue("GET", "/api/file/1", broken("PDF-BYTES", fault));
            QCOMPARE(QCoro::waitFor(chat.download("/api/file/1")), std::nullopt);
        }
    }

    // A server that moved its send path answers 308: the message reaches the new place.
    void sendFollowsA308() {
        FakeServer fake;
        fake.queue("POST", "/api/send", FakeServer::Reply::redirect(308, "/v2/api/send"));
        fake.queue("POST", "/v2/api/send", {200, R"({"left":4})"});
        Chat chat(fake.base());
        QCoro::waitFor(chat.say("moved?"));
        QCOMPARE(chat.items().size(), 1); // the echo waits for the stream's copy
        QVERIFY(noticeTexts(chat).isEmpty());
        QCOMPARE(chat.left(), std::optional<qint64>(4));
        const auto landed = fake.requests("/v2/api/send");
        QCOMPARE(landed.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(landed.first().body).object()["text"].toString(), "moved?");
    }

    // From https to http is refused: the message goes nowhere and the send reports it.
    void sendRefusesARedirectToHttp() {
        FakeServer plain;
        plain.setDefault("POST", "/api/send", {200, "{}"});
        FakeServer tls{FakeServer::Tls{}};
        tls.trustCertificate();
        tls.queue("POST", "/api/send",
                  FakeServer::Reply::redirect(308, (plain.base() + "/api/send").toUtf8()));
        Chat chat(tls.base());
        QCoro::waitFor(chat.say("secret"));
        QCOMPARE(tls.count("/api/send"), 1); // the TLS exchange itself worked
        QCOMPARE(plain.requests().size(), 0);
        QVERIFY(chat.items().isEmpty());
        QCOMPARE(noticeTexts(chat), QStringList{L::notice()["offline"]});
        QCOMPARE(chat.ripristino(), std::optional<QString>("secret"));
    }
};

QTEST_GUILESS_MAIN(TstChatTransport)
#include "tst_chat_transport.moc"
