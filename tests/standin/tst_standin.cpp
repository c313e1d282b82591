// The stand-in chat server at the HTTP level: its routes and their records, the error codes of a send,
// the event stream, and its state on disk, each against the real program.
#include "StandinCalls.h"
#include "StandinFixture.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Searches in list order and returns the first match, or an empty object when nothing has that
// time. Callers must check for the empty object before they look at a field, because a field of an
// empty object reads as undefined.
QJsonObject itemAt(const QJsonArray &items, qint64 at) {
    for (const QJsonValue &item : items)
        if (item.toObject().value(QLatin1String("at")).toInteger() == at) return item.toObject();
    return {};
}

// Asks the program anew, so the result is the last item at this moment. An empty conversation
// gives an empty object, since last() on an empty array is not allowed.
QJsonObject lastItem(const Standin &standin, const QString &query = {}) {
    const QJsonArray items = itemsOf(standin, query);
    return items.isEmpty() ? QJsonObject() : items.last().toObject();
}

// Keeps the order and the number of the memories: one without a text becomes an empty string, so a
// comparison with the expected list still notices it.
QStringList texts(const QJsonArray &memories) {
    QStringList out;
    for (const QJsonValue &m : memories)
        out.append(m.toObject().value(QLatin1String("text")).toString());
    return out;
}

// Returns as soon as the send itself is replied to, without waiting for the assistant as
// sendAndWait() does. Tests use it to act while an answer is still being played.
QJsonObject send(const Standin &standin, const QString &text, const QString &query = {}) {
    return httpPost(standin.url(QStringLiteral("/api/send") + query), {{"text", text}}).json();
}

// An event stream on a socket of its own: the app's HTTP stack would hold back all but six at a time.
std::unique_ptr<QTcpSocket> openStream(int port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    // The blank line ends the request, and there is no "Connection: close", so the stream stays
    // open as long as the socket lives. If the connection fails nothing is written, and statusOf()
    // then reports -1.
    if (socket->waitForConnected(30000)) socket->write("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    return socket;
}

// The status of the answer on a socket once its first line has come; -1 when none came.
int statusOf(QTcpSocket &socket) {
    // Takes the bytes off the socket, so a second call on the same stream would no longer find the
    // status line.
    QByteArray head = socket.readAll();
    while (!head.contains("\r\n") && socket.waitForReadyRead(30000))
        head += socket.readAll();
    // "HTTP/1.1 " is nine characters long, so the three from index 9 are the status: "HTTP/1.1 503
    // ..." gives 503.
    return head.startsWith("HTTP/1.1 ") ? head.mid(9, 3).toInt() : -1;
}

// A main chat with one exchange and a deep dive opened from its answer, as an earlier run leaves them.
void writeConversations(const Standin &standin) {
    // Call this before start(), so that the program finds the files as an earlier run would have
    // left them. The times matter to the tests: 1000 is the user's message, 1001 an answer without
    // a rating, 1002 an answer already rated 1.
    standin.writeData(QStringLiteral("conversations/main.json"),
                      quoted("{'items':[{'at':1000,'from':'me','ev':{'type':'bubble','text':'hi'}},"
                             "{'at':1001,'from':'ai','ev':{'type':'bubble','text':'hello'}},"
                             "{'at':1002,'from':'ai','ev':{'type':'bubble','text':'rated'},'fb':1}]}"));
    // The deep dive is tied to its message by the time 1001, which is its entry here, the name of
    // its conversation file and the value of "c" in requests.
    standin.writeData(QStringLiteral("branches.json"), quoted("[{'at':1001,'title':'hello'}]"));
    // The times here start at 2000, so none of them also occurs in the main chat. A request that
    // looked in the wrong conversation would not find its message.
    standin.writeData(
        QStringLiteral("conversations/1001.json"),
        quoted("{'items':[{'at':2000,'from':'me','ev':{'type':'bubble','text':'more?'}},"
               "{'at':2001,'from':'ai','ev':{'type':'bubble','text':'sure'}},"
               "{'at':2002,'from':'ai','ev':{'type':'bubble','text':'starred'},'star':true}]}"));
}

} // namespace

// Runs the real program and talks to it over HTTP. A test that changes state starts a Standin of
// its own, writes any earlier data before start(), opens an EventLog before it sends, waits for
// the idle event and then compares what /api/state returns. Tests that only look at answers share
// one instance, started in initTestCase() and ended in cleanupTestCase(). Larger sets of cases are
// tables in the _data slots, whose column names the test must fetch unchanged.
class TstStandin : public QObject {
    Q_OBJECT

