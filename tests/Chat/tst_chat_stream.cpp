// The incoming side of the chat session: reading the event stream from a real HTTP server, the effect
// of every event, the merge and drop rules for arriving messages, what the mascot is told, opening
// without losing what is published meanwhile, and reconnection with resynchronisation.
#include "Chat/Chat.h"
#include "Chat/StreamLines.h"
#include "Core/L.h"
#include "FakeServer.h"
#include "ModelCheck.h"
#include "TestSupport.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

using namespace TestSupport;
using namespace std::chrono_literals;

namespace {

// What the session tells the mascot, in order, as text.
struct MascotCalls : QObject {
    QStringList calls;
    explicit MascotCalls(Chat &chat) {
        connect(&chat, &Chat::arrivato, this, [this](std::optional<QString> corpo, QString tipo) {
            calls << QStringLiteral("arrivato(%1, %2)").arg(corpo.value_or("null"), tipo);
        });
        connect(&chat, &Chat::feel, this, [this](QJsonValue feelings) {
            const QJsonDocument doc =
                feelings.isArray() ? QJsonDocument(feelings.toArray()) : QJsonDocument(feelings.toObject());
            calls << "feel(" + QString::fromUtf8(doc.toJson(QJsonDocument::Compact)) + ")";
        });
        connect(&chat, &Chat::mood, this, [this](QString name, qint64 ms) {
            calls << QStringLiteral("mood(%1, %2)").arg(name).arg(ms);
        });
    }
};

QByteArray notice(const char *text) { return json(noticeEvent(QString::fromLatin1(text))); }

// Waits until the client reads the stream (one line has been applied) before the test ends or cuts
// it: a connection dropped before any body byte arrives is silently re-sent by Qt's HTTP client.
bool followStream(Chat &chat, FakeServer &fake) {
    const qsizetype rows = chat.rows().size();
    fake.push(dataLine(noticeEvent("following")));
    return QTest::qWaitFor([&] { return chat.rows().size() > rows; });
}

} // namespace

