// The stand-in's scripted assistant, as the app sees it: the kind of each answer, its reply chips, its
// language, what it learns, the files it hands over and the searches it announces.
#include "StandinFixture.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

class TstStandinAnswers : public QObject {
    Q_OBJECT

    // One conversation for every row: the answers do not depend on what came before (apart from the
    // feelings every third message, which these rows do not look at).
    std::unique_ptr<Standin> m_standin;

private slots:
    // Qt Test runs this once before the first test, so the rows share a single server and its
    // stored state.
    void initTestCase() {
        m_standin = std::make_unique<Standin>();
        QVERIFY(m_standin->start());
    }

    void cleanupTestCase() { m_standin.reset(); }

    void answers_data() {
        QTest::addColumn<QString>("message");
        // The whole list is compared, so an extra, missing or reordered message fails the row.
        QTest::addColumn<QStringList>("types"); // of the assistant's messages, in order
        QTest::addColumn<int>("chips");         // quick replies of the question; -1: no question
        // An empty text is contained in any string, so such a row leaves the wording unchecked.
        QTest::addColumn<QString>("says");      // part of the answer's text
        // Compared in full, unlike the answer's text. When empty, the memories must stay exactly
        // as they were.
        QTest::addColumn<QString>("learns");    // the memory it adds, if any
        QTest::addColumn<bool>("search");

        const QStringList question{"question"}, bubble{"bubble"};
        QTest::newRow("starter") << "what can you do?" << question << 3 << "where do we start?"
                                 << "" << false;
        QTest::newRow("starter, Italian") << "cosa sai fare?" << question << 3 << "da dove partiamo?"
                                          << "" << false;
        QTest::newRow("starter, deciding") << "help me decide something" << question << 3 << "options"
                                           << "" << false;
        QTest::newRow("starter, deciding, Italian")
            << "aiutami a decidere una cosa" << question << 3 << "opzioni"
            << "" << false;
        QTest::newRow("starter, chatting") << "just chatting" << question << 3 << "your day"
                                           << "" << false;
        QTest::newRow("starter, chatting, Italian") << "due chiacchiere" << question << 3 << "giornata"
                                                    << "" << false;
        QTest::newRow("question") << "why is the sky blue?" << question << 2 << "worked example"
                                  << "" << false;
        QTest::newRow("question, Italian") << "perché il cielo è blu?" << question << 2 << "per la scuola"
                                           << "" << false;
        QTest::newRow("statement") << "ok thanks" << bubble << -1 << "got it"
                                   << "" << false;
        QTest::newRow("statement, Italian") << "va bene, grazie mille" << bubble << -1 << "ha senso"
                                            << "" << false;
        QTest::newRow("fact") << "I'm studying physics for my exam" << bubble << -1
                              << "I'll remember that you're studying physics for your exam"
                              << "You're studying physics for your exam" << false;
        QTest::newRow("fact, Italian") << "sono al terzo anno di liceo" << bubble << -1 << "sei al terzo anno"
                                       << "Sei al terzo anno di liceo" << false;
        // The message ends in a question mark, yet a bubble and a file are expected rather than a
        // question with chips.
        QTest::newRow("file") << "can you make me a file with this?" << QStringList{"bubble", "file"} << -1
                              << "You wrote: can you make me a file with this?"
                              << "" << false;
        // What is tested here is the search event and the two bubbles, not their wording.
        QTest::newRow("search") << "search the latest news about Mars" << QStringList{"bubble", "bubble"}
                                << -1 << ""
                                << "" << true;
    }

