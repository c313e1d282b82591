// The stand-in's conversations on disk, against the real program: every acknowledged change survives a
// kill -9, a record torn by a crash is dropped without harm, and folding the journal into a new snapshot
// loses nothing, also when a crash interrupts it. "Consistent" is what the app's own strict reader takes.
#include "StandinCalls.h"
#include "StandinFixture.h"

#include "Chat/Records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>

namespace {

constexpr int deepDives = 15;

QString selector(int conversation) {
    return conversation ? QStringLiteral("?c=%1").arg(conversation) : QString();
}

// Deep dives 1 to 15 beside the main chat, as an earlier run leaves them: sixteen conversations that each
// take a message at once (one conversation takes the next only when its answer is over).
void writeDeepDives(const Standin &standin) {
    QJsonArray branches;
    for (int at = 1; at <= deepDives; ++at)
        branches.append(QJsonObject{{"at", at}, {"title", QStringLiteral("dive %1").arg(at)}});
    standin.writeData(QStringLiteral("branches.json"), QJsonDocument(branches).toJson());
}

// The conversation's items as the app reads them, checked: nothing when the app's reader refuses the
// state or the times are not strictly increasing.
std::optional<QList<Item>> readBack(const Standin &standin, const QString &query = {}) {
    const HttpResult result = httpGet(standin.url(QStringLiteral("/api/state") + query));
    std::optional<State> state;
    if (result.status != 200 || !readStateBody(result.body, state) || !state) return std::nullopt;
    const QList<Item> items = state->items.value_or(QList<Item>());
    for (qsizetype n = 1; n < items.size(); ++n)
        if (items[n].at <= items[n - 1].at) return std::nullopt;
    return items;
}

QStringList mine(const QList<Item> &items) {
    QStringList out;
    for (const Item &item : items)
        if (item.from == u"me") out.append(item.ev.text);
    return out;
}

QByteArray readData(const Standin &standin, const QString &name) {
    QFile file(standin.dataFolder() + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void appendData(const Standin &standin, const QString &name, const QByteArray &bytes) {
    QFile file(standin.dataFolder() + u'/' + name);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Whether the assistant's first answer has gone out: it was stored, and others are being stored.
bool answering(const EventLog &log) {
    for (const QJsonObject &event : log.of(QStringLiteral("item")))
        if (event.value(QLatin1String("item")).toObject().value(QLatin1String("from")).toString() == u"ai")
            return true;
    return false;
}

struct Sent {
    int conversation;
    QString text;
};

// Sends one message to each conversation at once and kills the program once `killAfter` holds;
// the messages whose send was acknowledged, also those whose answer came in just before the kill.
QList<Sent> burstThenKill(Standin &standin, int round,
                          const std::function<bool(int acknowledged)> &killAfter) {
    QNetworkAccessManager manager;
    QList<Sent> acknowledged;
    int pending = 0;
    for (int conversation = 0; conversation <= deepDives; ++conversation) {
        const QString text = QStringLiteral("round %1 to %2").arg(round).arg(conversation);
        QNetworkRequest request(standin.url(QStringLiteral("/api/send") + selector(conversation)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = manager.post(
            request,
            QJsonDocument(QJsonObject{{"text", text}, {"tz", "UTC"}}).toJson(QJsonDocument::Compact));
        ++pending;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, conversation, text] {
            --pending;
            const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 &&
                !body.contains(QLatin1String("code")))
                acknowledged.append({conversation, text});
            reply->deleteLater();
        });
    }
    waitUntil([&] { return killAfter(int(acknowledged.size())); }, 60000);
    standin.kill();
    waitUntil([&] { return pending == 0; }, 60000);
    return acknowledged;
}

} // namespace

class TstStandinStore : public QObject {
    Q_OBJECT

private slots:
    // A store that cannot write answers a fixed text: its own error names a file of the data folder, and
    // goes to the stand-in's standard error only.
    void failedWriteNamesNoPath() {
        Standin standin;
        QVERIFY(standin.start());
        QVERIFY(QDir().mkpath(standin.dataFolder() + QStringLiteral("/conversations/main.journal")));
        const HttpResult sent =
            httpPost(standin.url(QStringLiteral("/api/send")), QJsonObject{{"text", "ciao"}});
        QCOMPARE(sent.status.value_or(-1), 500);
        QCOMPARE(sent.json().value(QLatin1String("error")).toString(), QStringLiteral("errore interno"));
        QVERIFY(!sent.body.contains(standin.dataFolder().toUtf8()));
        QVERIFY(!sent.body.contains("main.journal"));
    }

    // Rounds of sends to sixteen conversations, each ended by kill -9: early in the burst, while the
    // assistant's answers are being stored, and at the first acknowledgement. After each restart every
    // acknowledged message is there exactly once, and every conversation reads back.
    void killDuringBurst() {
        Standin standin({"--limit", "1000"});
        writeDeepDives(standin);
        QList<Sent> acknowledged;
        for (int round = 0; round < 3; ++round) {
            QVERIFY(standin.start());
            const EventLog main(standin.url(QStringLiteral("/api/events")));
            const std::function<bool(int)> kills[] = {
                [](int acks) { return acks >= 8; },
                [&](int) { return answering(main); },
                [](int acks) { return acks >= 1; },
            };
            acknowledged += burstThenKill(standin, round, kills[round]);
            QVERIFY(standin.start());
            for (int conversation = 0; conversation <= deepDives; ++conversation) {
                const std::optional<QList<Item>> items = readBack(standin, selector(conversation));
                QVERIFY2(items, qPrintable(QStringLiteral("conversation %1").arg(conversation)));
                for (const Sent &sent : acknowledged)
                    if (sent.conversation == conversation) QCOMPARE(mine(*items).count(sent.text), 1);
            }
            standin.kill();
        }
        QVERIFY(acknowledged.size() >= 3);
    }

    void tornLastRecord_data() {
        QTest::addColumn<QByteArray>("torn");
        QTest::newRow("cut in the middle")
            << quoted("{'add':{'at':9000000000000,'from':'me','ev':{'type':'bub");
        QTest::newRow("whole but for its line end")
            << quoted("{'add':{'at':9000000000000,'from':'me','ev':{'type':'bubble','text':'never acked'}}}");
        QTest::newRow("zeros at the end") << QByteArray(64, '\0');
        QTest::newRow("garbage line at the end") << QByteArray("\x01\x02{'add'\n");
    }

    // What a crash leaves at the end of a journal is dropped, and the next record starts on a clean line.
    void tornLastRecord() {
        QFETCH(QByteArray, torn);
        Standin standin;
        QVERIFY(standin.start());
        QVERIFY(!sendAndWait(standin, {{"text", "first"}}).isEmpty());
        const std::optional<QList<Item>> before = readBack(standin);
        QVERIFY(before);
        standin.kill();
        appendData(standin, QStringLiteral("conversations/main.journal"), torn);

        QVERIFY(standin.start());
        QCOMPARE(readBack(standin), before);
        QVERIFY(!sendAndWait(standin, {{"text", "second"}}).isEmpty());
        const std::optional<QList<Item>> after = readBack(standin);
        QVERIFY(after && after->size() > before->size());
        standin.kill();
        QVERIFY(standin.start());
        QCOMPARE(readBack(standin), after);
        QCOMPARE(mine(*after), (QStringList{"first", "second"}));
    }

    void interruptedCompaction_data() {
        // Before: two messages. The journal: a third, a rating of the second, a fourth, a new rating.
        // (The second is left open for its rating.)
        const QByteArray a = quoted("{'at':1000,'from':'me','ev':{'type':'bubble','text':'a'}}"),
                         b = quoted("{'at':1001,'from':'ai','ev':{'type':'bubble','text':'b'}"),
                         c = quoted("{'at':1002,'from':'me','ev':{'type':'bubble','text':'c'}}"),
                         d = quoted("{'at':1003,'from':'ai','ev':{'type':'bubble','text':'d'}}");
        const QByteArray journal = "{\"add\":" + c + "}\n{\"set\":" + b + ",\"fb\":1}}\n{\"add\":" + d +
                                   "}\n{\"set\":" + b + ",\"fb\":-1}}\n";
        const QByteArray old = "{\"items\":[" + a + ',' + b + "}]}";
        const QByteArray folded = "{\"items\":[" + a + ',' + b + ",\"fb\":-1}," + c + ',' + d + "]}";

        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QByteArray>("halfWritten"); // what the crash left of the new snapshot
        QTest::addColumn<QByteArray>("journal");
        QTest::newRow("before folding") << old << QByteArray() << journal;
        QTest::newRow("while writing the new snapshot") << old << folded.left(folded.size() / 2) << journal;
        QTest::newRow("after the rename, before the journal went") << folded << QByteArray() << journal;
        QTest::newRow("after the journal went") << folded << QByteArray() << QByteArray();
    }

    // Replaying a journal onto a snapshot that already holds it changes nothing, so a crash at any step of
    // folding them together reads back the same conversation.
    void interruptedCompaction() {
        QFETCH(QByteArray, snapshot);
        QFETCH(QByteArray, halfWritten);
        QFETCH(QByteArray, journal);
        Standin standin;
        standin.writeData(QStringLiteral("conversations/main.json"), snapshot);
        if (!halfWritten.isEmpty())
            standin.writeData(QStringLiteral("conversations/main.json.tmp"), halfWritten);
        if (!journal.isEmpty()) standin.writeData(QStringLiteral("conversations/main.journal"), journal);
        QVERIFY(standin.start());

        const std::optional<QList<Item>> items = readBack(standin);
        QVERIFY(items);
        QCOMPARE(items->size(), 4);
        QCOMPARE(mine(*items), (QStringList{"a", "c"}));
        QCOMPARE(items->at(1).fb, std::optional<qint64>(-1));
        QCOMPARE(items->at(3).ev.text, u"d");

        // It goes on from there, across a kill.
        QVERIFY(!sendAndWait(standin, {{"text", "e"}}).isEmpty());
        standin.kill();
        QVERIFY(standin.start());
        QCOMPARE(mine(readBack(standin).value_or(QList<Item>())), (QStringList{"a", "c", "e"}));
    }

    // Once the journal outgrows the snapshot it is folded into a new one; what the kill then finds reads
    // back whole.
    void foldsLongJournal() {
        Standin standin;
        QVERIFY(standin.start());
        const QString big(700 * 1024, u'x');
        QVERIFY(!sendAndWait(standin, {{"text", big}}).isEmpty());
        QVERIFY(!sendAndWait(standin, {{"text", big + u'y'}}).isEmpty());
        const std::optional<QList<Item>> before = readBack(standin);
        QVERIFY(before);
        QCOMPARE(mine(*before), (QStringList{big, big + u'y'}));
        QVERIFY(readData(standin, QStringLiteral("conversations/main.json")).size() > 1024 * 1024);
        QVERIFY(readData(standin, QStringLiteral("conversations/main.journal")).size() < 1024 * 1024);

        standin.kill();
        QVERIFY(standin.start());
        QCOMPARE(readBack(standin), before);
    }
};

QTEST_GUILESS_MAIN(TstStandinStore)
#include "tst_standin_store.moc"