class TstChatStream : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { L::setSystemLanguage(QStringLiteral("en")); }

    // --- reading lines from the stream

    // Chunks as the server writes them; each applied line shows as a notice row with its text.
    void lines_data() {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QStringList>("applied");

        const QByteArray a = notice("a"), b = notice("b");
        QTest::newRow("LF") << QByteArrayList{"data: " + a + "\ndata: " + b + "\n"} << QStringList{"a", "b"};
        QTest::newRow("CR") << QByteArrayList{"data: " + a + "\rdata: " + b + "\r"} << QStringList{"a", "b"};
        QTest::newRow("CRLF") << QByteArrayList{"data: " + a + "\r\ndata: " + b + "\r\n"}
                              << QStringList{"a", "b"};
        QTest::newRow("mixed, with blank lines")
            << QByteArrayList{"\r\n\ndata: " + a + "\r\r\n\ndata: " + b + "\n\r"} << QStringList{"a", "b"};
        QTest::newRow("no space after colon") << QByteArrayList{"data:" + a + "\n"} << QStringList{"a"};
        QTest::newRow("line split across chunks")
            << QByteArrayList{"data: " + a.left(7), a.mid(7) + "\nda", "ta: " + b + "\n"}
            << QStringList{"a", "b"};
        QTest::newRow("CRLF split between chunks")
            << QByteArrayList{"data: " + a + "\r", "\ndata: " + b + "\r", "\n"} << QStringList{"a", "b"};
        QTest::newRow("other lines ignored")
            << QByteArrayList{": comment\nevent: notice\nid: 3\n data: " + a + "\nxdata: " + a +
                              "\nDATA: " + a + "\ndata: " + b + "\n"}
            << QStringList{"b"};
        const auto ln = [](const char *text) { return QByteArray(text) + '\n'; };
        QTest::newRow("bad events ignored") << QByteArrayList{ln("data: nope"),
                                                              ln("data: [1]"),
                                                              ln(R"(data: "notice")"),
                                                              ln(R"(data: {"text":"x"})"),
                                                              ln(R"(data: {"t":5,"text":"x"})"),
                                                              ln(R"(data: {"t":"notice","text":"a"} {})"),
                                                              "data: " + b + "\n"}
                                            << QStringList{"b"};
        QTest::newRow("event spans no lines")
            << QByteArrayList{ln(R"(data: {"t":"notice",)") + ln(R"("text":"a"})") + "data: " + b + "\n"}
            << QStringList{"b"};
    }
    void lines() {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QStringList, applied);

        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake));
        for (const QByteArray &chunk : chunks) {
            fake.push(chunk);
            QTest::qWait(20); // lets the chunks reach the client in separate reads
        }
        fake.push(dataLine(noticeEvent("end")));
        QTRY_COMPARE(noticeTexts(chat), applied + QStringList{"end"});
    }

    // However the bytes are split into pieces, the same lines come out, and what follows the last line
    // end is left over.
    void linesInAnyPieces() {
        const QByteArray bytes = "a\r\nbc\rd\n\n\r\ref\r\n\rg";
        const QByteArrayList expected{"a", "bc", "d", "", "", "", "ef", ""};
        const auto cut = [](const QByteArrayList &pieces) {
            StreamLines lines;
            QByteArrayList out;
            for (const QByteArray &piece : pieces) {
                lines.append(piece);
                while (const std::optional<QByteArray> line = lines.next())
                    out << *line;
            }
            return std::pair(out, lines.rest());
        };
        QByteArrayList bytewise;
        for (char ch : bytes)
            bytewise << QByteArray(1, ch);
        QCOMPARE(cut(bytewise), std::pair(expected, QByteArray("g")));
        for (qsizetype at = 0; at <= bytes.size(); ++at)
            for (qsizetype to = at; to <= bytes.size(); ++to)
                QCOMPARE(cut({bytes.first(at), bytes.sliced(at, to - at), bytes.sliced(to)}),
                         std::pair(expected, QByteArray("g")));
    }

    // A CR at the end of a chunk ends the line at once; the LF that opens the next chunk belongs to it.
    void crEndsLineBeforeNextChunk() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake));
        fake.push("data: " + notice("a") + "\r");
        QTRY_COMPARE(noticeTexts(chat), QStringList{"a"});
        fake.push("\ndata: " + notice("b") + "\n");
        QTRY_COMPARE(noticeTexts(chat), (QStringList{"a", "b"}));
        QCOMPARE(rowIds(chat), (QStringList{"n1", "n2"}));
    }

    // Events take effect as they arrive, while the stream stays open; a last line without an end is
    // applied when the stream ends.
    void lastLineWithoutEnd() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake));
        fake.push("data: " + notice("a") + "\ndata: " + notice("b"));
        QTRY_COMPARE(noticeTexts(chat), QStringList{"a"});
        QCOMPARE(fake.openStreams(), 1);
        fake.end();
        QTRY_COMPARE(noticeTexts(chat), (QStringList{"a", "b"}));
    }

    // The status of the stream's answer is not examined: its body is read as lines like any other.
    void errorStatusBodyIsRead() {
        FakeServer fake;
        fake.queue("GET", "/api/events", {503, "data: " + notice("busy") + "\n", "text/event-stream"});
        fake.setDefault("GET", "/api/state", {});
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QCoro::waitFor(chat.open(std::nullopt));
        QTRY_COMPARE(noticeTexts(chat), QStringList{"busy"});
    }

    // --- the effect of each event

    // The session is opened with left 5; `before` events are applied first, then `event`.
    void events_data() {
        QTest::addColumn<QByteArrayList>("before");
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QVariant>("filler");
        QTest::addColumn<bool>("more");
        QTest::addColumn<bool>("deepOffer");
        QTest::addColumn<qint64>("left");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QStringList>("mascot");

        const QByteArray writing = R"({"t":"writing"})", search = R"({"t":"search"})",
                         filler = R"({"t":"filler","text":"hmm"})",
                         feelOn = R"({"t":"feel","more":true,"deep":true})";
        const QVariant none;
        const QStringList nothing;
        const QString sleepy = "mood(sleepy, 5000)";
        auto row = [&](const char *name, QByteArrayList before, const QByteArray &event, bool typing,
                       const char *state, QVariant fill, bool more, bool deep, qint64 left,
                       QStringList notices, QStringList mascot) {
            QTest::newRow(name) << before << event << typing << QString::fromLatin1(state) << fill << more
                                << deep << left << notices << mascot;
        };

        row("writing", {filler}, writing, true, "scrive", none, false, false, 5, nothing, nothing);
        row("writing voice", {}, R"({"t":"writing","kind":"voice"})", true, "registra", none, false, false, 5,
            nothing, nothing);
        row("writing, kind not a string", {}, R"({"t":"writing","kind":1})", true, "scrive", none, false,
            false, 5, nothing, nothing);
        row("search", {writing}, search, true, "cerca", none, false, false, 5, nothing, nothing);
        row("search keeps filler", {filler}, search, false, "cerca", "hmm", false, false, 5, nothing,
            nothing);
        row("state pensa", {writing}, R"({"t":"state","s":"pensa"})", true, "pensa", none, false, false, 5,
            nothing, nothing);
        row("state pensa while searching", {search}, R"({"t":"state","s":"pensa"})", false, "cerca", none,
            false, false, 5, nothing, nothing);
        row("state ripianifica while searching", {search}, R"({"t":"state","s":"ripianifica"})", false,
            "ripianifica", none, false, false, 5, nothing, nothing);
        row("state scrive is never set", {search}, R"({"t":"state","s":"scrive"})", false, "cerca", none,
            false, false, 5, nothing, nothing);
        row("state idle", {writing, filler}, R"({"t":"state","s":"idle"})", false, "idle", none, false, false,
            5, nothing, nothing);
        row("state without s", {writing, filler}, R"({"t":"state"})", false, "idle", "hmm", false, false, 5,
            nothing, nothing);
        row("state s not a string", {writing, filler}, R"({"t":"state","s":3})", false, "idle", "hmm", false,
            false, 5, nothing, nothing);
        row("state other word", {filler}, R"({"t":"state","s":"ascolta"})", false, "ascolta", "hmm", false,
            false, 5, nothing, nothing);
        row("state word of its own", {writing, filler}, R"({"t":"state","s":"sogna"})", true, "sogna", "hmm",
            false, false, 5, nothing, nothing);
        row("state near idle", {writing, filler}, R"({"t":"state","s":"idlE"})", true, "idlE", "hmm", false,
            false, 5, nothing, nothing);
        row("state idle escaped", {writing, filler}, R"({"t":"state","s":"\u0069dle"})", false, "idle", none,
            false, false, 5, nothing, nothing);
        row("filler", {}, filler, false, "idle", "hmm", false, false, 5, nothing, nothing);
        row("second filler ignored", {filler}, R"({"t":"filler","text":"other"})", false, "idle", "hmm",
            false, false, 5, nothing, nothing);
        row("filler text not a string", {}, R"({"t":"filler","text":7})", false, "idle", none, false, false,
            5, nothing, nothing);
        row("filler after writing", {filler, writing}, R"({"t":"filler","text":"next"})", true, "scrive",
            "next", false, false, 5, nothing, nothing);
        row("filler after notice", {filler, R"({"t":"notice","code":"slow"})"},
            R"({"t":"filler","text":"next"})", false, "idle", "next", false, false, 5,
            {L::notice().value("slow")}, nothing);
        row("filler after idle", {filler, R"({"t":"state","s":"idle"})"}, R"({"t":"filler","text":"next"})",
            false, "idle", "next", false, false, 5, nothing, nothing);
        row("filler after item", {filler, json({{"t", "item"}, {"item", item(3, "me")}})},
            R"({"t":"filler","text":"next"})", false, "idle", "next", false, false, 5, nothing, nothing);
        row("feel object", {filler}, R"({"t":"feel","s":{"gioia":1},"more":true,"deep":false})", false,
            "idle", "hmm", true, false, 5, nothing, {R"(feel({"gioia":1}))"});
        row("feel array", {}, R"({"t":"feel","s":["calma"],"deep":true})", false, "idle", none, false, true,
            5, nothing, {R"(feel(["calma"]))"});
        row("feel without keys", {feelOn}, R"({"t":"feel"})", false, "idle", none, false, false, 5, nothing,
            nothing);
        row("feel with scalar s and non-Boolean offers", {feelOn},
            R"({"t":"feel","s":"gioia","more":1,"deep":"yes"})", false, "idle", none, false, false, 5,
            nothing, nothing);
        row("notice by code", {writing, filler}, R"({"t":"notice","code":"slow","text":"ignored"})", false,
            "scrive", none, false, false, 5, {L::notice().value("slow")}, {sleepy});
        row("notice unknown code, text", {}, R"({"t":"notice","code":"weird","text":"server says"})", false,
            "idle", none, false, false, 5, {"server says"}, {sleepy});
        row("notice code not a string", {}, R"({"t":"notice","code":3,"text":"server says"})", false, "idle",
            none, false, false, 5, {"server says"}, {sleepy});
        row("notice without code or text", {}, R"({"t":"notice"})", false, "idle", none, false, false, 5,
            {""}, {sleepy});
        row("notice left 0", {}, R"({"t":"notice","code":"tired","left":0})", false, "idle", none, false,
            false, 0, {L::notice().value("tired")}, {sleepy});
        row("notice left not an integer", {}, R"({"t":"notice","text":"n","left":"3"})", false, "idle", none,
            false, false, 5, {"n"}, {sleepy});
        row("notice left fractional", {}, R"({"t":"notice","text":"n","left":2.5})", false, "idle", none,
            false, false, 5, {"n"}, {sleepy});
        row("unknown event", {writing, filler}, R"({"t":"dance","s":"idle"})", true, "scrive", "hmm", false,
            false, 5, nothing, nothing);
        row("no t", {writing, filler}, R"({"s":"idle"})", true, "scrive", "hmm", false, false, 5, nothing,
            nothing);
        for (const char *t : {"1", "null", "true", R"(["state"])", R"({"t":"state"})"})
            row(qPrintable(QStringLiteral("t is %1").arg(t)), {writing, filler},
                QStringLiteral(R"({"t":%1,"s":"idle"})").arg(t).toUtf8(), true, "scrive", "hmm", false, false,
                5, nothing, nothing);
        // Words that share a kind's length and first letter, and keys as JSON may write them.
        for (const char *near : {"iteM", "feed", "stare", "signal", "fillet", "nOtice", "writinG"})
            row(qPrintable(QStringLiteral("near word %1").arg(near)), {writing, filler},
                QStringLiteral(R"({"t":"%1","s":"idle","text":"x"})").arg(near).toUtf8(), true, "scrive",
                "hmm", false, false, 5, nothing, nothing);
        row("repeated keys: the last holds", {}, R"({"t":"dance","code":"weird","t":"notice","code":"slow"})",
            false, "idle", none, false, false, 5, {L::notice().value("slow")}, {sleepy});
        row("escaped key and code", {}, R"({"\u0074":"notice","code":"\u0073low"})", false, "idle", none,
            false, false, 5, {L::notice().value("slow")}, {sleepy});
    }
    void events() {
        QFETCH(QByteArrayList, before);
        QFETCH(QByteArray, event);

        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake, R"({"left":5})"));
        for (const QByteArray &e : before)
            chat.applyLine("data: " + e);
        MascotCalls mascot(chat);
        chat.applyLine("data: " + event);

        QTEST(chat.typing(), "typing");
        QTEST(chat.state(), "state");
        QTEST(chat.filler() ? QVariant(*chat.filler()) : QVariant(), "filler");
        QTEST(chat.more(), "more");
        QTEST(chat.deepOffer(), "deepOffer");
        QTEST(chat.left().value_or(-1), "left");
        QTEST(noticeTexts(chat), "notices");
        QTEST(mascot.calls, "mascot");
    }

    // A line that is no JSON object and an item event whose item cannot be read change nothing; with
    // "lumetto.chat.stream" enabled each leaves a warning.
    void droppedLinesLeaveATrace_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("warning");
        const QString noJson = QStringLiteral("^dropped a line that is no JSON object");
        const QString noItem = QStringLiteral("^dropped an item event whose item cannot be read");
        QTest::newRow("cut short") << QByteArray(R"(data: {"t":"item","item":{)") << noJson;
        QTest::newRow("an array") << QByteArray(R"(data: [{"t":"item"}])") << noJson;
        QTest::newRow("item not an object") << QByteArray(R"(data: {"t":"item","item":7})") << noItem;
        QTest::newRow("item without fields") << QByteArray(R"(data: {"t":"item","item":{}})") << noItem;
    }
    void droppedLinesLeaveATrace() {
        QFETCH(QByteArray, line);
        QFETCH(QString, warning);
        QLoggingCategory::setFilterRules(QStringLiteral("lumetto.chat.stream.warning=true"));
        const auto quiet = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake, R"({"left":5})"));
        const qsizetype rows = chat.rows().size();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        chat.applyLine(line);
        QCOMPARE(chat.rows().size(), rows);
        QCOMPARE(chat.typing(), false);
    }

    // --- arriving messages

    // The thread holds the state's items and then `echoes`; a "writing" event comes first, so that
    // whether the arrival clears `typing` shows.
    void arrivals_data() {
        QTest::addColumn<QJsonArray>("stateItems");
        QTest::addColumn<QJsonArray>("echoes");
        QTest::addColumn<QByteArray>("itemValue"); // JSON text of the event's "item"
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<QStringList>("mascot");

        const QJsonArray thread{item(10, "me"), item(20, "ai")};
        const QJsonArray none;
        const QJsonArray echoes{echo(30, "voice note", "voice"), echo(40, "text"), echo(50, "text again")};

        QTest::newRow("assistant appended")
            << thread << none << json(item(21, "ai")) << QStringList{"i10", "i20", "i21"} << false
            << QStringList{"arrivato(null, bubble)"};
        QTest::newRow("assistant with corpo")
            << thread << none
            << QByteArray(R"({"at":25,"from":"ai","ev":{"type":"question","text":"?","corpo":"wave"}})")
            << QStringList{"i10", "i20", "i25"} << false << QStringList{"arrivato(wave, question)"};
        QTest::newRow("corpo not a string")
            << thread << none
            << QByteArray(R"({"at":25,"from":"ai","ev":{"type":"bubble","text":"?","corpo":1}})")
            << QStringList{"i10", "i20", "i25"} << false << QStringList{"arrivato(null, bubble)"};
        QTest::newRow("other author counts as assistant")
            << thread << none << json(item(22, "Me")) << QStringList{"i10", "i20", "i22"} << false
            << QStringList{"arrivato(null, bubble)"};
        QTest::newRow("own text replaces the oldest text echo")
            << thread << echoes << json(item(60, "me", "text"))
            << QStringList{"i10", "i20", "i30l", "i60", "i50l"} << true << QStringList{};
        QTest::newRow("own voice replaces the voice echo")
            << thread << echoes << json(item(61, "me", "", "voice"))
            << QStringList{"i10", "i20", "i61", "i40l", "i50l"} << true << QStringList{};
        QTest::newRow("own message without echo appended")
            << thread << none << json(item(30, "me")) << QStringList{"i10", "i20", "i30"} << true
            << QStringList{};
        QTest::newRow("own voice without voice echo appended")
            << thread << QJsonArray{echo(40)} << json(item(41, "me", "", "voice"))
            << QStringList{"i10", "i20", "i40l", "i41"} << true << QStringList{};
        QTest::newRow("echoes ignored for the last confirmed time")
            << thread << echoes << json(item(21, "ai"))
            << QStringList{"i10", "i20", "i30l", "i40l", "i50l", "i21"} << false
            << QStringList{"arrivato(null, bubble)"};
        QTest::newRow("same time as last confirmed dropped")
            << thread << none << json(item(20, "ai")) << QStringList{"i10", "i20"} << true << QStringList{};
        QTest::newRow("older dropped")
            << thread << none << json(item(15, "ai")) << QStringList{"i10", "i20"} << true << QStringList{};
        QTest::newRow("empty thread, at 0 dropped")
            << none << none << json(item(0, "ai")) << QStringList{} << true << QStringList{};
        QTest::newRow("empty thread, at 1 accepted")
            << none << none << json(item(1, "ai")) << QStringList{"i1"} << false
            << QStringList{"arrivato(null, bubble)"};
        QTest::newRow("item not an object")
            << thread << none << QByteArray("5") << QStringList{"i10", "i20"} << true << QStringList{};
        QTest::newRow("item without from")
            << thread << none << QByteArray(R"({"at":30,"ev":{"type":"bubble","text":"x"}})")
            << QStringList{"i10", "i20"} << true << QStringList{};
        QTest::newRow("item with fb as text")
            << thread << none
            << QByteArray(R"({"at":30,"from":"ai","fb":"1","ev":{"type":"bubble","text":"x"}})")
            << QStringList{"i10", "i20"} << true << QStringList{};
    }
    void arrivals() {
        QFETCH(QJsonArray, stateItems);
        QFETCH(QJsonArray, echoes);
        QFETCH(QByteArray, itemValue);

        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        MascotCalls mascot(chat);
        QVERIFY(openListening(chat, fake, json({{"items", stateItems}})));
        for (const QJsonValue &e : echoes)
            appendRow(chat, e.toObject());
        chat.applyLine(R"(data: {"t":"writing"})");
        chat.applyLine(R"(data: {"t":"filler","text":"hmm"})");
        chat.applyLine("data: {\"t\":\"item\",\"item\":" + itemValue + "}");

        QTEST(rowIds(chat), "ids");
        QTEST(chat.typing(), "typing");
        QTEST(mascot.calls, "mascot");
        QCOMPARE(chat.filler(), std::nullopt); // every item event clears it, dropped or not
    }

    // The server's copy takes the echo's reply quote when it has none of its own.
    void replacedEchoKeepsReply_data() {
        QTest::addColumn<QJsonValue>("serverReply");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("copy without reply") << QJsonValue(QJsonValue::Undefined) << "from echo";
        QTest::newRow("copy with its own reply")
            << QJsonValue(QJsonObject{{"at", 2}, {"from", "ai"}, {"text", "from server"}}) << "from server";
    }
    void replacedEchoKeepsReply() {
        QFETCH(QJsonValue, serverReply);
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake, json({{"items", QJsonArray{item(1, "ai")}}})));
        QJsonObject local = echo(5);
        local.insert("reply", QJsonObject{{"at", 1}, {"from", "ai"}, {"text", "from echo"}});
        appendRow(chat, local);

        QJsonObject copy = item(6, "me");
        if (!serverReply.isUndefined()) copy.insert("reply", serverReply);
        chat.applyLine(dataLine({{"t", "item"}, {"item", copy}}));

        QCOMPARE(rowIds(chat), (QStringList{"i1", "i6"}));
        const Item arrived = chat.items().last();
        QVERIFY(arrived.reply);
        QTEST(arrived.reply->text, "quoted");
        QVERIFY(!arrived.isLocal());
    }

    // Arrivals change the thread row by row, so that views keep their place: never a reset.
    void arrivalsChangeOneRow() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake, json({{"items", QJsonArray{item(1, "ai")}}})));
        appendRow(chat, echo(5));
        QSignalSpy resets(chat.rowModel(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(chat.rowModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(chat.rowModel(), &QAbstractItemModel::dataChanged);

        chat.applyLine(dataLine({{"t", "item"}, {"item", item(6, "me")}}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(inserted.size(), 0);

        chat.applyLine(dataLine({{"t", "item"}, {"item", item(7, "ai")}}));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(rowIds(chat), (QStringList{"i1", "i6", "i7"}));
    }

    // Through the real stream: an assistant message arrives, is passed to the mascot and ends typing.
    void itemThroughStream() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        MascotCalls mascot(chat);
        QVERIFY(openListening(chat, fake, json({{"items", QJsonArray{item(1, "me")}}})));
        fake.push(R"(data: {"t":"writing"})"
                  "\n");
        QTRY_VERIFY(chat.typing());
        fake.push(
            R"(data: {"t":"item","item":{"at":2,"from":"ai","ev":{"type":"bubble","text":"hi","corpo":"nod"}}})"
            "\n");
        QTRY_COMPARE(rowIds(chat), (QStringList{"i1", "i2"}));
        QVERIFY(!chat.typing());
        QCOMPARE(mascot.calls, QStringList{"arrivato(nod, bubble)"});
    }

    // --- opening: nothing is lost between the state and the stream

    // Events published while the state request is in flight wait until the state has filled the thread,
    // then apply in stream order: the item the state already holds is dropped, the rest follows.
    void eventsWhileStateInFlight() {
        FakeServer fake;
        fake.serveConversation();
        fake.publish(item(1, "me"));
        fake.publish(item(2, "ai"));
        fake.holdStates(true);
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        auto opening = chat.open(std::nullopt);
        QVERIFY(fake.waitForHeldState());
        QVERIFY(fake.waitForStreams(1)); // the stream is open while the state is on its way
        fake.push(dataLine({{"t", "writing"}}));
        fake.publish(item(3, "ai"));
        fake.push(dataLine(noticeEvent("held")));
        fake.holdStates(false);
        QCoro::waitFor(opening);

        QTRY_COMPARE(rowIds(chat), (QStringList{"i1", "i2", "i3", "n1"}));
        QVERIFY(!chat.typing());
        fake.push(dataLine(noticeEvent("live")));
        QTRY_COMPARE(noticeTexts(chat), (QStringList{"held", "live"}));
        QCOMPARE(rowIds(chat), (QStringList{"i1", "i2", "i3", "n1", "n2"}));
    }

    // A message published just after the state was answered arrives once, whether the server had
    // subscribed the stream by then (the stream carries it) or not yet (opening settles without waiting
    // for the stream, and the listener's own fetch brings the message).
    void itemJustAfterStateAnswer_data() {
        QTest::addColumn<bool>("subscribedLate");
        QTest::newRow("stream subscribed first") << false;
        QTest::newRow("stream subscribed after the state") << true;
    }
    void itemJustAfterStateAnswer() {
        QFETCH(bool, subscribedLate);
        FakeServer fake;
        fake.serveConversation();
        fake.publish(item(1, "me"));
        std::atomic<bool> published = false;
        if (!subscribedLate)
            fake.afterStateAnswer([&] {
                if (!published.exchange(true)) fake.publish(item(2, "ai"));
            });
        fake.holdStreams(subscribedLate);
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QCoro::waitFor(chat.open(std::nullopt));
        QVERIFY(chat.loaded());
        QCOMPARE(rowIds(chat), QStringList{"i1"});
        if (subscribedLate) {
            QCOMPARE(fake.openStreams(), 0);
            fake.publish(item(2, "ai")); // no stream hears it
            fake.holdStreams(false);
        }
        QTRY_COMPARE(rowIds(chat), (QStringList{"i1", "i2"}));
        QVERIFY(followStream(chat, fake)); // live, and the message came once
        QCOMPARE(rowIds(chat), (QStringList{"i1", "i2", "n1"}));
    }

    // A resync that fails lets none of the held events through: they would move the last confirmed
    // message past the one the stream never carried. The next connection brings everything, in order.
    void failedResyncHoldsEventsBack() {
        FakeServer fake;
        fake.serveConversation();
        fake.publish(item(1, "ai"));
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        chat.setReconnectPause(100ms);
        QCoro::waitFor(chat.open(std::nullopt));
        QVERIFY(fake.waitFor("/api/state", 2));
        QVERIFY(followStream(chat, fake));

        fake.holdStates(true);
        fake.queue("GET", "/api/state", {500, "{}"}); // for the resync after the cut
        fake.cut();
        fake.store(item(2, "ai")); // no stream carries it
        QVERIFY(fake.waitForHeldState());
        QVERIFY(fake.waitForStreams(1));
        fake.publish(item(3, "ai")); // held while the resync is in flight
        fake.holdStates(false);

        QVERIFY(fake.waitFor("/api/state", 4));
        QTRY_COMPARE(rowIds(chat), (QStringList{"i1", "n1", "i2", "i3"}));
        fake.push(dataLine(noticeEvent("live")));
        QTRY_COMPARE(rowIds(chat), (QStringList{"i1", "n1", "i2", "i3", "n2"}));
    }

    // --- reconnection

    // When the stream ends, cleanly or not, the listener waits about 2 seconds, connects again and
    // fetches the state once the new stream has answered.
    void reconnects_data() {
        QTest::addColumn<bool>("clean");
        QTest::newRow("end") << true;
        QTest::newRow("cut") << false;
    }
    void reconnects() {
        QFETCH(bool, clean);
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake));
        QVERIFY(followStream(chat, fake));
        fake.setDefault("GET", "/api/state", {});
        fake.clearLog();

        QElapsedTimer clock;
        clock.start();
        clean ? fake.end() : fake.cut();
        QVERIFY(fake.waitForStreams(0));
        QVERIFY(fake.waitFor("/api/events", 1));
        QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(fake.waitFor("/api/state", 1));
        QVERIFY(fake.waitForStreams(1));
        const auto requests = fake.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).path, QStringLiteral("/api/events"));
        QCOMPARE(requests.at(1).path, QStringLiteral("/api/state"));

        // The new stream is followed like the first one.
        fake.push(dataLine(noticeEvent("again")));
        QTRY_COMPARE(noticeTexts(chat), (QStringList{"following", "again"}));
    }

    // Opening another conversation during the pause stops the old listener for good.
    void openDuringPauseStopsOldListener() {
        FakeServer fake;
        fake.setDefault("GET", "/api/state", {});
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake));
        QVERIFY(followStream(chat, fake));
        fake.end();
        QTest::qWait(300); // the listener sees the end and starts its pause

        fake.clearLog();
        QCoro::waitFor(chat.open(QStringLiteral("7")));
        QVERIFY(fake.waitForStreams(1));
        QVERIFY(followStream(chat, fake));
        // The new listener reconnects 2 seconds after its own stream ends, which is after the old
        // listener's pause would have ended.
        fake.end();
        QVERIFY(fake.waitFor("/api/state", 3));
        QVERIFY(fake.waitForStreams(1));
        const auto requests = fake.requests();
        QCOMPARE(requests.size(), 5); // stream and state of the opening, its own fetch, and one reconnection
        for (const auto &r : requests)
            QCOMPARE(r.query.queryItemValue("c"), QStringLiteral("7"));
    }

    // A resync whose answer comes after another conversation was opened applies nothing to it.
    void openDuringResyncAppliesNothing() {
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake));
        QVERIFY(followStream(chat, fake));
        fake.queue("GET", "/api/state",
                   {200, json({{"items", QJsonArray{item(5, "ai")}}}), "application/json", 600});
        fake.end();
        QVERIFY(fake.waitFor("/api/state", 3)); // the resync is waiting for its slow answer

        fake.clearLog();
        QVERIFY(openListening(chat, fake, "{}", QStringLiteral("3")));
        QTest::qWait(800); // the stale answer arrives meanwhile; nothing must come of it
        QCOMPARE(rowIds(chat), QStringList{});
        const auto requests = fake.requests();
        QCOMPARE(requests.size(), 3);
        for (const auto &r : requests)
            QCOMPARE(r.query.queryItemValue("c"), QStringLiteral("3"));
    }

    // The resynchronisation appends the messages the thread lacks, in the server's order; when the last
    // is the assistant's it ends the activity.
    void resync_data() {
        QTest::addColumn<QJsonArray>("serverItems");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<QString>("state");

        const QJsonArray lastFromAi{item(10, "me"), item(20, "ai"), item(25, "me", "x"), item(30, "me", "y"),
                                    item(40, "ai")};
        const QJsonArray lastFromMe{item(10, "me"), item(20, "ai"), item(25, "me", "x"), item(30, "me", "y")};
        QTest::newRow("last from ai")
            << lastFromAi << QStringList{"i10", "i20", "i25", "i30", "i40"} << false << "idle";
        QTest::newRow("last from me")
            << lastFromMe << QStringList{"i10", "i20", "i25", "i30"} << true << "scrive";
        QTest::newRow("nothing new") << QJsonArray{item(10, "me"), item(20, "ai")}
                                     << QStringList{"i10", "i20", "i50l"} << true << "scrive";
    }
    void resync() {
        QFETCH(QJsonArray, serverItems);
        FakeServer fake;
        Chat chat(fake.base());
        checkModel(chat.rowModel());
        QVERIFY(openListening(chat, fake, json({{"items", QJsonArray{item(10, "me"), item(20, "ai")}}})));
        appendRow(chat, echo(50, "x")); // waits for the server's copy (at 25 here)
        fake.push(R"(data: {"t":"writing"})"
                  "\n");
        QTRY_VERIFY(chat.typing());
        MascotCalls mascot(chat);

        fake.setDefault("GET", "/api/state", {200, json({{"items", serverItems}, {"left", 1}})});
        fake.cut();
        QVERIFY(fake.waitForStreams(1));
        // The new stream is read once the resync is done: a filler line shows when that is.
        fake.push(dataLine({{"t", "filler"}, {"text", "read"}}));
        QTRY_COMPARE(chat.filler(), std::optional<QString>("read"));

        QTEST(rowIds(chat), "ids");
        QTEST(chat.typing(), "typing");
        QTEST(chat.state(), "state");
        QCOMPARE(chat.left(), std::nullopt); // resync takes only the messages
        QVERIFY(mascot.calls.isEmpty());     // and tells the mascot nothing
    }
};

QTEST_GUILESS_MAIN(TstChatStream)
#include "tst_chat_stream.moc"