    void answers() {
        QFETCH(QString, message);
        QFETCH(QStringList, types);
        QFETCH(int, chips);
        QFETCH(QString, says);
        QFETCH(QString, learns);
        QFETCH(bool, search);

        // Asks the server again at each call, so the two calls below give the state before and
        // after the message.
        const auto memories = [this] {
            return httpGet(m_standin->url(QStringLiteral("/api/state")))
                .json()
                .value(QLatin1String("memories"))
                .toArray();
        };
        // Earlier rows may already have added memories: if "fact" has run, "fact, Italian" starts
        // from one and must end with two.
        const QJsonArray memoriesBefore = memories();
        // Opened before the send, so that the whole answer is in the log.
        EventLog log(m_standin->url(QStringLiteral("/api/events")));
        QCOMPARE(
            httpPost(m_standin->url(QStringLiteral("/api/send")), {{"text", message}}).status.value_or(-1),
            200);
        // The checks below need the finished answer; reading the log sooner could find only part
        // of it.
        QVERIFY(log.waitForIdle());

        QStringList answerTypes;
        QString answerText;
        for (const QJsonObject &event : log.of(QStringLiteral("item"))) {
            const QJsonObject item = event.value(QLatin1String("item")).toObject();
            // The log can also hold the user's own message, which must not count among the
            // answer's types.
            if (item.value(QLatin1String("from")).toString() != u"ai") continue;
            const QJsonObject ev = item.value(QLatin1String("ev")).toObject();
            answerTypes.append(ev.value(QLatin1String("type")).toString());
            // All the texts are gathered, so the expected part may be in any of the messages. The
            // line break keeps a match from running across two of them.
            answerText += ev.value(QLatin1String("text")).toString() + u'\n';
            // If no question arrives this check never runs; the comparison of types after the loop
            // catches that case.
            if (ev.value(QLatin1String("type")).toString() == u"question")
                QCOMPARE(ev.value(QLatin1String("quick_replies")).toArray().size(), chips);
            if (ev.value(QLatin1String("type")).toString() == u"file") {
                // The file is served under its message's time, with the text the message carries.
                QVERIFY(!ev.value(QLatin1String("name")).toString().isEmpty());
                const HttpResult file = httpGet(m_standin->url(
                    QStringLiteral("/api/file/%1").arg(item.value(QLatin1String("at")).toInteger())));
                QCOMPARE(file.status.value_or(-1), 200);
                QCOMPARE(QString::fromUtf8(file.body), ev.value(QLatin1String("text")).toString());
            }
        }
        QCOMPARE(answerTypes, types);
        QVERIFY2(answerText.contains(says), qPrintable(answerText));
        // Only whether a search was announced matters, not how many times.
        QCOMPARE(!log.of(QStringLiteral("search")).isEmpty(), search);

        const QJsonArray memoriesAfter = memories();
        if (learns.isEmpty()) {
            // Comparing the whole arrays also catches a memory that was changed or replaced while
            // their number stayed the same.
            QCOMPARE(memoriesAfter, memoriesBefore);
        } else {
            // The size is checked first, which also guarantees that last() has an element to read.
            QCOMPARE(memoriesAfter.size(), memoriesBefore.size() + 1);
            QCOMPARE(memoriesAfter.last().toObject().value(QLatin1String("text")).toString(), learns);
        }
    }

    // A voice note is answered in the language of the conversation's last typed message.
    void voiceNote() {
        Standin standin;
        QVERIFY(standin.start());
        // The order matters: the typed sentence sets the language, and the voice note, whose text
        // is empty, gives no language of its own.
        for (const QJsonObject &body : {QJsonObject{{"text", "ciao, come va oggi"}},
                                        QJsonObject{{"text", ""}, {"audio", "data:audio/mp4;base64,AAAA"}}}) {
            EventLog log(standin.url(QStringLiteral("/api/events")));
            QCOMPARE(httpPost(standin.url(QStringLiteral("/api/send")), body).status.value_or(-1), 200);
            // The first answer must be complete before the voice note is sent, or the two
            // exchanges could overlap.
            QVERIFY(log.waitForIdle());
        }
        const QJsonArray items =
            httpGet(standin.url(QStringLiteral("/api/state"))).json().value(QLatin1String("items")).toArray();
        QStringList said;
        for (const QJsonValue &item : items) {
            const QJsonObject ev = item.toObject().value(QLatin1String("ev")).toObject();
            said.append(item.toObject().value(QLatin1String("from")).toString() + u' ' +
                        ev.value(QLatin1String("type")).toString());
        }
        // Finding the voice note also proves the list is not empty, which the calls to last()
        // below rely on.
        QCOMPARE(said.count(u"me voice"_qs), 1);
        QCOMPARE(said.last(), u"ai bubble");
        // "vocale" is an Italian word, so finding it shows that the answer kept the language of
        // the typed sentence.
        QVERIFY(items.last()
                    .toObject()
                    .value(QLatin1String("ev"))
                    .toObject()
                    .value(QLatin1String("text"))
                    .toString()
                    .contains(u"vocale"));
    }
};

QTEST_GUILESS_MAIN(TstStandinAnswers)
#include "tst_standin_answers.moc"
