// The chat session against a real HTTP server: request URLs, opening a conversation (state fetch,
// failures, notices) and switching conversations while a fetch is still pending.
#include "Chat/Chat.h"
#include "Core/L.h"
#include "FakeServer.h"
#include "ModelCheck.h"
#include "TestSupport.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace TestSupport;

namespace {

QStringList paths(const QList<FakeServer::Request> &requests) {
    QStringList out;
    for (const auto &r : requests)
        out.append(r.path);
    return out;
}

QString selectorOf(const FakeServer::Request &r) {
    return r.query.hasQueryItem("c") ? r.query.queryItemValue("c") : QStringLiteral("<none>");
}

// A state of `count` messages at times first, first + 1, ...: long enough to be handed over in slices.
QByteArray longState(qint64 count, qint64 first = 1) {
    QJsonArray items;
    for (qint64 at = first; at < first + count; ++at)
        items.append(item(at, at % 3 ? "ai" : "me", QStringLiteral("message %1").arg(at)));
    return json({{"items", items}});
}

QStringList itemIds(qint64 count, qint64 first = 1) {
    QStringList out;
    for (qint64 at = first; at < first + count; ++at)
        out.append(u'i' + QString::number(at));
    return out;
}

constexpr qint64 longCount = 3000;

} // namespace

class TstChatSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { L::setSystemLanguage(QStringLiteral("en")); }

    void url_data() {
        QTest::addColumn<QString>("serverSuffix");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // after the server address

        QTest::newRow("main chat") << ""
                                   << ""
                                   << "/api/state"
                                   << "/api/state";
        QTest::newRow("deep dive") << ""
                                   << "1700000000123"
                                   << "/api/state"
                                   << "/api/state?c=1700000000123";
        QTest::newRow("query, main chat") << ""
                                          << ""
                                          << "/f/a.pdf?v=2"
                                          << "/f/a.pdf?v=2";
        QTest::newRow("query, deep dive") << ""
                                          << "42"
                                          << "/f/a.pdf?v=2"
                                          << "/f/a.pdf?v=2&c=42";
        QTest::newRow("trailing slash") << "/"
                                        << ""
                                        << "/api/state"
                                        << "//api/state";
        QTest::newRow("trailing slash, deep dive") << "/"
                                                   << "42"
                                                   << "/api/events"
                                                   << "//api/events?c=42";
    }
    void url() {
        QFETCH(QString, serverSuffix);
        QFETCH(QString, c);
        QFETCH(QString, path);
        QFETCH(QString, expected);

        FakeServer fake;
        fake.setDefault("GET", "/api/state", {});
        Chat chat(fake.base() + serverSuffix);
        checkModel(chat.rowModel());
        QCoro::waitFor(chat.open(c.isEmpty() ? std::nullopt : std::optional(c)));
        QCOMPARE(chat.url(path).toString(), fake.base() + expected);
    }

    // The selector reaches the server on the state fetches and on the stream.
    void openSendsSelector() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake, "{}", QStringLiteral("77")));
        const auto requests = fake.requests();
        QStringList sorted = paths(requests);
        sorted.sort();
        QCOMPARE(sorted, (QStringList{"/api/events", "/api/state", "/api/state"}));
        for (const auto &r : requests)
            QCOMPARE(selectorOf(r), QStringLiteral("77"));
        QCOMPARE(chat.c(), std::optional<QString>("77"));
    }

    void openFillsSessionFromState() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QJsonObject state{
            {"items", QJsonArray{item(10, "me", "ciao"), item(20, "ai", "ehi")}},
            {"memories",
             QJsonArray{QJsonObject{{"text", "likes cats"}, {"at", 5}}, QJsonObject{{"text", "rust"}}}},
            {"branches", QJsonArray{QJsonObject{{"at", 20}, {"title", "Cats"}, {"outcome", "done"}}}},
            {"branch", QJsonObject{{"at", 20}, {"title", "Cats"}}},
            {"left", 7},
            {"limit", 30},
        };
        QVERIFY(openListening(chat, fake, json(state)));
        QCOMPARE(rowIds(chat), (QStringList{"i10", "i20"}));
        QCOMPARE(chat.items().at(1).ev.text, QStringLiteral("ehi"));
        QCOMPARE(chat.memories().size(), 2);
        QCOMPARE(chat.memories().at(0).id(), QStringLiteral("5likes cats"));
        QCOMPARE(chat.memories().at(1).id(), QStringLiteral("0rust"));
        QCOMPARE(chat.branches().size(), 1);
        QCOMPARE(chat.branches().at(0).outcome, std::optional<QString>("done"));
        QVERIFY(chat.branch());
        QCOMPARE(chat.branch()->at, 20);
        QCOMPARE(chat.left(), std::optional<qint64>(7));
        QCOMPARE(chat.limit(), std::optional<qint64>(30));
        QVERIFY(chat.loaded());
    }

    // What each state answer makes of the session, and what the listener asks for: the stream at once,
    // beside the open's fetch, and the state again once the stream has answered, whatever the outcome.
    void openOutcome_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("failed");

        QTest::newRow("empty object") << 200 << QByteArray("{}") << false;
        QTest::newRow("null") << 200 << QByteArray("null") << true;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << true;
        QTest::newRow("empty body") << 200 << QByteArray() << true;
        QTest::newRow("array") << 200 << QByteArray("[]") << true;
        QTest::newRow("malformed item")
            << 200 << QByteArray(R"({"items":[{"at":1,"ev":{"type":"bubble","text":"x"}}]})") << true;
        // An error status fails even with an object body: reading it as a state would empty the thread
        // and report nothing.
        QTest::newRow("500 with object")
            << 500 << json(QJsonObject{{"items", QJsonArray{item(1, "ai")}}}) << true;
        QTest::newRow("404") << 404 << QByteArray("{}") << true;
    }
    void openOutcome() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, failed);

        FakeServer fake;
        fake.queue("GET", "/api/state", {status, body});
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QCoro::waitFor(chat.open(std::nullopt));

        QVERIFY(chat.loaded());
        QCOMPARE(noticeTexts(chat), failed ? QStringList{L::offline()} : QStringList{});
        QCOMPARE(chat.items().size(), 0);
        QVERIFY(fake.waitFor("/api/state", 2));
        QTest::qWait(100); // nothing more is asked for
        const QStringList asked = paths(fake.requests());
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.count("/api/events"), 1);
        QCOMPARE(asked.last(), QStringLiteral("/api/state"));
    }

    // With nothing listening the open fails like any other; when the server comes up, the listener
    // connects and resynchronises before it reads, so the thread fills in.
    void openWithoutServer() {
        quint16 port;
        {
            FakeServer gone;
            port = gone.port();
        }
        Chat chat(QStringLiteral("http://127.0.0.1:%1").arg(port));
        checkModel(chat.rowModel());
        QCoro::waitFor(chat.open(std::nullopt));
        QVERIFY(chat.loaded());
        QCOMPARE(rowIds(chat), QStringList{"n1"});
        QCOMPARE(noticeTexts(chat), QStringList{L::offline()});
        // The listener's first resync and connection fail at once; the server comes up during its pause,
        // so the first request it sees is the next resync.
        QTest::qWait(500);

        FakeServer fake(port);
        fake.setDefault("GET", "/api/state", {200, json(QJsonObject{{"items", QJsonArray{item(5, "ai")}}})});
        QVERIFY(fake.waitForStreams(1, 10000));
        QTRY_COMPARE(rowIds(chat), (QStringList{"n1", "i5"}));
        QCOMPARE(paths(fake.requests()), (QStringList{"/api/events", "/api/state"}));
    }

    // Opening clears the thread and the activity at once; the lists and the quota wait for the answer.
    void openResetsThreadWhileFetching() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake,
                              json({{"items", QJsonArray{item(1, "ai")}},
                                    {"memories", QJsonArray{QJsonObject{{"text", "m"}}}},
                                    {"left", 3}})));
        chat.applyLine(dataLine({{"t", "writing"}}));
        chat.applyLine(dataLine({{"t", "filler"}, {"text", "hmm"}}));
        chat.applyLine(dataLine({{"t", "feel"}, {"more", true}}));
        QVERIFY(chat.typing());

        fake.queue("GET", "/api/state", {200, "{}", "application/json", 300});
        auto opening = chat.open(QStringLiteral("9"));
        QVERIFY(!chat.loaded());
        QVERIFY(chat.rows().isEmpty());
        QVERIFY(!chat.typing());
        QCOMPARE(chat.state(), QStringLiteral("idle"));
        QCOMPARE(chat.filler(), std::nullopt);
        QCOMPARE(chat.memories().size(), 1);
        QCOMPARE(chat.left(), std::optional<qint64>(3));
        QVERIFY(chat.more()); // only feel events write it

        QCoro::waitFor(opening);
        QVERIFY(chat.loaded());
        QCOMPARE(chat.memories().size(), 0);
        QCOMPARE(chat.left(), std::nullopt);
        QVERIFY(chat.more());
    }

    // A failed open switches the selector and the thread, but keeps what the previous state reported.
    void failedOpenKeepsPreviousLists() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake,
                              json({{"items", QJsonArray{item(1, "ai")}},
                                    {"branch", QJsonObject{{"at", 42}, {"title", "Deep"}}},
                                    {"branches", QJsonArray{QJsonObject{{"at", 42}, {"title", "Deep"}}}},
                                    {"memories", QJsonArray{QJsonObject{{"text", "m"}}}},
                                    {"left", 4},
                                    {"limit", 9}}),
                              QStringLiteral("42")));

        fake.queue("GET", "/api/state", {200, "null"});
        QCoro::waitFor(chat.open(std::nullopt));
        QCOMPARE(chat.c(), std::nullopt);
        QCOMPARE(noticeTexts(chat), QStringList{L::offline()});
        QCOMPARE(chat.items().size(), 0);
        QVERIFY(chat.branch());
        QCOMPARE(chat.branch()->at, 42);
        QCOMPARE(chat.branches().size(), 1);
        QCOMPARE(chat.memories().size(), 1);
        QCOMPARE(chat.left(), std::optional<qint64>(4));
        QCOMPARE(chat.limit(), std::optional<qint64>(9));
    }

    // Notice numbers run on across conversations and are never reused.
    void noticesNumberedAcrossOpens() {
        FakeServer fake;
        fake.setDefault("GET", "/api/state", {}); // what the listeners fetch
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        fake.queue("GET", "/api/state", {500, "{}"});
        QCoro::waitFor(chat.open(std::nullopt));
        QCOMPARE(rowIds(chat), QStringList{"n1"});
        QVERIFY(fake.waitFor("/api/state", 2)); // the listener's own fetch takes no queued answer

        fake.queue("GET", "/api/state", {200, "null"});
        QCoro::waitFor(chat.open(QStringLiteral("5")));
        QCOMPARE(rowIds(chat), QStringList{"n2"});
        // The new listener's own fetch follows its stream's answer; then that stream is the only one.
        QVERIFY(QTest::qWaitFor([&] {
            const auto fetches = fake.requests("/api/state");
            return std::count_if(fetches.begin(), fetches.end(),
                                 [](const auto &r) { return selectorOf(r) == u"5"; }) == 2;
        }));
        QVERIFY(fake.waitForStreams(1));
        fake.push(dataLine(noticeEvent("later")));
        QTRY_COMPARE(rowIds(chat), (QStringList{"n2", "n3"}));
        QCOMPARE(noticeTexts(chat), (QStringList{L::offline(), "later"}));
    }

    // A long conversation reaches the thread whole and in order, in several inserts that each go on
    // where the one before ended (never one reset of everything), with the event loop turning between
    // them.
    void longStateFillsInSlices() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QSignalSpy inserted(chat.rowModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(chat.rowModel(), &QAbstractItemModel::modelReset);
        // Each insert posts a mark; the next insert finds the mark of the one before it.
        int inserts = 0, turned = 0;
        bool turnsBetween = true;
        connect(chat.rowModel(), &QAbstractItemModel::rowsInserted, &chat, [&] {
            turnsBetween = turnsBetween && turned == inserts;
            QTimer::singleShot(0, &chat, [&turned, n = ++inserts] { turned = n; });
        });
        QVERIFY(openListening(chat, fake, longState(longCount)));

        QCOMPARE(rowIds(chat), itemIds(longCount));
        QVERIFY(inserted.count() > 1);
        int next = 0;
        for (const QList<QVariant> &signal : inserted) {
            QCOMPARE(signal.at(1).toInt(), next);
            next = signal.at(2).toInt() + 1;
        }
        QCOMPARE(next, longCount);
        QCOMPARE(reset.count(), 0);
        QVERIFY(turnsBetween);
        QVERIFY(chat.loaded());
    }

    // Rows that come while the slices go in stay below the conversation: a notice added meanwhile, and
    // the events the stream brought, which apply once the thread is complete, in stream order.
    void eventsDuringSlicesLandAfterState() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        fake.queue("GET", "/api/state", {200, longState(longCount)});
        fake.queue("GET", "/api/state", {200, longState(longCount)}); // the listener's own fetch
        fake.holdStates(true);
        auto opening = chat.open(std::nullopt);
        QVERIFY(fake.waitForHeldState());
        QVERIFY(fake.waitForStreams(1)); // so that the events pushed below reach this stream
        bool pushed = false;
        connect(chat.rowModel(), &QAbstractItemModel::rowsInserted, &chat, [&] {
            if (pushed || chat.loaded()) return;
            pushed = true;
            chat.notice(QStringLiteral("meanwhile"));
            fake.push(dataLine({{"t", "item"}, {"item", item(5, "ai", "repeat")}}) +
                      dataLine({{"t", "item"}, {"item", item(longCount + 1, "ai", "news")}}) +
                      dataLine(noticeEvent("after")));
        });
        fake.holdStates(false);
        QCoro::waitFor(opening);
        QVERIFY(pushed);

        QTRY_COMPARE_WITH_TIMEOUT(chat.rows().size(), longCount + 3, 30000);
        const QStringList expected =
            itemIds(longCount) + QStringList{"n1", u'i' + QString::number(longCount + 1), "n2"};
        QCOMPARE(rowIds(chat), expected);
        QCOMPARE(noticeTexts(chat), (QStringList{"meanwhile", "after"}));
    }

    // Opening another conversation while the slices of one go in stops them: nothing of the first
    // conversation is left or comes later.
    void openDuringSlicesStopsThem() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        const QByteArray second = json({{"items", QJsonArray{item(longCount + 5, "ai", "second")}}});
        fake.queue("GET", "/api/state", {200, longState(longCount)});
        fake.queue("GET", "/api/state", {200, second});
        fake.setDefault("GET", "/api/state", {200, second}); // what the listener fetches
        std::optional<QCoro::Task<>> opening2;
        connect(chat.rowModel(), &QAbstractItemModel::rowsInserted, &chat, [&] {
            // A click between two turns of the event loop, as the user's would be.
            if (!opening2 && chat.c().value_or(QString()) == u"1")
                QTimer::singleShot(0, &chat, [&] { opening2 = chat.open(QStringLiteral("2")); });
        });
        QCoro::waitFor(chat.open(QStringLiteral("1")));
        QTRY_VERIFY(opening2.has_value());
        QCoro::waitFor(*opening2);

        const QStringList expected{u'i' + QString::number(longCount + 5)};
        QCOMPARE(rowIds(chat), expected);
        QVERIFY(fake.waitFor("/api/state", 3)); // the second listener's own fetch follows its stream's answer
        QVERIFY(fake.waitForStreams(1));
        fake.push(dataLine(noticeEvent("once")));
        QTRY_COMPARE(noticeTexts(chat), QStringList{"once"});
        QCOMPARE(rowIds(chat), expected + QStringList{"n1"});
    }

    // Two opens in quick succession, the first answer arriving last: the session describes the second
    // conversation and exactly one listener runs, on its selector.
    void quickOpens_data() {
        QTest::addColumn<int>("firstStatus");
        QTest::newRow("first answer is a state") << 200;
        QTest::newRow("first answer fails") << 500;
    }
    void quickOpens() {
        QFETCH(int, firstStatus);
        FakeServer fake;
        fake.setDefault("GET", "/api/state", {}); // what the listener fetches
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        fake.queue(
            "GET", "/api/state",
            {firstStatus,
             json({{"items", QJsonArray{item(1, "ai", "first")}}, {"left", 1}, {"memories", QJsonArray{}}}),
             "application/json", 400});
        fake.queue("GET", "/api/state",
                   {200, json({{"items", QJsonArray{item(2, "ai", "second")}},
                               {"left", 2},
                               {"memories", QJsonArray{QJsonObject{{"text", "m"}}}}})});

        auto first = chat.open(QStringLiteral("1"));
        QVERIFY(fake.waitFor("/api/state", 1)); // the first request takes the slow answer
        auto second = chat.open(QStringLiteral("2"));
        QCoro::waitFor(second);
        QCoro::waitFor(first);

        QCOMPARE(chat.c(), std::optional<QString>("2"));
        QCOMPARE(rowIds(chat), QStringList{"i2"});
        QCOMPARE(chat.left(), std::optional<qint64>(2));
        QCOMPARE(chat.memories().size(), 1);
        // The second listener fetches the state once its stream has answered; the first one's stream,
        // if it got as far as the server, goes away.
        QVERIFY(fake.waitFor("/api/state", 3));
        QVERIFY(fake.waitForStreams(1));

        // One listener: one event makes one row.
        fake.push(dataLine(noticeEvent("once")));
        QTRY_COMPARE(noticeTexts(chat), QStringList{"once"});
        QStringList selectors;
        for (const auto &r : fake.requests("/api/events"))
            selectors << selectorOf(r);
        QCOMPARE(selectors.count("2"), 1);
        QCOMPARE(selectors.last(), QStringLiteral("2"));
        QCOMPARE(fake.openStreams(), 1);
        QCOMPARE(noticeTexts(chat), QStringList{"once"});
    }
};

QTEST_GUILESS_MAIN(TstChatSession)
#include "tst_chat_session.moc"
