// Sending with a local echo, typing pings, and the message actions, against the fake server.
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "FakeServer.h"
#include "ModelCheck.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

namespace {

// A body that is not a JSON object gives an empty one, whose keys read as 0, false or an empty
// string.
QJsonObject bodyOf(const FakeServer::Request &r) { return QJsonDocument::fromJson(r.body).object(); }

// A delay keeps the request running for that long, which gives a test time to act between a post
// and its reply.
FakeServer::Reply reply(int status, const QByteArray &body, int delayMs = 0) {
    return FakeServer::Reply{status, body, "application/json", delayMs};
}

// Runs a task to its end while the event loop turns.
template <typename T> bool finish(const QCoro::Task<T> &task, int timeoutMs = 10000) {
    // The wait keeps the event loop turning, which the coroutines need for their network replies.
    // It returns false on time-out, so callers wrap it in QVERIFY. A temporary task, as in
    // finish(chat.say("plain")), lives until the whole expression ends, so it outlasts the wait.
    return QTest::qWaitFor([&] { return task.isReady(); }, timeoutMs);
}

// Awaits a task and keeps its result.
// The moods the session asks the mascot for, as "name ms".
QStringList moodsOf(const QSignalSpy &spy) {
    // A call with "happy" and 1400 becomes "happy 1400", so name, duration and order are compared
    // in one go, and an empty list means that no mood was asked for.
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).toString() + u' ' + QString::number(call.at(1).toLongLong());
    return out;
}

// finish() tells just whether a task ended, so the result leaves through out, which must outlive
// the returned task. The awaited task is a by-value parameter and so stays alive in this
// coroutine's frame until its result is stored.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T> &out) { out = co_await task; }

// A plain text bubble. The other fields keep their defaults, so a test sets just the one it is
// about, such as name, fb or star.
Item message(qint64 at, const QString &from, const QString &text) {
    Item i;
    i.at = at;
    i.from = from;
    i.ev = Ev{"bubble", text, std::nullopt, std::nullopt};
    return i;
}

} // namespace

// Each test builds its own FakeServer and Chat, so rows, drafts and request logs do not carry
// over. Replies given with queue() are used up one by one before the one given with setDefault().
// The row model is put under checkModel before the first call that changes it, so the changes a
// test causes are checked as model signals too.
class TstChatSend : public QObject {
    Q_OBJECT
private slots:
    // Notices are compared as whole texts, so the language has to be the same for each row.
    void init() { Defaults::shared().set("lingua", "en"); }

