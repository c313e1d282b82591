// The app's chat session against the real stand-in: when the server dies mid-conversation and comes back,
// the session's thread ends complete, every stored message exactly once and in order.
#include "StandinFixture.h"

#include "Chat/Chat.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QTest>

namespace {

// One message as both sides can show it: time, author, kind and text.
QStringList describe(const QList<Item> &items) {
    QStringList out;
    for (const Item &item : items)
        out.append(QStringLiteral("%1 %2 %3 %4").arg(item.at).arg(item.from, item.ev.type, item.ev.text));
    return out;
}

QStringList describe(const QJsonArray &items) {
    QStringList out;
    for (const QJsonValue &v : items) {
        const QJsonObject item = v.toObject(), ev = item.value(QLatin1String("ev")).toObject();
        out.append(QStringLiteral("%1 %2 %3 %4")
                       .arg(item.value(QLatin1String("at")).toInteger())
                       .arg(item.value(QLatin1String("from")).toString(),
                            ev.value(QLatin1String("type")).toString(),
                            ev.value(QLatin1String("text")).toString()));
    }
    return out;
}

QStringList stored(const Standin &standin) {
    return describe(
        httpGet(standin.url(QStringLiteral("/api/state"))).json().value(QLatin1String("items")).toArray());
}

// The session's thread and the stored conversation, for a failure message.
QByteArray bothSides(const Chat &chat, const Standin &standin) {
    return (QStringLiteral("session:\n") + describe(chat.items()).join(u'\n') +
            QStringLiteral("\nstored:\n") + stored(standin).join(u'\n'))
        .toUtf8();
}

// Sends a message from elsewhere (another window, a phone) and waits until the assistant has answered.
bool sendFromElsewhere(const Standin &standin, const QString &text) {
    EventLog log(standin.url(QStringLiteral("/api/events")));
    return httpPost(standin.url(QStringLiteral("/api/send")), {{"text", text}}).status == 200 &&
           log.waitForIdle();
}

} // namespace

class TstStandinChat : public QObject {
    Q_OBJECT

private slots:
    void threadCompleteAfterRestart() {
        Standin standin;
        QVERIFY(standin.start());
        Chat chat(standin.base());
        chat.open(std::nullopt); // runs on its own; loaded() tells when it has settled
        QVERIFY(waitUntil([&] { return chat.loaded(); }));
        QVERIFY(chat.rows().isEmpty()); // no offline notice

        // A first exchange through the session.
        {
            EventLog log(standin.url(QStringLiteral("/api/events")));
            const QJsonObject reply =
                QCoro::waitFor(chat.post(QStringLiteral("/api/send"), {{"text", "what can you do?"}}));
            QCOMPARE(reply.value(QLatin1String("status")).toInt(), 200);
            QVERIFY(log.waitForIdle());
        }
        QVERIFY(waitUntil([&] { return describe(chat.items()) == stored(standin); }));

        // Mid-conversation: the user's next message is in, its answer is still on the way.
        const qsizetype before = chat.items().size();
        QCOMPARE(QCoro::waitFor(chat.post(QStringLiteral("/api/send"), {{"text", "just chatting"}}))
                     .value(QLatin1String("status"))
                     .toInt(),
                 200);
        QVERIFY(waitUntil([&] { return chat.items().size() == before + 1; }));
        standin.kill();

        // While it is down, sends fail as offline and the thread stays as it was.
        const QStringList frozen = describe(chat.items());
        for (const char *text : {"hello?", "anyone there?"}) {
            const QJsonObject reply =
                QCoro::waitFor(chat.post(QStringLiteral("/api/send"), {{"text", text}}));
            QCOMPARE(reply.value(QLatin1String("code")).toString(), u"offline");
        }
        QCOMPARE(describe(chat.items()), frozen);

        // Back on the same port and folder; messages come in from elsewhere before the session is back.
        QVERIFY(standin.start(standin.port()));
        QVERIFY(sendFromElsewhere(standin, QStringLiteral("I'm back")));
        QVERIFY(sendFromElsewhere(standin, QStringLiteral("why is the sky blue?")));
        QVERIFY2(waitUntil([&] { return describe(chat.items()) == stored(standin); }),
                 bothSides(chat, standin).constData());

        // The session fetched what it missed, then connected again: the next exchange comes on its stream.
        // Its stream starts right after that fetch; give it a moment to be open.
        QTest::qWait(500);
        QVERIFY(sendFromElsewhere(standin, QStringLiteral("ok thanks")));
        QVERIFY2(waitUntil([&] { return describe(chat.items()) == stored(standin); }),
                 bothSides(chat, standin).constData());
        QCOMPARE(chat.state(), u"idle");
        QVERIFY(!chat.typing());
        QCOMPARE(stored(standin).filter(QStringLiteral(" me ")).size(), 5);
    }
};

QTEST_GUILESS_MAIN(TstStandinChat)
#include "tst_standin_chat.moc"
