// The event stream loses nothing: messages keep arriving while the connection breaks at random moments,
// and at the end the app's thread is the server's conversation, every message once and in order. Against
// the fake server the stream is cut at chosen points; against the real stand-in the server process is
// killed and started again mid-conversation. The random points come from a seed that is printed (set
// LUMETTO_SEED to replay a run).
#include "Chat/Chat.h"
#include "FakeServer.h"
#include "StandinFixture.h"
#include "TestSupport.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace TestSupport;
using namespace std::chrono_literals;

namespace {

quint32 seed() {
    bool ok = false;
    const quint32 given = qEnvironmentVariable("LUMETTO_SEED").toUInt(&ok);
    const quint32 value = ok ? given : QRandomGenerator::global()->generate();
    qInfo("seed %u (replay with LUMETTO_SEED=%u)", value, value);
    return value;
}

// A conversation as "at from text" lines, in order.
QStringList lines(const QList<Item> &items) {
    QStringList out;
    for (const Item &i : items)
        out << QStringLiteral("%1 %2 %3").arg(i.at).arg(i.from, i.ev.text);
    return out;
}

QStringList lines(const QJsonArray &items) {
    QList<Item> read;
    for (const QJsonValue &v : items)
        if (const std::optional<Item> item = Item::read(v)) read << *item;
    return lines(read);
}

// Waits until the app's thread is the server's conversation; on time-out shows where they part.
bool sameConversation(const Chat &chat, const std::function<QJsonArray()> &server, int timeoutMs) {
    QStringList app, expected;
    const bool same = waitUntil(
        [&] {
            app = lines(chat.items());
            expected = lines(server());
            return app == expected && chat.rows().size() == app.size(); // and no notice in between
        },
        timeoutMs);
    if (!same) {
        qsizetype i = 0;
        while (i < app.size() && i < expected.size() && app.at(i) == expected.at(i))
            ++i;
        qWarning(
            "app: %lld rows, %lld messages, server: %lld messages; first difference at %lld: app \"%s\", "
            "server \"%s\"",
            qlonglong(chat.rows().size()), qlonglong(app.size()), qlonglong(expected.size()), qlonglong(i),
            qPrintable(app.value(i)), qPrintable(expected.value(i)));
    }
    return same;
}

enum class Cut {
    AfterLine,          // a whole line has gone out, then the connection drops
    MidLine,            // the message is stored and half its line has gone out
    StoredNotPublished, // the message is stored, the connection drops before it is published
    DuringStateRequest, // the stream drops; messages come while the resync's state request is in flight,
                        // and sometimes the new stream drops there too
};

} // namespace

class TstChatReliability : public QObject {
    Q_OBJECT
private slots:
    void fakeServerCuts() {
        constexpr int messages = 1000, cuts = 20;
        QRandomGenerator random(seed());
        FakeServer fake;
        fake.serveConversation();
        Chat chat(fake.base());
        chat.setReconnectPause(50ms);

        QList<int> points;
        while (points.size() < cuts)
            if (const int n = int(random.bounded(2, messages)); !points.contains(n)) points << n;
        std::sort(points.begin(), points.end());

        const auto message = [](int n) {
            return item(1'700'000'000'000 + n, n % 3 ? "ai" : "me", QStringLiteral("message %1").arg(n));
        };
        int n = 1;
        const auto publishSome = [&](int count) {
            for (int k = 0; k < count && n <= messages; ++k)
                fake.publish(message(n++));
        };

        chat.open(std::nullopt); // messages flow while the conversation opens
        publishSome(int(random.bounded(1, 20)));
        while (n <= messages) {
            if (!points.isEmpty() && n >= points.first()) {
                points.removeFirst();
                QVERIFY(fake.waitForStreams(1)); // the cut meets a stream
                const Cut kind = Cut(random.bounded(4));
                static const char *const names[] = {"after a line", "mid-line", "stored, not published",
                                                    "during a state request"};
                qDebug("cut %s at message %d", names[int(kind)], n);
                switch (kind) {
                case Cut::AfterLine:
                    publishSome(1);
                    fake.cut();
                    break;
                case Cut::MidLine: {
                    const QJsonObject m = message(n++);
                    fake.store(m);
                    const QByteArray line = dataLine({{"t", "item"}, {"item", m}});
                    fake.push(line.left(random.bounded(1, int(line.size()) - 1)));
                    fake.cut();
                    break;
                }
                case Cut::StoredNotPublished:
                    fake.store(message(n++));
                    fake.cut();
                    break;
                case Cut::DuringStateRequest: {
                    fake.holdStates(true);
                    fake.cut();
                    QVERIFY(fake.waitForHeldState());
                    publishSome(int(random.bounded(1, 6)));
                    if (random.bounded(2)) {
                        fake.cut();
                        publishSome(int(random.bounded(1, 4)));
                    }
                    fake.holdStates(false);
                    break;
                }
                }
            }
            publishSome(1);
            if (random.bounded(8) == 0) QCoreApplication::processEvents(); // the app reads now and then
        }
        QVERIFY(sameConversation(
            chat, [&] { return fake.stored(); }, 60000));
        QCOMPARE(chat.items().size(), messages);
    }

    // The real stand-in answers each message as its scripted assistant; it is killed once at a random
    // moment of the conversation and started again on the same port and data folder.
    void standinRestarted() {
        constexpr int turns = 5;
        QRandomGenerator random(seed());
        Standin standin({"--limit", "1000"});
        QVERIFY(standin.start());
        Chat chat(standin.base());
        chat.setReconnectPause(100ms);
        QCoro::waitFor(chat.open(std::nullopt));
        const auto serverItems = [&] {
            return httpGet(standin.url("/api/state")).json().value("items").toArray();
        };

        const int killTurn = int(random.bounded(turns - 1));
        for (int turn = 0; turn < turns; ++turn) {
            // Sent from elsewhere, as another window would; taken once the assistant is free and the
            // server is up.
            const QJsonObject text{{"text", QStringLiteral("question %1").arg(turn)}};
            QVERIFY(waitUntil(
                [&] {
                    if (httpPost(standin.url("/api/send"), text).status == 200) return true;
                    QTest::qWait(100); // busy answering, or not up yet
                    return false;
                },
                30000));
            if (turn == killTurn) {
                QTest::qWait(int(random.bounded(1500))); // somewhere in the answer
                standin.kill();
                QTest::qWait(int(random.bounded(500))); // the app finds nobody there for a while
                QVERIFY(standin.restart());
            }
        }
        // The last answer ends with the assistant idle.
        QVERIFY(waitUntil([&] {
            const QList<Item> items = chat.items();
            return !items.isEmpty() && items.last().from == u"ai" && chat.state() == u"idle";
        }));
        QVERIFY(sameConversation(chat, serverItems, 30000));
        QVERIFY(chat.items().size() >= turns * 2 - 1); // every question, and answers to all but one at least
    }
};

QTEST_GUILESS_MAIN(TstChatReliability)
#include "tst_chat_reliability.moc"