    // How each reply to a send settles: the echo, the notice, the restored draft and "left".
    void settling_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("echoStays");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QVariant>("left");
        const auto n = L::notice();
        // The plain success: the echo stays as the message, nothing is restored, and "left" is
        // taken from the reply.
        QTest::newRow("200 without code")
            << 200 << QByteArray(R"({"left":7})") << true << QString() << QVariant(7);
        // A body that cannot be parsed leaves the status to decide, and 503 alone makes the send a
        // failure.
        QTest::newRow("503 not JSON")
            << 503 << QByteArray("<html>busy</html>") << false << n["tired"] << QVariant();
        // The status is 200, so it is the code that makes this a failure. No state has told this
        // Chat its limit, hence the 10 in the notice. A "left" of 0 is a known value, not a
        // missing one.
        QTest::newRow("limit, limit unknown")
            << 200 << QByteArray(R"({"code":"limit","left":0})") << false << L::limit(10) << QVariant(0);
        QTest::newRow("slow") << 429 << QByteArray(R"({"code":"slow"})") << false << n["slow"] << QVariant();
        // A code the app has no notice for still fails the send and falls back to the "tired"
        // text.
        QTest::newRow("unknown code")
            << 200 << QByteArray(R"({"code":"gremlins"})") << false << n["tired"] << QVariant();
        // Wrong types count as absent: the number 5 is no code, so status 200 makes it a success,
        // and the string "3" does not set "left".
        QTest::newRow("code not a string, status 200")
            << 200 << QByteArray(R"({"code":5,"left":"3"})") << true << QString() << QVariant();
        // This row and the next fix the boundary for replies without a code: 399 still settles as
        // sent, 400 as failed. The array body also shows that JSON other than an object is taken
        // as having no code.
        QTest::newRow("399 no code") << 399 << QByteArray("[]") << true << QString() << QVariant();
        QTest::newRow("400 no code") << 400 << QByteArray("{}") << false << n["tired"] << QVariant();
    }
    void settling() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, echoStays);
        QFETCH(QString, notice);
        QFETCH(QVariant, left);
        FakeServer fake;
        fake.queue("POST", "/api/send", reply(status, body));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        // The coroutine runs up to its first suspension before say() returns, so the next two
        // checks see the echo without the event loop having turned.
        auto task = chat.say("ciao");
        QCOMPARE(chat.rows().size(), 1); // the echo is there before any network wait
        // The closing "l" marks a local echo. The server's copy of a message has an id without it.
        QVERIFY(chat.rows().first().id().endsWith('l'));
        QVERIFY(finish(task));

        // items() holds messages and not notices, so a failed send leaves it empty although the
        // notice adds a row.
        QCOMPARE(chat.items().size(), echoStays ? 1 : 0);
        QCOMPARE(noticeTexts(chat), notice.isEmpty() ? QStringList() : QStringList{notice});
        // The draft comes back exactly when the echo goes, so the text is never both shown as sent
        // and offered again.
        QCOMPARE(chat.ripristino(), echoStays ? std::nullopt : std::optional<QString>("ciao"));
        // Both sides become 64-bit variants, so the table's int 7 meets the chat's qint64 7, and
        // an unset "left" equals an invalid variant instead of 0.
        QCOMPARE(chat.left() ? QVariant(qint64(*chat.left())) : QVariant(),
                 left.isValid() ? QVariant(left.toLongLong()) : QVariant());
    }

    void offlineRestoresTheDraft() {
        quint16 port;
        {
            // The server lives just for this block. Its port was in use a moment ago and has no
            // listener once the block ends, so the send fails at connecting.
            FakeServer gone;
            port = gone.port();
        }
        Chat chat(QStringLiteral("http://127.0.0.1:%1").arg(port));
        checkModel(chat.rowModel());
        auto task = chat.say("are you there?");
        QVERIFY(finish(task));
        QCOMPARE(noticeTexts(chat), QStringList{L::notice()["offline"]});
        QCOMPARE(chat.ripristino(), std::optional<QString>("are you there?"));
        QVERIFY(chat.items().isEmpty());
    }

    void failedEmptySendRestoresNothing() {
        FakeServer fake;
        fake.queue("POST", "/api/send", reply(500, "{}"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        // A voice message has no text of its own. With nothing to put back, the draft must stay
        // unset, not become an empty string, while the notice still appears.
        auto task = chat.say("", std::nullopt, {}, Ev{"voice", "", std::nullopt, std::nullopt});
        QVERIFY(finish(task));
        QCOMPARE(chat.ripristino(), std::nullopt);
        QCOMPARE(noticeTexts(chat).size(), 1);
    }

    void limitUsesTheKnownLimit() {
        FakeServer fake;
        fake.queue("POST", "/api/send", reply(200, R"({"code":"limit"})"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        // The opening state brings the limit of 25. The failing reply carries no number, so the
        // notice has to use the remembered one instead of the 10 seen in the settling table.
        QVERIFY(openListening(chat, fake, R"({"limit":25,"left":1})"));
        auto task = chat.say("one more");
        QVERIFY(finish(task));
        QCOMPARE(noticeTexts(chat), QStringList{L::limit(25)});
    }

    void bodyShape() {
        FakeServer fake;
        fake.setDefault("POST", "/api/send", reply(200, "{}"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());

        QVERIFY(finish(chat.say("plain")));
        QJsonObject body = bodyOf(fake.requests("/api/send").at(0));
        // QJsonObject returns its keys sorted, so the exact list can be compared. It also proves
        // that an absent image or reply target adds no key, not even a null one.
        QCOMPARE(QStringList(body.keys()), (QStringList{"text", "tz"}));
        QCOMPARE(body["text"].toString(), "plain");
        QVERIFY(!body["tz"].toString().isEmpty());

        // The caller's "text" and "tz" lose to the send's own; other keys stay.
        QJsonObject extra{
            {"text", "not me"}, {"tz", "Mars/Olympus"}, {"audio", "data:audio/mp4;base64,AA=="}};
        QVERIFY(finish(chat.say("mine", "data:image/jpeg;base64,/9j/", extra)));
        body = bodyOf(fake.requests("/api/send").at(1));
        QCOMPARE(body["text"].toString(), "mine");
        QVERIFY(body["tz"].toString() != "Mars/Olympus");
        QCOMPARE(body["audio"].toString(), "data:audio/mp4;base64,AA==");
        QCOMPARE(body["image"].toString(), "data:image/jpeg;base64,/9j/");

        // A reply target goes out as "reply", is cleared at once, and quotes its name before its text.
        Item target = message(1700000000000, "ai", "the text");
        // With a name set, the quote below must read "notes.pdf" and not "the text".
        target.ev.name = "notes.pdf";
        chat.setReplyTo(target);
        auto task = chat.say("about that");
        // Cleared before say() returns, so a second send made while this one runs would not quote
        // the same message.
        QVERIFY(!chat.replyTo());
        // Looked at before finish() turns the event loop, while the row is still the local echo.
        const Item &echo = *chat.rows().last().asItem();
        QCOMPARE(echo.reply, (std::optional<Quote>(Quote{1700000000000, "ai", "notes.pdf"})));
        QVERIFY(finish(task));
        body = bodyOf(fake.requests("/api/send").at(2));
        // The time does not fit in 32 bits, so toInt() would give its default of 0 here;
        // toInteger() reads all of it.
        QCOMPARE(body["reply"].toInteger(), 1700000000000);
    }

    // The human check: one retry with the token, or the robot notice.
    void robot_data() {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("posts");
        QTest::addColumn<bool>("robotNotice");
        QTest::newRow("token, then success") << QByteArray(R"({"left":4})") << QVariant("tok") << 2 << false;
        // A second "robot" is final: the send gives up after two posts instead of asking the user
        // again.
        QTest::newRow("token, robot again")
            << QByteArray(R"({"code":"robot"})") << QVariant("tok") << 2 << true;
        // An invalid answer stands for a cancelled check. There is no retry, so one post, and the
        // send settles with the robot notice.
        QTest::newRow("cancelled") << QByteArray() << QVariant() << 1 << true;
    }
    void robot() {
        QFETCH(QByteArray, second);
        QFETCH(QVariant, answer);
        QFETCH(int, posts);
        QFETCH(bool, robotNotice);
        FakeServer fake;
        fake.queue("POST", "/api/send", reply(200, R"({"code":"robot"})"));
        // An empty second body means that no second post is expected, so nothing is queued for
        // one.
        if (!second.isEmpty()) fake.queue("POST", "/api/send", reply(200, second));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        auto task = chat.say("hello");
        // The send is now parked: its task stays unfinished until humanDone() passes an answer.
        QTRY_VERIFY(chat.needsHuman());
        chat.humanDone(answer);
        QVERIFY(finish(task));
        QVERIFY(!chat.needsHuman());

        const auto sends = fake.requests("/api/send");
        QCOMPARE(sends.size(), posts);
        if (posts == 2) QCOMPARE(bodyOf(sends.at(1))["turnstile"].toString(), "tok");
        QCOMPARE(noticeTexts(chat), robotNotice ? QStringList{L::notice()["robot"]} : QStringList());
        QCOMPARE(chat.items().size(), robotNotice ? 0 : 1);
    }

    void twoParkedSendsRetryWithOneToken() {
        FakeServer fake;
        // The two queued replies meet the two first posts and park both sends; the retries then
        // get the default success.
        fake.queue("POST", "/api/send", reply(200, R"({"code":"robot"})"));
        fake.queue("POST", "/api/send", reply(200, R"({"code":"robot"})"));
        fake.setDefault("POST", "/api/send", reply(200, "{}"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        auto first = chat.say("one");
        // The first send must be parked before the second is made, so that the second meets a
        // check already open.
        QTRY_VERIFY(chat.needsHuman());
        auto second = chat.say("two");
        // Both must be waiting before the answer comes, or the single token would release just one
        // of them.
        QTRY_COMPARE(chat.humanWaiting(), 2);
        chat.humanDone(QVariant("shared-token"));
        QVERIFY(finish(first) && finish(second));
        const auto sends = fake.requests("/api/send");
        // Two first posts and two retries. Both first posts came in before humanDone(), so the
        // retries are the requests at 2 and 3.
        QCOMPARE(sends.size(), 4);
        QCOMPARE(bodyOf(sends.at(2))["turnstile"].toString(), "shared-token");
        QCOMPARE(bodyOf(sends.at(3))["turnstile"].toString(), "shared-token");
        // (The order in which the two retries reach the server is the network's; the resume order is
        // covered by the queue's own test.)
        QStringList retried{bodyOf(sends.at(2))["text"].toString(), bodyOf(sends.at(3))["text"].toString()};
        retried.sort();
        QCOMPARE(retried, (QStringList{"one", "two"}));
        QVERIFY(noticeTexts(chat).isEmpty());
    }

    // The stream's copy replaced the echo before the error reply came: nothing is removed, but the
    // notice and the draft still appear.
    void errorAfterTheStreamReplacedTheEcho() {
        FakeServer fake;
        // The 400 ms delay leaves time to apply the stream's copy before the error arrives.
        fake.queue("POST", "/api/send", reply(200, R"({"code":"slow"})", 400));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        auto task = chat.say("quick");
        const qint64 at = chat.rows().first().asItem()->at;
        // The copy carries the server's own time, here 5 ms after the echo's, so the two cannot be
        // paired by equal times. An echo with id i1000l would give way to i1005 in the same single
        // row.
        chat.applyLine(dataLine({{"t", "item"}, {"item", item(at + 5, "me", "quick")}}));
        QCOMPARE(rowIds(chat), QStringList{"i" + QString::number(at + 5)});
        QVERIFY(finish(task));
        // The notice adds a row of its own, so just the first row is compared: the server stored
        // this message, and the late error must not take it away.
        QCOMPARE(rowIds(chat).first(), "i" + QString::number(at + 5));
        QCOMPARE(noticeTexts(chat), QStringList{L::notice()["slow"]});
        QCOMPARE(chat.ripristino(), std::optional<QString>("quick"));
    }

    // A send settles against the conversation it was made in: after a switch its retry still goes
    // there and nothing is removed from the conversation now shown, while the draft, "left" and the
    // notice reach the user where they are.
    void settlesInItsOwnConversation() {
        FakeServer fake;
        fake.setDefault("GET", "/api/state", reply(200, "{}"));
        // The first post parks the send, which leaves it open across the switch; the second reply
        // then fails the retry.
        fake.queue("POST", "/api/send", reply(200, R"({"code":"robot"})"));
        fake.queue("POST", "/api/send", reply(200, R"({"code":"slow","left":2})"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake, "{}", QStringLiteral("77")));
        auto task = chat.say("in the deep dive");
        // A copy, not a reference: the switch below replaces the rows this item is read from.
        const Item echo = *chat.rows().last().asItem();
        QTRY_VERIFY(chat.needsHuman());

        QVERIFY(finish(chat.open(std::nullopt)));
        // A row of the main chat that happens to carry the same identity as the echo.
        chat.rowModel()->append(Row::item(echo));
        // Answered after the switch, so the retry and its failure both happen while the main chat
        // is shown. Removing the echo by identity alone would now take the row just appended.
        chat.humanDone(QVariant("tok"));
        QVERIFY(finish(task));

        const auto sends = fake.requests("/api/send");
        QCOMPARE(sends.size(), 2);
        // Both posts carry c=77, although the main chat, which has no selector, was open when the
        // second went out.
        QCOMPARE(sends.at(0).query.queryItemValue("c"), "77");
        QCOMPARE(sends.at(1).query.queryItemValue("c"), "77");
        QCOMPARE(bodyOf(sends.at(1))["turnstile"].toString(), "tok");
        // The planted row survives, while the notice, the draft and "left" below show up in the
        // chat now open.
        QCOMPARE(chat.items(), QList<Item>{echo});
        QCOMPARE(noticeTexts(chat), QStringList{L::notice()["slow"]});
        QCOMPARE(chat.ripristino(), std::optional<QString>("in the deep dive"));
        QCOMPARE(chat.left(), std::optional<qint64>(2));
    }

    // The first post of a send goes to its own conversation too, even when a slow typing ping holds it
    // back until the user has switched.
    void firstPostGoesToItsConversation() {
        FakeServer fake;
        fake.setDefault("GET", "/api/state", reply(200, "{}"));
        fake.queue("POST", "/api/typing", reply(200, "{}", 600));
        fake.setDefault("POST", "/api/send", reply(200, "{}"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake, "{}", QStringLiteral("77")));
        chat.typed(1);
        // The ping must have reached the server before say() is called, otherwise there would be
        // nothing to hold the send back.
        QVERIFY(fake.waitFor("/api/typing", 1));
        auto task = chat.say("late");
        // The switch is meant to finish within the ping's 600 ms, so the post leaves with the main
        // chat already open. Its selector must therefore have been fixed when say() was called.
        QVERIFY(finish(chat.open(std::nullopt)));
        QVERIFY(finish(task));
        QCOMPARE(fake.requests("/api/send").first().query.queryItemValue("c"), "77");
    }

    // Sends made within one millisecond have echoes of their own: one failing removes only its own.
    void echoesOfOneMillisecond() {
        FakeServer fake;
        fake.queue("POST", "/api/send", reply(500, "{}"));
        fake.queue("POST", "/api/send", reply(200, "{}"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        const qint64 tick = QDateTime::currentMSecsSinceEpoch();
        // Spins until the clock's millisecond changes. Both sends then start at the beginning of a
        // fresh one and have the best chance of sharing it.
        while (QDateTime::currentMSecsSinceEpoch() == tick) {
        }
        auto first = chat.say("one");
        auto second = chat.say("two");
        const QStringList ids = rowIds(chat);
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids.at(0) != ids.at(1));
        // Strictly later, even when the clock gave both sends the same time. The id is built from
        // this value, so equal times would give two rows one identity.
        QVERIFY(chat.items().at(0).at < chat.items().at(1).at);
        // The form of an echo's id: a time of 1000 gives i1000l.
        QVERIFY(ids.at(1) == "i" + QString::number(chat.items().at(1).at) + "l");
        QVERIFY(finish(first) && finish(second));
        // The server took whichever came first as the failing one.
        QCOMPARE(chat.items().size(), 1);
        QCOMPARE(noticeTexts(chat), QStringList{L::notice()["tired"]});
        // Two connections may arrive in either order, so the restored draft tells which send
        // failed, and the other text must be the one still shown.
        QCOMPARE(chat.items().first().ev.text, chat.ripristino() == u"one" ? "two" : "one");
    }

    // A ping at most every 1.5 s while the draft grows; an emptied draft pings at once. Keys typed all
    // through the window after a ping send nothing until the window has passed.
    void typingPings() {
        FakeServer fake;
        fake.setDefault("POST", "/api/typing", reply(200, "{}"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        chat.typed(3); // the first is due at once
        QVERIFY(fake.waitFor("/api/typing", 1));
        // Started before the emptied draft is reported, so the time measured is never shorter than
        // the real gap between the two pings.
        QElapsedTimer sinceEmpty;
        sinceEmpty.start();
        chat.typed(0); // an emptied draft always pings
        QVERIFY(fake.waitFor("/api/typing", 2));
        // A key every 20 ms: the first ping they make comes 1.5 s after the emptied draft's.
        qint64 len = 1;
        // The draft grows by one with each key, so the length in a ping tells when it was made.
        // The 10 s bound ends the loop if no third ping comes.
        while (fake.count("/api/typing") < 3 && sinceEmpty.elapsed() < 10000) {
            chat.typed(len++);
            QTest::qWait(20);
        }
        QVERIFY(fake.waitFor("/api/typing", 3));
        // About 75 keys at 20 ms each fit into the 1.5 s, and none of them may ping.
        QVERIFY2(sinceEmpty.elapsed() >= 1500, qPrintable(QString::number(sinceEmpty.elapsed())));
        const QList<FakeServer::Request> pings = fake.requests("/api/typing");
        QCOMPARE(bodyOf(pings.at(0))["len"].toInt(), 3);
        QCOMPARE(bodyOf(pings.at(1))["len"].toInt(), 0);
        // The ping carries the length at the time it is sent. A 1 here would mean that the first
        // key's ping had been sent or kept for later.
        QVERIFY(bodyOf(pings.at(2))["len"].toInt() > 1); // not the first key after the emptied draft
        QCOMPARE(pings.size(), 3);
    }

    void sendWaitsForASlowTypingPing() {
        FakeServer fake;
        fake.queue("POST", "/api/typing", reply(200, "{}", 600));
        fake.setDefault("POST", "/api/send", reply(200, "{}"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        chat.typed(2);
        QVERIFY(fake.waitFor("/api/typing", 1));
        auto task = chat.say("after the ping");
        // Half of the ping's 600 ms: long enough for a send that did not wait to arrive, short
        // enough for the ping to be still running.
        QTest::qWait(300);
        QCOMPARE(fake.requests("/api/send").size(), 0); // the ping's request is still running
        QVERIFY(finish(task));
        QCOMPARE(fake.requests("/api/send").size(), 1);
    }

    // --- message actions

    void rate_data() {
        QTest::addColumn<QVariant>("fbBefore");
        QTest::addColumn<int>("v");
        QTest::addColumn<QVariant>("fbAfter");
        QTest::addColumn<QStringList>("moods");
        QTest::newRow("good") << QVariant() << 1 << QVariant(1) << QStringList{"happy 1400"};
        QTest::newRow("bad") << QVariant() << -1 << QVariant(-1) << QStringList{"deluso 1400"};
        // Taking a rating back is sent as 0, but the message ends with no rating at all, not with
        // a stored 0, and the mascot does not react.
        QTest::newRow("good again clears") << QVariant(1) << 0 << QVariant() << QStringList{};
    }
    void rate() {
        QFETCH(QVariant, fbBefore);
        QFETCH(int, v);
        QFETCH(QVariant, fbAfter);
        QFETCH(QStringList, moods);
        FakeServer fake;
        fake.setDefault("POST", "/api/feedback", reply(200, "{}"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QSignalSpy mascot(&chat, &Chat::mood);
        Item answer = message(1000, "ai", "answer");
        if (fbBefore.isValid()) answer.fb = fbBefore.toLongLong();
        chat.rowModel()->append(Row::item(answer));
        QVERIFY(finish(chat.rate(answer, v)));
        const QJsonObject body = bodyOf(fake.requests("/api/feedback").first());
        QCOMPARE(body["at"].toInteger(), 1000);
        QCOMPARE(body["v"].toInt(), v);
        const Item &after = *chat.rows().first().asItem();
        // Compared as variants, so that a missing rating differs from a rating of 0.
        QCOMPARE(after.fb ? QVariant(*after.fb) : QVariant(), fbAfter);
        QCOMPARE(moodsOf(mascot), moods);
    }

    void rateLeavesAChangedMessageAlone() {
        FakeServer fake;
        // The 200 ms hold the reply back until the row has been replaced below.
        fake.setDefault("POST", "/api/feedback", reply(200, "{}", 200));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        Item answer = message(1000, "ai", "answer");
        chat.rowModel()->append(Row::item(answer));
        auto task = chat.rate(answer, 1);
        Item starred = answer;
        starred.star = true;
        // The row no longer equals the message that was rated. Writing the rated copy back would
        // lose the star, so the rating is not applied even though the server accepted it.
        chat.rowModel()->replace(0, Row::item(starred)); // changed while the request runs
        QVERIFY(finish(task));
        QCOMPARE(chat.rows().first().asItem()->fb, std::nullopt);
    }

    void star_data() {
        QTest::addColumn<QVariant>("starBefore");
        QTest::addColumn<QByteArray>("replyBody");
        QTest::addColumn<bool>("sentV");
        QTest::addColumn<QVariant>("starAfter");
        QTest::addColumn<QStringList>("moods");
        QTest::newRow("confirmed") << QVariant() << QByteArray(R"({"star":true})") << true << QVariant(true)
                                   << QStringList{"happy 1200"};
        // The reply decides, not the request: the app asked for a star, the server said no, so no
        // star is set and there is no mood.
        QTest::newRow("refused") << QVariant() << QByteArray(R"({"star":false})") << true << QVariant()
                                 << QStringList{};
        // The value sent is the opposite of the current star, so a starred message sends false.
        // Afterwards the star is absent, not stored as false.
        QTest::newRow("unstar") << QVariant(true) << QByteArray(R"({"star":false})") << false << QVariant()
                                << QStringList{};
        // A reply without the key confirms nothing, so the star is not set although the status is
        // 200.
        QTest::newRow("no star key") << QVariant() << QByteArray("{}") << true << QVariant() << QStringList{};
    }
    void star() {
        QFETCH(QVariant, starBefore);
        QFETCH(QByteArray, replyBody);
        QFETCH(bool, sentV);
        QFETCH(QVariant, starAfter);
        QFETCH(QStringList, moods);
        FakeServer fake;
        fake.setDefault("POST", "/api/star", reply(200, replyBody));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QSignalSpy mascot(&chat, &Chat::mood);
        Item m = message(2000, "ai", "worth keeping");
        if (starBefore.isValid()) m.star = true;
        chat.rowModel()->append(Row::item(m));
        QVERIFY(finish(chat.star(m)));
        QCOMPARE(bodyOf(fake.requests("/api/star").first())["v"].toBool(), sentV);
        const Item &after = *chat.rows().first().asItem();
        QCOMPARE(after.star ? QVariant(*after.star) : QVariant(), starAfter);
        QCOMPARE(moodsOf(mascot), moods);
    }

    void forget_data() {
        QTest::addColumn<int>("which"); // index of the memory forgotten, -1: one not in the list
        QTest::addColumn<QByteArray>("replyBody");
        QTest::addColumn<QStringList>("after");
        const QByteArray newList = R"({"memories":[{"text":"likes chess"}]})";
        // The server's list replaces the app's as a whole: three facts become the one it returned,
        // not the old list less the forgotten one.
        QTest::newRow("third fact") << 2 << newList << QStringList{"likes chess"};
        // A memory the app does not hold has no index to send, so no request goes out and the
        // reply set for it stays unused.
        QTest::newRow("not in the list") << -1 << newList << QStringList{"a", "b", "c"};
        QTest::newRow("memories a string")
            << 2 << QByteArray(R"({"memories":"x"})") << QStringList{"a", "b", "c"};
        // Null is not an empty list: it leaves the three facts in place, as the string does.
        QTest::newRow("memories null")
            << 2 << QByteArray(R"({"memories":null})") << QStringList{"a", "b", "c"};
        // One element without a text makes the whole list unusable, so the old one is kept rather
        // than replaced by a partial one.
        QTest::newRow("bad element") << 2 << QByteArray(R"({"memories":[{"at":1}]})")
                                     << QStringList{"a", "b", "c"};
    }
    void forget() {
        QFETCH(int, which);
        QFETCH(QByteArray, replyBody);
        QFETCH(QStringList, after);
        FakeServer fake;
        fake.setDefault("POST", "/api/forget", reply(200, replyBody));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake, R"({"memories":[{"text":"a"},{"text":"b","at":5},{"text":"c"}]})"));
        QCOMPARE(chat.memories().size(), 3);
        // For -1 this is a memory that matches none of the three opened above.
        const Memory gone = which >= 0 ? chat.memories().at(which) : Memory{"never said", 9, std::nullopt};
        QVERIFY(finish(chat.forget(gone)));
        const auto posts = fake.requests("/api/forget");
        QCOMPARE(posts.size(), which >= 0 ? 1 : 0);
        if (which >= 0) {
            // Index and text go out together, so the request names the fact as well as its place
            // in the list.
            QCOMPARE(bodyOf(posts.first())["i"].toInt(), which);
            QCOMPARE(bodyOf(posts.first())["text"].toString(), gone.text);
        }
        QStringList texts;
        for (const Memory &m : chat.memories())
            texts << m.text;
        QCOMPARE(texts, after);
    }

    void resetEndsInTheMainChat_data() {
        QTest::addColumn<int>("resetStatus");
        QTest::newRow("accepted") << 200;
        // A refused reset leaves the deep dive as well: both rows expect the same requests and the
        // same end.
        QTest::newRow("failed") << 500;
    }
    void resetEndsInTheMainChat() {
        QFETCH(int, resetStatus);
        FakeServer fake;
        fake.setDefault("GET", "/api/state", reply(200, R"({"branch":{"at":77,"title":"Deep"}})"));
        fake.setDefault("POST", "/api/reset", reply(resetStatus, "{}"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake, R"({"branch":{"at":77,"title":"Deep"}})", QStringLiteral("77")));
        // Drops the requests made while opening 77, which carried the selector too, so the log
        // starts at the reset.
        fake.clearLog();
        QVERIFY(finish(chat.reset()));
        const auto log = fake.requests();
        QVERIFY(log.size() >= 2);
        QCOMPARE(log.at(0).path, "/api/reset");
        QCOMPARE(log.at(0).query.queryItemValue("c"), "77"); // sent for the open deep dive
        // Then the main chat opens: its stream and its state, without the selector.
        QVERIFY(fake.count("/api/state") >= 1);
        // The selector must be gone from each request after the reset, not just from the first
        // one.
        for (const auto &r : log.mid(1))
            QVERIFY(!r.query.hasQueryItem("c"));
        // No conversation is selected any more, which is how the main chat is represented.
        QCOMPARE(chat.c(), std::nullopt);
    }

    void download_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("bytes");
        QTest::newRow("200") << "/api/file/1" << 200 << true;
        // Success is 200 alone. The fake server sends the same bytes with the other statuses, so
        // the result must come from the status and not from whether a body arrived.
        QTest::newRow("206") << "/api/file/1" << 206 << false;
        QTest::newRow("304") << "/api/file/1" << 304 << false;
        QTest::newRow("404") << "/api/file/1" << 404 << false;
        // A path has to start with a slash. Joined to the base address, one that starts with @
        // would turn the base's host and port into user info and name a different host.
        QTest::newRow("no leading slash") << "@evil.example/api/file/1" << 200 << false;
    }
    void download() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(bool, bytes);
        FakeServer fake;
        fake.setDefault("GET", "/api/file/1", FakeServer::Reply{status, "PDF-BYTES", "application/pdf", 0});
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        // Two levels: the outer optional is filled when the task has ended, the inner one when the
        // download gave bytes. An empty inner value is thus a finished download without a file.
        std::optional<std::optional<QByteArray>> result;
        QVERIFY(finish(keep(chat.download(path), result)));
        // finish() has returned true by now, so keep() has filled the outer optional and it can be
        // read.
        const std::optional<QByteArray> got = *result;
        QCOMPARE(got.has_value(), bytes);
        if (bytes) QCOMPARE(*got, QByteArray("PDF-BYTES"));
        if (!path.startsWith('/')) QVERIFY(fake.requests().isEmpty()); // nothing was sent anywhere
    }
};

QTEST_GUILESS_MAIN(TstChatSend)
#include "tst_chat_send.moc"