    // For the tests that store nothing.
    std::unique_ptr<Standin> m_shared;

private slots:
    // QtTest calls this before the first test and runs none of them if it fails, so a missing
    // program gives one clear message instead of a failure per test.
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("LUMETTO_STANDIN"), "LUMETTO_STANDIN names the program");
        m_shared = std::make_unique<Standin>();
        // A file beside the folders that hold messages' files: a path escape from them would reach it.
        m_shared->writeData(QStringLiteral("quota.json"), quoted("{'day':'2000-01-01','used':7}"));
        QVERIFY(m_shared->start());
    }

    // Ends the shared program once the last test is done. QtTest calls this after a failed
    // initTestCase() too, when the pointer may still be null; reset() accepts that.
    void cleanupTestCase() { m_shared.reset(); }

    // Each row is one request and what its answer must look like. The column "says" is only a part
    // of the body, so a row need not spell out a whole state or error text.
    void requests_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("post"); // null: a GET written by hand on the socket
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("says");

        // get is default-constructed and therefore null, which requests() takes as the sign for a
        // GET. A POST with an empty body would need an empty but non-null array.
        const QByteArray get, json = "application/json";
        QTest::newRow("state") << QByteArray("/api/state") << get << 200 << json << quoted("'items':[]");
        QTest::newRow("state, selector not digits")
            << QByteArray("/api/state?c=abc") << get << 400 << json << QByteArray("error");
        // Decoded, the selector is "../conversations/main", which would lead back to the main
        // chat's own file if it were joined to the folder of conversations. It must fail as "not
        // digits" before it becomes part of a file name.
        QTest::newRow("state, selector with a path") << QByteArray("/api/state?c=..%2Fconversations%2Fmain")
                                                     << get << 400 << json << QByteArray("error");
        QTest::newRow("state, negative selector")
            << QByteArray("/api/state?c=-1") << get << 400 << json << QByteArray("error");
        // An empty selector is an error and not the same as none: without "c" the request is about
        // the main chat, as in the first row.
        QTest::newRow("state, empty selector")
            << QByteArray("/api/state?c=") << get << 400 << json << QByteArray("error");
        QTest::newRow("state, two selectors")
            << QByteArray("/api/state?c=1&c=2") << get << 400 << json << QByteArray("error");
        // Here the selector is well formed, so the answer is 404 and not 400: there is no message
        // 42 from which a deep dive could open.
        QTest::newRow("state, no such deep dive")
            << QByteArray("/api/state?c=42") << get << 404 << json << QByteArray("error");
        QTest::newRow("events, selector not digits")
            << QByteArray("/api/events?c=x") << get << 400 << json << QByteArray("error");
        QTest::newRow("send, selector with a path")
            << QByteArray("/api/send?c=../1") << quoted("{'text':'hi','tz':'UTC'}") << 400 << json
            << QByteArray("error");
        QTest::newRow("send, body not JSON")
            << QByteArray("/api/send") << QByteArray("hello") << 400 << json << QByteArray("error");
        QTest::newRow("send, body not an object")
            << QByteArray("/api/send") << QByteArray("[1]") << 400 << json << QByteArray("error");
        // Looks for "tz" in the answer, so the request must be refused for the missing time zone
        // and not for some other reason.
        QTest::newRow("send, no time zone")
            << QByteArray("/api/send") << quoted("{'text':'hi'}") << 400 << json << QByteArray("tz");
        QTest::newRow("send, text not a string") << QByteArray("/api/send") << quoted("{'text':5,'tz':'UTC'}")
                                                 << 400 << json << QByteArray("error");
        QTest::newRow("send, audio not a data URL")
            << QByteArray("/api/send") << quoted("{'text':'','audio':'file:///etc/passwd','tz':'UTC'}") << 400
            << json << QByteArray("audio");
        // The byte C3 opens a two-byte UTF-8 sequence, but 28 is a plain "(" and cannot continue
        // it.
        QTest::newRow("send, invalid UTF-8")
            << QByteArray("/api/send") << QByteArray("{\"text\":\"\xC3\x28\",\"tz\":\"UTC\"}") << 400 << json
            << QByteArray("error");
        QTest::newRow("typing") << QByteArray("/api/typing") << quoted("{'len':3,'tz':'UTC'}") << 200 << json
                                << QByteArray("{}");
        // No message has the time 1 either, so the 400 shows that the value is checked before the
        // message is looked up. The next row sends the same time with a valid rating and gets 404.
        QTest::newRow("feedback, rating out of range")
            << QByteArray("/api/feedback") << quoted("{'at':1,'v':2,'tz':'UTC'}") << 400 << json
            << QByteArray("error");
        QTest::newRow("feedback, no such message")
            << QByteArray("/api/feedback") << quoted("{'at':1,'v':1,'tz':'UTC'}") << 404 << json
            << QByteArray("error");
        // The position is the string '0'. It must not be converted to the number 0, which would
        // name the first memory.
        QTest::newRow("forget, position not a number")
            << QByteArray("/api/forget") << quoted("{'i':'0','tz':'UTC'}") << 400 << json
            << QByteArray("error");
        QTest::newRow("file, unknown")
            << QByteArray("/api/file/123") << get << 404 << json << QByteArray("error");
        // These targets go out byte for byte through rawGet(), because a URL class or an HTTP
        // client may resolve the dots before the request leaves.
        QTest::newRow("file, dot-dot")
            << QByteArray("/api/file/../quota.json") << get << 404 << json << QByteArray("error");
        // %2e and %2f decode to "." and "/", so this is the row above once more for a server that
        // decodes the path after matching it.
        QTest::newRow("file, encoded dot-dot")
            << QByteArray("/api/file/%2e%2e%2fquota.json") << get << 404 << json << QByteArray("error");
        // Starts like a valid file number, to catch a check that looks only at the beginning of
        // the name.
        QTest::newRow("file, digits then dot-dot")
            << QByteArray("/api/file/1/../../quota.json") << get << 404 << json << QByteArray("error");
        QTest::newRow("audio, encoded dot-dot")
            << QByteArray("/api/audio/..%2F..%2Fquota.json") << get << 404 << json << QByteArray("error");
        QTest::newRow("lessons on") << QByteArray("/lezione") << get << 200 << json << quoted("{'ok':true}");
        // The query must not keep the path from matching. The content type is compared whole,
        // including its charset.
        QTest::newRow("widget script")
            << QByteArray("/turnstile/v0/api.js?onload=go") << get << 200
            << QByteArray("text/javascript; charset=utf-8") << QByteArray("turnstile");
        QTest::newRow("unknown path") << QByteArray("/nothing") << get << 404 << json << QByteArray("error");
    }

    void requests() {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, post);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, says);

        // isNull() and not isEmpty(): only the null array of the GET rows may choose the raw
        // request.
        const HttpResult result = post.isNull()
                                      ? rawGet(m_shared->port(), target)
                                      : httpPostBytes(m_shared->url(QString::fromLatin1(target)), post);
        // The status is optional and missing when no answer came. -1 stands for that and equals
        // none of the expected values.
        QCOMPARE(result.status.value_or(-1), status);
        QCOMPARE(result.contentType, contentType);
        QVERIFY2(result.body.contains(says), result.body.constData());
        // "used" is a key of the quota.json that initTestCase() wrote. Finding it in a body means
        // that the file was served, even if the status and the type looked right.
        QVERIFY2(!result.body.contains("used"), "a path escaped the data folder");
    }

    void lessonsOff() {
        // Options are given when a Standin is made, so the shared instance cannot serve here. The
        // row "lessons on" in requests_data() checks the same route without the option.
        Standin standin({"--no-lab"});
        QVERIFY(standin.start());
        const HttpResult result = httpGet(standin.url(QStringLiteral("/lezione")));
        QCOMPARE(result.status.value_or(-1), 404);
        QVERIFY(result.json().contains(QLatin1String("error")));
    }

    // A sent message is stored in the record form the app reads, with what it carries.
    void sendStoresMessage() {
        // The limit makes the count easy to follow: 5 allowed, 4 left after the first message, 2
        // left after all three.
        Standin standin({"--limit", "5"});
        QVERIFY(standin.start());

        // toInt(-1) keeps a missing "left" apart from a real 0.
        QCOMPARE(sendAndWait(standin, {{"text", "hello there"}}).value(QLatin1String("left")).toInt(-1), 4);
        const QJsonObject answer = lastItem(standin);
        QCOMPARE(answer.value(QLatin1String("from")).toString(), u"ai");
        // The time of a message is also its identifier. The next message names this answer by it
        // in "reply".
        const qint64 answerAt = answer.value(QLatin1String("at")).toInteger();

        // Also carries "text" and "cut", which are sent but must not come back: the stored record
        // is expected to hold only the name, the kind and the pages.
        const QJsonObject doc{
            {"name", "notes.pdf"}, {"kind", "pdf"}, {"pages", 3}, {"text", "long text"}, {"cut", false}};
        // sendAndWait() returns an empty object when the send fails or no idle follows, so a
        // non-empty one means accepted and answered.
        QVERIFY(!sendAndWait(standin, {{"text", "about that"},
                                       {"reply", answerAt},
                                       {"image", "data:image/jpeg;base64,/9j/"},
                                       {"doc", doc}})
                     .isEmpty());
        QVERIFY(!sendAndWait(standin, {{"text", ""}, {"audio", "data:audio/mp4;base64,AAECAw=="}}).isEmpty());

        const QJsonObject state = stateOf(standin);
        QCOMPARE(state.value(QLatin1String("left")).toInt(-1), 2);
        QCOMPARE(state.value(QLatin1String("limit")).toInt(-1), 5);
        const QJsonArray items = state.value(QLatin1String("items")).toArray();
        // The loop below skips the assistant's items and hands the user's out in order: the first
        // fills first, the next second, and a later one goes to voice.
        QJsonObject first, second, voice;
        qint64 previous = 0;
        for (const QJsonValue &v : items) {
            const QJsonObject item = v.toObject();
            // Two messages with the same time could not be told apart by a reply, a rating or a
            // deep dive, so equal times fail as well as falling ones. Starting from 0 also rejects
            // a missing time.
            QVERIFY2(item.value(QLatin1String("at")).toInteger() > previous, "times are strictly increasing");
            previous = item.value(QLatin1String("at")).toInteger();
            QVERIFY(item.value(QLatin1String("ev")).toObject().value(QLatin1String("text")).isString());
            if (item.value(QLatin1String("from")).toString() != u"me") continue;
            (first.isEmpty() ? first : second.isEmpty() ? second : voice) = item;
        }
        QCOMPARE(first.value(QLatin1String("ev")).toObject(),
                 (QJsonObject{{"type", "bubble"}, {"text", "hello there"}}));
        // The message sent only the number of the one it replies to. The record holds a copy of
        // that message's sender and text too, so it can be shown without a lookup.
        QCOMPARE(second.value(QLatin1String("reply")).toObject(),
                 (QJsonObject{
                     {"at", answerAt},
                     {"from", "ai"},
                     {"text", answer.value(QLatin1String("ev")).toObject().value(QLatin1String("text"))}}));
        QCOMPARE(second.value(QLatin1String("image")).toString(), u"data:image/jpeg;base64,/9j/");
        QCOMPARE(second.value(QLatin1String("doc")).toObject(),
                 (QJsonObject{{"name", "notes.pdf"}, {"kind", "pdf"}, {"pages", 3}}));
        // With audio the type is "voice" instead of "bubble", and the empty text is kept as a
        // string, which the check in the loop relies on.
        QCOMPARE(voice.value(QLatin1String("ev")).toObject(), (QJsonObject{{"type", "voice"}, {"text", ""}}));

        // The audio went in as a data URL but is stored as a path on the server, which can be
        // fetched like any other route. The image above keeps its data URL.
        const HttpResult audio = httpGet(standin.url(voice.value(QLatin1String("audio")).toString()));
        QCOMPARE(audio.status.value_or(-1), 200);
        // The base64 text "AAECAw==" that was sent stands for exactly these four bytes.
        QCOMPARE(audio.body, QByteArray::fromHex("00010203"));
        QCOMPARE(audio.contentType, QByteArray("audio/mp4"));
    }

    // Text comes back exactly as sent, whatever escapes the body used.
    void textRoundTrip() {
        Standin standin;
        QVERIFY(standin.start());
        // Opened before the send. A stream opened later could miss the idle event, and the wait
        // would then run out.
        EventLog log(standin.url(QStringLiteral("/api/events")));
        // The C++ compiler halves the backslashes, so the server receives JSON escapes. The body
        // mixes a surrogate pair for one emoji, the same "è" once as an escape and once as raw
        // UTF-8 bytes, an escaped slash and the control character U+0001.
        const QByteArray body =
            "{\"text\":\"\\ud83d\\ude00 \\u00e8 \xc3\xa8 \\\"q\\\" \\\\ \\/ \\n\\t\\u0001\",\"tz\":\"UTC\"}";
        QCOMPARE(httpPostBytes(standin.url(QStringLiteral("/api/send")), body).status.value_or(-1), 200);
        QVERIFY(log.waitForIdle());
        // The pair d83d de00 becomes the single code point U+1F600, in UTF-8 the four bytes f0 9f
        // 98 80. Both spellings of "è" end up as c3 a8.
        const QString expected = QString::fromUtf8("\xf0\x9f\x98\x80 \xc3\xa8 \xc3\xa8 \"q\" \\ / \n\t\x01");
        // The first item is the user's own message; the assistant's answer comes after it.
        QCOMPARE(itemsOf(standin)
                     .first()
                     .toObject()
                     .value(QLatin1String("ev"))
                     .toObject()
                     .value(QLatin1String("text"))
                     .toString(),
                 expected);

        const QByteArray lone = "{\"text\":\"\\ud83d\",\"tz\":\"UTC\"}"; // half a surrogate pair
        // Half a pair is no character and has no UTF-8 form, so the text could not be given back
        // as it was sent. The request is refused instead of storing a replacement.
        QCOMPARE(httpPostBytes(standin.url(QStringLiteral("/api/send")), lone).status.value_or(-1), 400);
    }

    // Every open stream of a conversation gets its events, in order; other conversations get none.
    void stream() {
        Standin standin;
        writeConversations(standin);
        QVERIFY(standin.start());
        // Two streams on the main chat and one on the deep dive: the first two must agree with
        // each other, the third must stay silent.
        EventLog first(standin.url(QStringLiteral("/api/events"))),
            second(standin.url(QStringLiteral("/api/events")));
        EventLog deep(standin.url(QStringLiteral("/api/events?c=1001")));
        // Must hold before the send, or a stream that joined late would lack the first events and
        // the comparisons below would fail for the wrong reason.
        QVERIFY(first.connected() && second.connected() && deep.connected());

        QCOMPARE(httpPost(standin.url(QStringLiteral("/api/send")), {{"text", "hello"}}).status.value_or(-1),
                 200);
        QVERIFY(first.waitForIdle());
        QVERIFY(second.waitForIdle());

        // The expected order is "writing", then the user's item, then a "state" while the
        // assistant thinks, the assistant's items, and a last "state" once it is idle.
        const QStringList kinds = first.kinds();
        QCOMPARE(kinds.first(), u"writing");
        QCOMPARE(kinds.at(1), u"item");
        const QList<QJsonObject> items = first.of(QStringLiteral("item"));
        QVERIFY(items.size() >= 2);
        QCOMPARE(
            items.first().value(QLatin1String("item")).toObject().value(QLatin1String("from")).toString(),
            u"me");
        QCOMPARE(items.last().value(QLatin1String("item")).toObject().value(QLatin1String("from")).toString(),
                 u"ai");
        QVERIFY(kinds.indexOf(u"state") > 1); // thinking comes after the user's item
        QCOMPARE(kinds.last(), u"state");
        // Compares the full lists, so the contents and the order of the events must both match.
        QCOMPARE(second.events(), first.events());
        QVERIFY(deep.events().isEmpty());

        // What went out on the stream is what the state holds.
        const QJsonArray stored = itemsOf(standin);
        // The three messages from writeConversations() come first in the stored list. Item n of
        // the stream is therefore stored at 3 + n, which the loop below relies on.
        QCOMPARE(stored.size(), 3 + items.size());
        for (qsizetype n = 0; n < items.size(); ++n)
            QCOMPARE(stored.at(3 + n).toObject(), items.at(n).value(QLatin1String("item")).toObject());

        // The third message of the conversation ("hi" was the first) gets the assistant's feelings and a
        // gesture.
        QVERIFY(first.of(QStringLiteral("feel")).isEmpty());
        // "hi" from the files was the first message and "hello" the second, so this is the third.
        // Just above, no "feel" had come yet.
        QVERIFY(!sendAndWait(standin, {{"text", "and so"}}).isEmpty());
        // This log reads a stream of its own, which may still be on its way: it has the answer once it has
        // seen the answer's idle.
        QVERIFY(first.waitForIdle(2));
        // Exactly one, although the stream has been open since before the second message: the
        // event must not be repeated within an answer.
        const QList<QJsonObject> feel = first.of(QStringLiteral("feel"));
        QCOMPARE(feel.size(), 1);
        QVERIFY(feel.first().value(QLatin1String("s")).isObject());
        QVERIFY(feel.first().value(QLatin1String("more")).isBool());
        QVERIFY(feel.first().value(QLatin1String("deep")).isBool());
        const QJsonObject answer =
            first.of(QStringLiteral("item")).last().value(QLatin1String("item")).toObject();
        QVERIFY(answer.value(QLatin1String("ev")).toObject().value(QLatin1String("corpo")).isString());
    }

    // Each open stream holds one of the server's threads. Past a cap, well below their number, a stream is
    // refused with 503, so every other request still finds a thread; a stream that closes gives its place
    // back.
    void streamCap() {
        // Both numbers are copies of the program's own and must be changed together with them. The
        // test opens 32 streams that are admitted and then tries 32 more, n from 32 to 63, that
        // are refused.
        constexpr int cap = 32, threads = 64; // the stand-in's cap of streams and its server's threads
        Standin standin;
        QVERIFY(standin.start());
        std::vector<std::unique_ptr<QTcpSocket>> streams;
        for (int n = 0; n < cap; ++n) {
            // The vector keeps the sockets alive. Destroying one would close its stream and free
            // its place.
            streams.push_back(openStream(standin.port()));
            // Waiting for the status here means that the stream has been counted before the next
            // one asks, so the cap is reached at a known point.
            QCOMPARE(statusOf(*streams.back()), 200);
        }
        // Without a cap, as many streams as the server has threads would hold them all, and the state
        // below would never be answered.
        for (int n = cap; n < threads; ++n)
            QCOMPARE(statusOf(*openStream(standin.port())), 503);
        QCOMPARE(httpGet(standin.url(QStringLiteral("/api/state"))).status.value_or(-1), 200);

        // The server learns that a client has gone only when it next writes to it: keep asking.
        streams.front()->abort();
        // The closed socket must leave the list, because the check at the end expects those in it
        // to be still connected.
        streams.erase(streams.begin());
        bool admitted = false;
        // Tries four times a second for up to a minute. qWait() also runs the event loop, so that
        // the sockets kept open above notice if they are closed.
        for (QDeadlineTimer deadline(60000); !admitted && !deadline.hasExpired(); QTest::qWait(250)) {
            // Lives for one round only: whether admitted or refused, it is closed before the next
            // try, so the attempts do not pile up.
            std::unique_ptr<QTcpSocket> stream = openStream(standin.port());
            admitted = statusOf(*stream) == 200;
        }
        QVERIFY(admitted);
        // The place came from the stream that was closed. The other 31 must not have been dropped
        // to make room.
        for (const auto &stream : streams)
            QCOMPARE(stream->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(httpGet(standin.url(QStringLiteral("/api/state"))).status.value_or(-1), 200);
    }

    // Answers go out uncompressed whatever the client offers: on loopback compression only costs time,
    // and the library's Brotli costs far more than the body's size.
    void answersAreNotCompressed_data() {
        // A row holds one or more complete header lines without the final line break, which the
        // test adds. The rows vary the case of the header's name and its place among others, since
        // header names ignore case.
        QTest::addColumn<QByteArray>("offer");
        QTest::newRow("br") << QByteArray("Accept-Encoding: br");
        QTest::newRow("gzip") << QByteArray("Accept-Encoding: gzip");
        QTest::newRow("the app's") << QByteArray("Accept-Encoding: gzip, deflate, br");
        QTest::newRow("lower case") << QByteArray("accept-encoding: gzip, deflate, br");
        QTest::newRow("between headers") << QByteArray("X-A: 1\r\nACCEPT-ENCODING: br\r\nX-B: 2");
    }

    void answersAreNotCompressed() {
        QFETCH(QByteArray, offer);
        QTcpSocket socket;
        // The request is written by hand, because an HTTP client would add its own Accept-Encoding
        // and unpack the body before the test could see it.
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_shared->port()));
        QVERIFY(socket.waitForConnected(30000));
        // Sent in two parts, the second after the first was read: the head may come in pieces.
        socket.write("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        // Pushes the first part out now. Otherwise both writes could leave the buffer together and
        // the head would arrive in one piece.
        QVERIFY(socket.waitForBytesWritten(30000));
        // "Connection: close" makes the server end the connection after the answer, which is what
        // ends the reading loop below.
        socket.write(offer + "\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
            answer += socket.readAll();
        // The last bytes can arrive together with the close. The loop then stops on the state of
        // the socket while they still wait in its buffer.
        answer += socket.readAll();
        const qsizetype split = answer.indexOf("\r\n\r\n");
        QVERIFY2(split > 0, answer.constData());
        // Header names may come in any case, so the head is made lower case once and compared with
        // lower-case text.
        const QByteArray head = answer.first(split).toLower();
        QVERIFY2(head.startsWith("http/1.1 200"), head.constData());
        QVERIFY2(!head.contains("content-encoding"), head.constData());
        // The body starts four bytes after the split, past the two line breaks. It is parsed as it
        // came off the wire, so a compressed body would fail here even without its header.
        const QJsonObject state = QJsonDocument::fromJson(answer.mid(split + 4)).object();
        QVERIFY(state.value(QLatin1String("items")).isArray());
    }

    // A request has a limited time to arrive whole: clients that send theirs a byte now and then, never
    // silent for long, are cut off then, however many there are, and cannot hold every thread for as long
    // as they go on. An event stream writes for as long as it is open.
    void slowClientsAreCutOff() {
        // With more clients than threads, the state request below can be answered only if some of
        // them are cut off.
        constexpr int slowClients = 80; // more than the server's threads
        Standin standin({"--read-limit", "1000"});
        QVERIFY(standin.start());
        // Stays open through the whole test, to show at the end that the limit on reading a
        // request does not end a stream whose request is complete.
        EventLog log(standin.url(QStringLiteral("/api/events")));
        QVERIFY(log.connected());
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        for (int n = 0; n < slowClients; ++n) {
            slow.push_back(std::make_unique<QTcpSocket>());
            slow.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(standin.port()));
            QVERIFY(slow.back()->waitForConnected(30000));
            // Stops in the middle of a header's value. The bytes that follow lengthen the value,
            // and the blank line that would complete the request is not sent.
            slow.back()->write("GET /api/state HTTP/1.1\r\nX-Slow: ");
        }
        QTimer trickle;
        // Skips the sockets the server has already closed, as writing to those would only give
        // warnings. The timer is declared after slow and so is destroyed before the sockets its
        // function uses.
        connect(&trickle, &QTimer::timeout, this, [&] {
            for (const auto &socket : slow)
                if (socket->state() == QAbstractSocket::ConnectedState) socket->write("a");
        });
        // A byte every 100 ms keeps the pauses short, so a limit on silence alone would not end
        // these clients. The timer fires only while an event loop runs, as it does in the wait
        // below.
        trickle.start(100);

        QCOMPARE(httpGet(standin.url(QStringLiteral("/api/state"))).status.value_or(-1), 200);
        // Waits for the last of the 80 to be closed, not just for enough of them to free a thread.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(slow.begin(), slow.end(),
                                             [](const auto &socket) {
                                                 return socket->state() == QAbstractSocket::UnconnectedState;
                                             }),
                                 30000);
        QCOMPARE(httpPost(standin.url(QStringLiteral("/api/send")), {{"text", "hello"}}).status.value_or(-1),
                 200);
        // The log was opened before the slow clients came. That it still receives this answer
        // shows that the stream outlived them.
        QVERIFY(log.waitForIdle());
        const QJsonObject item =
            log.of(QStringLiteral("item")).first().value(QLatin1String("item")).toObject();
        QCOMPARE(item.value(QLatin1String("from")).toString(), u"me");
    }

    // Each row sends one request and then looks at one field of one stored message. The times are
    // those that writeConversations() writes.
    void actions_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<qint64>("at");        // the message to look at afterwards
        QTest::addColumn<QString>("field");    // its field
        QTest::addColumn<QJsonValue>("value"); // undefined: absent

        const QString deep = QStringLiteral("?c=1001");
        // Equals what value() returns for a key that is not there, so the same comparison covers a
        // set field and a missing one.
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("rate good") << "/api/feedback" << QString() << QJsonObject{{"at", 1001}, {"v", 1}}
                                   << 200 << QJsonObject{} << qint64(1001) << "fb" << QJsonValue(1);
        QTest::newRow("rate bad") << "/api/feedback" << QString() << QJsonObject{{"at", 1001}, {"v", -1}}
                                  << 200 << QJsonObject{} << qint64(1001) << "fb" << QJsonValue(-1);
        // Message 1002 starts with the rating 1. A 0 must remove the field and not store a 0.
        QTest::newRow("clear a rating") << "/api/feedback" << QString() << QJsonObject{{"at", 1002}, {"v", 0}}
                                        << 200 << QJsonObject{} << qint64(1002) << "fb" << absent;
        // The string "1" is not the number 1. The request fails and the earlier rating must
        // survive it.
        QTest::newRow("rate with a bad value")
            << "/api/feedback" << QString() << QJsonObject{{"at", 1002}, {"v", "1"}} << 400 << QJsonObject{}
            << qint64(1002) << "fb" << QJsonValue(1);
        QTest::newRow("rate in a deep dive") << "/api/feedback" << deep << QJsonObject{{"at", 2001}, {"v", 1}}
                                             << 200 << QJsonObject{} << qint64(2001) << "fb" << QJsonValue(1);
        // Only messages of a deep dive can be starred. In the main chat the request succeeds with
        // 200, but the answer says false and nothing is stored.
        QTest::newRow("star in the main chat")
            << "/api/star" << QString() << QJsonObject{{"at", 1001}, {"v", true}} << 200
            << QJsonObject{{"star", false}} << qint64(1001) << "star" << absent;
        QTest::newRow("star in a deep dive")
            << "/api/star" << deep << QJsonObject{{"at", 2001}, {"v", true}} << 200
            << QJsonObject{{"star", true}} << qint64(2001) << "star" << QJsonValue(true);
        // Message 2002 starts out starred. Taking the star away removes the field instead of
        // storing false.
        QTest::newRow("unstar in a deep dive")
            << "/api/star" << deep << QJsonObject{{"at", 2002}, {"v", false}} << 200
            << QJsonObject{{"star", false}} << qint64(2002) << "star" << absent;
        // There is no message 7 to look at afterwards, so the row checks that a neighbour, 2001,
        // did not get the star.
        QTest::newRow("star an unknown message")
            << "/api/star" << deep << QJsonObject{{"at", 7}, {"v", true}} << 404
            << QJsonObject{{"star", false}} << qint64(2001) << "star" << absent;
        // The number 1 must not pass for true.
        QTest::newRow("star with v not a boolean")
            << "/api/star" << deep << QJsonObject{{"at", 2001}, {"v", 1}} << 400 << QJsonObject{}
            << qint64(2001) << "star" << absent;
    }

    // Ratings and stars change the stored message; the answer is what the app reads.
    void actions() {
        QFETCH(QString, route);
        QFETCH(QString, query);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(qint64, at);
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);

        // A fresh program and fresh files for each row, so a rating or star set by one row cannot
        // be seen by the next.
        Standin standin;
        writeConversations(standin);
        QVERIFY(standin.start());
        const HttpResult result = httpPost(standin.url(route + query), body);
        QCOMPARE(result.status.value_or(-1), status);
        // Compares only the keys the row names. An empty reply therefore asks nothing of the body,
        // and the status is what counts.
        for (auto it = reply.begin(); it != reply.end(); ++it)
            QCOMPARE(result.json().value(it.key()), it.value());

        const QJsonObject item = itemAt(itemsOf(standin, query), at);
        // Without this check a message that was not found would pass the rows that expect the
        // field to be absent.
        QVERIFY(!item.isEmpty());
        QCOMPARE(item.value(field), value);
    }

    // Positions count from 0, so 1 means "studies physics". "left" is the list of texts expected
    // afterwards, in order.
    void forget_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("left");

        const QStringList all{"likes chess", "studies physics", "has a dog"};
        QTest::newRow("by position") << QJsonObject{{"i", 1}} << QStringList{"likes chess", "has a dog"};
        // The text guards against a list that has changed since the client read it: position and
        // text must name the same memory.
        QTest::newRow("by position and text")
            << QJsonObject{{"i", 1}, {"text", "studies physics"}} << QStringList{"likes chess", "has a dog"};
        // Position 1 holds "studies physics", so the text contradicts it, and neither of the two
        // memories may go.
        QTest::newRow("text does not match") << QJsonObject{{"i", 1}, {"text", "likes chess"}} << all;
        // Three memories have the positions 0 to 2, so 3 is the first one outside.
        QTest::newRow("past the end") << QJsonObject{{"i", 3}} << all;
        QTest::newRow("negative position") << QJsonObject{{"i", -1}} << all;
    }

    // Forgetting answers with the list as it now is, and a mismatch deletes nothing.
    void forget() {
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, left);

        Standin standin;
        standin.writeData(
            QStringLiteral("memories.json"),
            quoted("[{'text':'likes chess','at':1},{'text':'studies physics','at':2},{'text':'has a dog'}]"));
        QVERIFY(standin.start());
        const HttpResult result = httpPost(standin.url(QStringLiteral("/api/forget")), body);
        // A position or text that matches nothing is no error: the status is 200 and the unchanged
        // list tells the client what is there.
        QCOMPARE(result.status.value_or(-1), 200);
        QCOMPARE(texts(result.json().value(QLatin1String("memories")).toArray()), left);
        // The answer could be right while the stored list is not, so the state is read separately.
        QCOMPARE(texts(stateOf(standin).value(QLatin1String("memories")).toArray()), left);
    }

    // Deleting the chat from a deep dive deletes the main chat, every deep dive, the memories and the
    // messages' files, but not today's count.
    void reset() {
        Standin standin({"--limit", "10"});
        writeConversations(standin);
        standin.writeData(QStringLiteral("memories.json"), quoted("[{'text':'likes chess'}]"));
        // A file is stored as two parts, its bytes under the number and its content type beside it
        // with the ending ".type".
        standin.writeData(QStringLiteral("files/1001"), "notes");
        standin.writeData(QStringLiteral("files/1001.type"), "text/plain");
        QVERIFY(standin.start());
        // Shows that the file was being served before the reset; otherwise the 404 afterwards
        // would prove nothing.
        QCOMPARE(httpGet(standin.url(QStringLiteral("/api/file/1001"))).body, QByteArray("notes"));
        EventLog log(standin.url(QStringLiteral("/api/events")));
        // Does not wait for the assistant, so the reset arrives while the answer to this message
        // is still on its way. One of 10 messages is used, which leaves 9.
        QCOMPARE(send(standin, QStringLiteral("hi")).value(QLatin1String("left")).toInt(-1), 9);

        const HttpResult result = httpPost(standin.url(QStringLiteral("/api/reset?c=1001")), {});
        QCOMPARE(result.status.value_or(-1), 200);
        QCOMPARE(result.json(), QJsonObject());

        const QJsonObject state = stateOf(standin);
        QCOMPARE(state.value(QLatin1String("items")).toArray(), QJsonArray());
        QCOMPARE(state.value(QLatin1String("memories")).toArray(), QJsonArray());
        QCOMPARE(state.value(QLatin1String("branches")).toArray(), QJsonArray());
        // Still 9 and not 10: deleting the chat must not give messages back.
        QCOMPARE(state.value(QLatin1String("left")).toInt(-1), 9);
        // The message 1001 is gone as well, so this request cannot open the deep dive afresh.
        QCOMPARE(httpGet(standin.url(QStringLiteral("/api/state?c=1001"))).status.value_or(-1), 404);
        QCOMPARE(httpGet(standin.url(QStringLiteral("/api/file/1001"))).status.value_or(-1), 404);

        // The answer that was being played when the chat was deleted stores nothing.
        QVERIFY(log.waitForIdle());
        // Read again after the idle event, because the check right after the reset was too early
        // to notice an answer stored late.
        QCOMPARE(itemsOf(standin), QJsonArray());
    }

    // "go deeper" opens a deep dive from the last answer; the state then serves it.
    void deepDive() {
        Standin standin;
        QVERIFY(standin.start());
        QVERIFY(!sendAndWait(standin, {{"text", "what can you do?"}}).isEmpty());
        // Must be read before the next send, whose own answer would then be the last item. The
        // deep dive is expected to open from this one.
        const QJsonObject answer = lastItem(standin);
        QVERIFY(!sendAndWait(standin, {{"text", "Go deeper"}}).isEmpty());

        const QJsonArray branches = stateOf(standin).value(QLatin1String("branches")).toArray();
        QCOMPARE(branches.size(), 1);
        const QJsonObject branch = branches.first().toObject();
        const qint64 at = answer.value(QLatin1String("at")).toInteger();
        // A deep dive carries the time of the message it came from, and the same number then
        // selects it as "c".
        QCOMPARE(branch.value(QLatin1String("at")).toInteger(), at);
        QVERIFY(answer.value(QLatin1String("ev"))
                    .toObject()
                    .value(QLatin1String("text"))
                    .toString()
                    .startsWith(
                        branch.value(QLatin1String("title")).toString().chopped(1))); // the title ends in "…"

        const QString query = QStringLiteral("?c=%1").arg(at);
        const QJsonObject deep = stateOf(standin, query);
        // The deep dive's own state describes it with the same record that the main chat lists, so
        // the client can use either.
        QCOMPARE(deep.value(QLatin1String("branch")).toObject(), branch);
        // A new deep dive starts empty; the answer it came from is not copied into it.
        QCOMPARE(deep.value(QLatin1String("items")).toArray(), QJsonArray());
        QVERIFY(!sendAndWait(standin, {{"text", "tell me more"}}, query).isEmpty());
        QCOMPARE(itemsOf(standin, query)
                     .first()
                     .toObject()
                     .value(QLatin1String("ev"))
                     .toObject()
                     .value(QLatin1String("text"))
                     .toString(),
                 u"tell me more");
        // Two messages from the user and one item for each answer. "tell me more" and its answer
        // went to the deep dive only.
        QCOMPARE(itemsOf(standin).size(), 4); // the main chat is unchanged
    }

    // A deep dive opens on the first request about any main-chat message, as the app's "Go deeper" asks
    // for it: its title is the start of the message. Anything else named by "c" is no deep dive.
    void deepDiveOpensOnFirstRequest_data() {
        // The texts in writeConversations() are short, so the title is the whole message: "rated"
        // for 1002 and "hi" for 1000.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("post");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title"); // empty: no deep dive made

        QTest::newRow("state of an answer") << "/api/state" << false << qint64(1002) << 200 << "rated";
        QTest::newRow("state of the user's own") << "/api/state" << false << qint64(1000) << 200 << "hi";
        QTest::newRow("events of an answer") << "/api/events" << false << qint64(1002) << 200 << "rated";
        QTest::newRow("send in it") << "/api/send" << true << qint64(1002) << 200 << "rated";
        QTest::newRow("state, no such message") << "/api/state" << false << qint64(42) << 404 << "";
        // Message 2001 exists, but inside the deep dive 1001. Only messages of the main chat can
        // open one.
        QTest::newRow("state, a message of a deep dive") << "/api/state" << false << qint64(2001) << 404 << "";
        // A rating is about a message within a deep dive, so it must not create one: 1002 is a
        // valid message, yet the answer is 404.
        QTest::newRow("rating needs it opened") << "/api/feedback" << true << qint64(1002) << 404 << "";
    }
    void deepDiveOpensOnFirstRequest() {
        QFETCH(QString, path);
        QFETCH(bool, post);
        QFETCH(qint64, at);
        QFETCH(int, status);
        QFETCH(QString, title);
        Standin standin;
        writeConversations(standin);
        QVERIFY(standin.start());
        const QUrl url = standin.url(path + QStringLiteral("?c=%1").arg(at));
        // An event stream has no end, so a plain GET would wait for it in vain. The log being
        // connected and not ended stands in for the status here.
        if (path == u"/api/events") {
            const EventLog log(url);
            QVERIFY(log.connected() && !log.ended());
        } else {
            // One body serves both POST routes: a send takes its "text", a rating its "at" and
            // "v".
            const HttpResult result =
                post ? httpPost(url, {{"text", "why?"}, {"at", at}, {"v", 1}}) : httpGet(url);
            QCOMPARE(result.status.value_or(-1), status);
        }

        // The deep dive 1001 comes from the files and must remain in every row. A new one is added
        // after it, and a refused request adds nothing.
        QJsonArray expected{QJsonObject{{"at", 1001}, {"title", "hello"}}};
        if (!title.isEmpty()) expected.append(QJsonObject{{"at", at}, {"title", title}});
        QCOMPARE(stateOf(standin).value(QLatin1String("branches")).toArray(), expected);
        if (title.isEmpty()) return;
        // Reading the state of the deep dive must give the record the main chat lists, whichever
        // route opened it.
        const QJsonObject deep = stateOf(standin, QStringLiteral("?c=%1").arg(at));
        QCOMPARE(deep.value(QLatin1String("branch")).toObject(), expected.last().toObject());
        QCOMPARE(itemsOf(standin).size(), 3); // the main chat is unchanged
    }

    void limit() {
        Standin standin({"--limit", "1"});
        QVERIFY(standin.start());
        // Uses up the only message. An accepted send reports 0 left, so 0 alone does not mean
        // refused; the "code" does.
        QCOMPARE(sendAndWait(standin, {{"text", "hi"}}).value(QLatin1String("left")).toInt(-1), 0);
        const qsizetype stored = itemsOf(standin).size();

        const HttpResult refused = httpPost(standin.url(QStringLiteral("/api/send")), {{"text", "again"}});
        QCOMPARE(refused.json().value(QLatin1String("code")).toString(), u"limit");
        QCOMPARE(refused.json().value(QLatin1String("left")).toInt(-1), 0);
        // The refused text must not be stored, neither as a message without an answer nor with
        // one.
        QCOMPARE(itemsOf(standin).size(), stored);
        QCOMPARE(stateOf(standin).value(QLatin1String("left")).toInt(-1), 0);
    }

    // One answer at a time per conversation; another conversation is not held up.
    void slow() {
        Standin standin;
        writeConversations(standin);
        QVERIFY(standin.start());
        EventLog log(standin.url(QStringLiteral("/api/events")));
        // An accepted send has no "code". It returns while the answer is still being played, so
        // the next send meets a busy conversation.
        QVERIFY(!send(standin, QStringLiteral("first")).contains(QLatin1String("code")));
        const HttpResult refused = httpPost(standin.url(QStringLiteral("/api/send")), {{"text", "second"}});
        QCOMPARE(refused.json().value(QLatin1String("code")).toString(), u"slow");
        // A refusal for being too quick still carries the count as a number, so a client can go on
        // showing it.
        QVERIFY(refused.json().value(QLatin1String("left")).isDouble());
        // Sent while the main chat is still busy, to show that the wait belongs to one
        // conversation and not to the whole program.
        QVERIFY(!send(standin, QStringLiteral("elsewhere"), QStringLiteral("?c=1001"))
                     .contains(QLatin1String("code")));

        QVERIFY(log.waitForIdle());
        QVERIFY(!send(standin, QStringLiteral("third")).contains(QLatin1String("code")));
        QStringList mine;
        for (const QJsonValue &item : itemsOf(standin))
            if (item.toObject().value(QLatin1String("from")).toString() == u"me")
                mine.append(item.toObject()
                                .value(QLatin1String("ev"))
                                .toObject()
                                .value(QLatin1String("text"))
                                .toString());
        // "hi" comes from the files, "second" was refused and left no record, and "elsewhere"
        // belongs to the deep dive.
        QCOMPARE(mine, (QStringList{"hi", "first", "third"}));
    }

    // With a check on every message, a token from the widget's route lets messages through for a while.
    void robot() {
        Standin standin({"--human-check", "1"});
        QVERIFY(standin.start());
        const QUrl sendUrl = standin.url(QStringLiteral("/api/send"));
        QCOMPARE(httpPost(sendUrl, {{"text", "hi"}}).json().value(QLatin1String("code")).toString(),
                 u"robot");
        // The check comes before anything is stored: the refused message leaves no trace.
        QCOMPARE(itemsOf(standin), QJsonArray());

        const HttpResult issued = httpPostBytes(standin.url(QStringLiteral("/turnstile/token")), {});
        QCOMPARE(issued.status.value_or(-1), 200);
        const QString token = issued.json().value(QLatin1String("token")).toString();
        // The invented token further down also has 16 characters, so it is as long as this check
        // demands and must be refused for not having been issued.
        QVERIFY(token.size() >= 16);

        QVERIFY(
            !sendAndWait(standin, {{"text", "hi"}, {"turnstile", token}}).contains(QLatin1String("code")));
        QVERIFY(!sendAndWait(standin, {{"text", "again"}, {"turnstile", token}}).isEmpty()); // still valid
        // A valid token was accepted just before. The pass goes with the token and not with the
        // client, so an unknown one is still refused, and so is none at all.
        QCOMPARE(httpPost(sendUrl, {{"text", "made up"}, {"turnstile", "0123456789abcdef"}})
                     .json()
                     .value(QLatin1String("code"))
                     .toString(),
                 u"robot");
        QCOMPARE(httpPost(sendUrl, {{"text", "none"}}).json().value(QLatin1String("code")).toString(),
                 u"robot");
    }

    // At rate 0.5 every second message is refused as "tired" and stores nothing.
    void tired() {
        Standin standin({"--tired-rate", "0.5"});
        QVERIFY(standin.start());
        QVERIFY(!sendAndWait(standin, {{"text", "one"}}).isEmpty());
        // Taken after the first exchange is complete, so that only the refused message could
        // change the number.
        const qsizetype stored = itemsOf(standin).size();
        const HttpResult refused = httpPost(standin.url(QStringLiteral("/api/send")), {{"text", "two"}});
        // The body matters beside the status, since a refused event stream also gets 503: the code
        // "tired" tells the client why.
        QCOMPARE(refused.status.value_or(-1), 503);
        QCOMPARE(refused.json().value(QLatin1String("code")).toString(), u"tired");
        QCOMPARE(refused.json().value(QLatin1String("left")).toInt(-1), 49);
        QCOMPARE(itemsOf(standin).size(), stored);
        // The refusals alternate, so the third message goes through again without any restart or
        // wait.
        QVERIFY(!sendAndWait(standin, {{"text", "three"}}).isEmpty());
    }

    // SIGTERM ends the program promptly even with a stream open; the next run goes on from the same state.
    void restartKeepsState() {
        Standin standin;
        QVERIFY(standin.start());
        QVERIFY(!sendAndWait(standin, {{"text", "I'm in my last year of school"}}).isEmpty());
        // Taken once the assistant is idle, because anything stored after this point would make
        // the comparison after the restart fail.
        const QJsonObject before = stateOf(standin);
        QCOMPARE(texts(before.value(QLatin1String("memories")).toArray()),
                 QStringList{"You're in your last year of school"});

        // An open stream keeps a server thread busy, which is what could hold up the end of the
        // program.
        EventLog log(standin.url(QStringLiteral("/api/events")));
        QVERIFY(standin.stop());
        QVERIFY(waitUntil([&] { return log.ended(); }, 5000));

        // Starts the same Standin again on the port it had, so the data folder and the addresses
        // stay the same.
        QVERIFY(standin.start(standin.port()));
        // Compares the whole state, so the items, the memories, the deep dives and the count must
        // each survive.
        QCOMPARE(stateOf(standin), before);
        const qint64 last = lastItem(standin).value(QLatin1String("at")).toInteger();
        QVERIFY(!sendAndWait(standin, {{"text", "ok"}}).isEmpty());
        // The old number of items is the index of the first new one. Its time must be later than
        // the last one before the restart, or message times would no longer be unique.
        QVERIFY(itemsOf(standin)
                    .at(before.value(QLatin1String("items")).toArray().size())
                    .toObject()
                    .value(QLatin1String("at"))
                    .toInteger() > last);
    }
};

// Runs without a display, but still with an application object, which the sockets, timers and
// event loops in these tests need.
QTEST_GUILESS_MAIN(TstStandin)
#include "tst_standin.moc"
