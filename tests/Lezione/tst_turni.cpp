// Waiting states and typed turns, and applying a reply: what each input does in each state, the chips,
// the order of lines, pauses, panels and state, the memory sheets, the dump, stale replies and busy texts.
#include "Banco.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "Core/Utilizzo.h"
#include "FakeServer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Brings a session to a waiting state the way a lesson gets there.
void porta(Banco &banco, const QString &stato) {
    // A new session already waits in domanda, so that state needs no step. Typing a question moves
    // it on to conferma and adds two lines to the conversation.
    if (stato == u"conferma") {
        banco->invia("perché piove?");
    } else if (stato != u"domanda") {
        // A reply with nothing but a state has no lines or panels to pace, so the task is complete
        // when mostra() returns.
        auto task = banco->mostra(QJsonObject{{"attesa", stato}});
        // A failing QVERIFY returns from this helper alone; the test that called it goes on
        // running.
        QVERIFY(task.isReady());
    }
    QCOMPARE(banco->attesa(), Lezione::attesaDi(stato));
    // Drops the events of the setup so that a test sees just its own. The conversation is not
    // cleared, which is why input() remembers its length.
    banco.eventi.clear();
}

} // namespace

// Tests that need the lab's answers use a FakeServer; the others feed replies straight into
// mostra() or stato(). Two things outlive a session, the language setting and the dump file, and
// init() resets both.
class TstTurni : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("LUMETTO_ICONE", "http://127.0.0.1:9"); }
    // QtTest runs this before each test function and again before each data row. Without it, a row
    // that switched to Italian, or one that left a dump behind, would change the result of the
    // next.
    void init() {
        Defaults::shared().set("lingua", "en");
        Lingua::shared().refresh();
        QFile::remove(Lezione::fileUltima());
    }

    // In the expected lines "u:" marks what the student typed and "v:" what the lesson says.
    void input_data() {
        QTest::addColumn<QString>("stato");
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("righe"); // lines added
        QTest::addColumn<QString>("dopo");      // the waiting state right after
        QTest::addColumn<QString>("inviato");   // the "testo" sent, or "-" for no request
        // A separate marker is needed because an empty string is a real value here: an empty
        // answer is sent as "".
        const QString nulla = "-";
        QTest::newRow("spaces in domanda") << "domanda"
                                           << "en"
                                           << "   " << QStringList{} << "domanda" << nulla;
        // The outer spaces and the newline go before the line is added. The question is not sent
        // yet; the lesson first asks for confirmation.
        QTest::newRow("a question") << "domanda"
                                    << "en"
                                    << "  perché piove? \n"
                                    << QStringList{"u:perché piove?", "v:shall I draw it for you?"}
                                    << "conferma" << nulla;
        // The language changes the lesson's own line, while the student's text stays as typed.
        QTest::newRow("a question, Italian")
            << "domanda"
            << "it"
            << "perché piove?" << QStringList{"u:perché piove?", "v:te lo disegno?"} << "conferma" << nulla;
        QTest::newRow("text in conferma is not taken") << "conferma"
                                                       << "en"
                                                       << "altro" << QStringList{} << "conferma" << nulla;
        // Text typed after the end opens a new lesson and is taken as its question in the same
        // step, so three lines appear and the state goes straight to conferma.
        QTest::newRow("text in fine starts afresh")
            << "fine"
            << "en"
            << "e la neve?"
            << QStringList{"v:what do you want to understand now?", "u:e la neve?",
                           "v:shall I draw it for you?"}
            << "conferma" << nulla;
        // The exact lowercase word is a command: it is sent but leaves no student line. The next
        // row differs by one capital letter and is treated as ordinary text.
        QTest::newRow("avanti adds no line") << "avanti"
                                             << "en"
                                             << "avanti" << QStringList{} << "avanti"
                                             << "avanti";
        QTest::newRow("Avanti is a line") << "avanti"
                                          << "en"
                                          << "Avanti" << QStringList{"u:Avanti"} << "avanti"
                                          << "Avanti";
        // Blank input is trimmed to "" and still sent in this state, without a line, whereas in
        // domanda it is ignored.
        QTest::newRow("empty answer is sent") << "risposta"
                                              << "en"
                                              << "  " << QStringList{} << "risposta"
                                              << "";
        QTest::newRow("an answer") << "risposta"
                                   << "en"
                                   << " 100 " << QStringList{"u:100"} << "risposta"
                                   << "100";
        // A state name the lesson does not know behaves like an ordinary turn: the text becomes a
        // line and is sent.
        QTest::newRow("unknown state sends") << "pensa"
                                             << "en"
                                             << "x" << QStringList{"u:x"} << "pensa"
                                             << "x";
    }
    // Runs one typed text against one waiting state. The checks before the wait cover what happens
    // at once; those after it cover the request and the release of the busy text.
    void input() {
        QFETCH(QString, stato);
        QFETCH(QString, lingua);
        QFETCH(QString, input);
        QFETCH(QStringList, righe);
        QFETCH(QString, dopo);
        QFETCH(QString, inviato);
        Defaults::shared().set("lingua", lingua);
        FakeServer server;
        server.setDefault("POST", "/api/lezione/rispondi", {200, json({{"attesa", stato}})});
        Banco banco(server.base());
        porta(banco, stato);
        // Taken after porta(), so the lines that the setup added are not counted as added by the
        // input.
        const int prima = banco->battute().size();
        // Created after the setup for the same reason. A count of 0 later shows that the lesson
        // was not busy even for a moment.
        QSignalSpy occupato(banco.lezione.get(), &Lezione::occupatoChanged);
        // The screen's field keeps text the lesson did not take, so taking is exactly a line or a send.
        QCOMPARE(banco->prende(input), inviato != u"-" || !righe.isEmpty());
        auto task = banco->invia(input);
        // Compared before the event loop runs again, so this is the state left by the turn itself
        // and not by the server's reply.
        QCOMPARE(banco->attesa(), Lezione::attesaDi(dopo));
        // Starting afresh from fine empties the conversation, so there the new lines are read from
        // the start instead of from the old length.
        QStringList aggiunte = banco.righe().mid(stato == u"fine" ? 0 : prima);
        QCOMPARE(aggiunte, righe);
        if (inviato == u"-") {
            QVERIFY(task.isReady());
            QCOMPARE(server.requests().size(), 0);
            QCOMPARE(occupato.count(), 0);
            // Starting afresh also asks for an open without a name, recorded as one empty
            // optional.
            if (stato == u"fine") QCOMPARE(banco.aperti, (QList<std::optional<QString>>{std::nullopt}));
            // Rows that began in conferma are left out: their text was not taken, so the question
            // is still the one porta() typed.
            if (dopo == u"conferma" && stato != u"conferma") QCOMPARE(banco->domanda(), input.trimmed());
            return;
        }
        // The busy text is Italian even though the rows that send something run with the language
        // set to English.
        QCOMPARE(banco->occupato(), std::optional<QString>("lumetto sta disegnando…"));
        QTRY_VERIFY(task.isReady());
        QVERIFY(!banco->occupato());
        // The setup reply carried no id, and the request then holds an empty "id" instead of
        // leaving the key out.
        QCOMPARE(oggetto(server.requests("/api/lezione/rispondi").value(0).body),
                 (QJsonObject{{"id", ""}, {"testo", inviato}}));
    }

    // Anything typed while a request runs is not taken, whatever the state.
    void busyDropsText() {
        // The reply is held back for 800 ms so that the second and third texts arrive while the
        // first request is still out.
        FakeServer server;
        server.setDefault("POST", "/api/lezione/rispondi",
                          {200, json({{"attesa", "avanti"}}), "application/json", 800});
        Banco banco(server.base());
        porta(banco, "avanti");
        auto primo = banco->invia("una domanda");
        auto secondo = banco->invia("un'altra");
        // The second call finishes at once because its text is dropped, not queued; the single
        // request counted below confirms it.
        QVERIFY(secondo.isReady());
        QVERIFY(!banco->startInvia("e un'altra")); // the screen's field keeps it
        QTRY_VERIFY(primo.isReady());
        QCOMPARE(server.count("/api/lezione/rispondi"), 1);
        QCOMPARE(banco.righe().last(), QString("u:una domanda"));
    }

    // parola is the word sent to the lab, which can differ from the label: "avanti →" sends
    // "avanti" without the arrow. An empty parola marks states that have no chip, or whose first
    // chip does something other than send a word.
    void chips_data() {
        QTest::addColumn<QString>("stato");
        QTest::addColumn<QStringList>("en");
        QTest::addColumn<QStringList>("it");
        QTest::addColumn<QString>("parola"); // what the first chip sends, "" for none
        QTest::newRow("domanda") << "domanda" << QStringList{} << QStringList{} << "";
        // These two chips act on the lesson itself; confirmChips() follows both of them.
        QTest::newRow("conferma") << "conferma" << QStringList{"yes, draw it", "no, never mind"}
                                  << QStringList{"sì, disegnamelo", "no, lascia stare"} << "";
        QTest::newRow("avanti") << "avanti" << QStringList{"next →"} << QStringList{"avanti →"} << "avanti";
        QTest::newRow("risposta") << "risposta" << QStringList{"I don't know"} << QStringList{"non lo so"}
                                  << "non lo so";
        QTest::newRow("disegno") << "disegno" << QStringList{"skip"} << QStringList{"salta"} << "salta";
        QTest::newRow("fine") << "fine" << QStringList{"new question"} << QStringList{"nuova domanda"} << "";
        // While a lesson is being prepared there is nothing to press.
        QTest::newRow("attende") << "attende" << QStringList{} << QStringList{} << "";
    }
    void chips() {
        QFETCH(QString, stato);
        QFETCH(QStringList, en);
        QFETCH(QStringList, it);
        QFETCH(QString, parola);
        FakeServer server;
        server.setDefault("POST", "/api/lezione/rispondi", {200, json({{"attesa", "avanti"}})});
        Banco banco(server.base());
        porta(banco, stato);
        // Created after porta(), so the count checked below comes from the language switch and not
        // from the change of state.
        QSignalSpy azioni(banco.lezione.get(), &Lezione::azioniChanged);
        QCOMPARE(banco->etichette(), en);
        Defaults::shared().set("lingua", "it");
        QVERIFY(azioni.count() >= 1); // the chips follow the language at once
        QCOMPARE(banco->etichette(), it);
        if (parola.isEmpty()) return;
        banco->azione(0);
        // azione() gives the test no task to wait on, so it waits first for the request to arrive
        // and then for the busy text to go.
        QTRY_COMPARE(server.count("/api/lezione/rispondi"), 1);
        QCOMPARE(oggetto(server.requests("/api/lezione/rispondi")[0].body)["testo"].toString(), parola);
        QTRY_VERIFY(!banco->occupato());
        // Only "avanti" is no student line.
        QCOMPARE(banco.righe(), parola == u"avanti" ? QStringList{} : QStringList{"u:" + parola});
    }

    // The hint depends on the waiting state and, for an answer, on "modo" as well.
    void hints_data() {
        QTest::addColumn<QJsonObject>("risposta");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("it");
        QTest::newRow("avanti") << QJsonObject{{"attesa", "avanti"}}
                                << "a question about this step… (or next)"
                                << "una domanda su questo passo… (o avanti)";
        QTest::newRow("code") << QJsonObject{{"attesa", "risposta"}, {"modo", "codice"}}
                              << "write the answer (the code editor is in the web lab)"
                              << "scrivi la risposta (l'editor di codice è nel lab web)";
        // "modo" counts when it is a text; the number 3 is ignored and the ordinary answer hint
        // appears.
        QTest::newRow("risposta") << QJsonObject{{"attesa", "risposta"}, {"modo", 3}} << "write your answer…"
                                  << "scrivi la tua risposta…";
        // A reply without "attesa" ends the lesson, so this is the hint for the finished state.
        QTest::newRow("fine") << QJsonObject{} << "what do you want to understand now?"
                              << "cosa vuoi capire adesso?";
        QTest::newRow("disegno") << QJsonObject{{"attesa", "disegno"}}
                                 << "draw it from memory on the sheet, then «send the drawing»"
                                 << "disegna a memoria sul foglio, poi «manda il disegno»";
        // An unknown state falls back to the general question hint.
        QTest::newRow("other") << QJsonObject{{"attesa", "xyz"}} << "what do you want to understand?"
                               << "cosa vuoi capire?";
    }
    void hints() {
        QFETCH(QJsonObject, risposta);
        QFETCH(QString, en);
        QFETCH(QString, it);
        Banco banco("http://127.0.0.1:9");
        auto task = banco->mostra(risposta);
        QVERIFY(task.isReady());
        QCOMPARE(banco->segnaposto(), en);
        // The same session is asked again after the switch: the hint follows the language without
        // a new reply.
        Defaults::shared().set("lingua", "it");
        QCOMPARE(banco->segnaposto(), it);
    }

    void confirmChips() {
        FakeServer server;
        // The 300 ms delay leaves time to see the Attende state and the busy text before the reply
        // replaces them.
        server.setDefault("POST", "/api/lezione",
                          {200, json({{"id", "L1"}, {"attesa", "avanti"}}), "application/json", 300});
        Banco banco(server.base());
        Taccuino t;
        // The notebook's source id goes into the start request as "fonteId". In chiedi() below the
        // request has no such key.
        t.fonteId = []() -> QCoro::Task<QString> { co_return QStringLiteral("F7"); };
        banco->setTaccuino(t);
        porta(banco, "conferma");
        banco->azione(1); // no
        QCOMPARE(banco->attesa(), Lezione::Attesa::Domanda);
        QCOMPARE(banco.righe().last(), QString("v:ok, whenever you want"));
        // Saying no returns to Domanda but keeps the question, and nothing is sent: the first
        // start request is the one checked at the end.
        QCOMPARE(banco->domanda(), QString("perché piove?"));
        porta(banco, "conferma");
        // The count is per day and may not start at zero, so the test compares the difference.
        const qint64 contate = Utilizzo::oggi("lezione");
        banco->azione(0); // yes
        QCOMPARE(banco->attesa(), Lezione::Attesa::Attende);
        QCOMPARE(banco->occupato(),
                 std::optional<QString>("prepara la lezione e disegna la prima vignetta…"));
        // The lesson is counted when it starts, before the reply has come, so a start that later
        // fails has been counted too.
        QCOMPARE(Utilizzo::oggi("lezione"), contate + 1);
        QTRY_COMPARE(banco->attesa(), Lezione::Attesa::Avanti);
        QVERIFY(!banco->occupato());
        QCOMPARE(banco->id(), std::optional<QString>("L1"));
        QCOMPARE(oggetto(server.requests("/api/lezione")[0].body),
                 (QJsonObject{{"testo", "perché piove?"}, {"fonteId", "F7"}}));
    }

    void failures() {
        FakeServer server;
        // An error status whose body is not JSON offers no message, so the generic "errore del
        // lab" is shown.
        server.setDefault("POST", "/api/lezione", {500, "<html>no</html>", "text/html"});
        // Status 200 with an "error" key is a failure too, and its own text is shown.
        server.setDefault("POST", "/api/lezione/rispondi", {200, R"({"error":"lezione sconosciuta"})"});
        Banco banco(server.base());
        porta(banco, "conferma");
        auto start = banco->inizia();
        QTRY_VERIFY(start.isReady());
        // A failed start goes back to Domanda and keeps the question, so it can be confirmed again
        // without being lost.
        QCOMPARE(banco->attesa(), Lezione::Attesa::Domanda);
        QCOMPARE(banco.righe().last(), QString("sistema:errore: errore del lab"));
        QCOMPARE(banco->domanda(), QString("perché piove?"));
        porta(banco, "risposta");
        auto answer = banco->invia("boh");
        QTRY_VERIFY(answer.isReady());
        // A failed turn leaves the state alone, so the student can answer again.
        QCOMPARE(banco->attesa(), Lezione::Attesa::Risposta);
        QCOMPARE(banco.righe().last(), QString("sistema:errore: lezione sconosciuta"));
        QVERIFY(!banco->occupato());
    }

    // An answer that is no object is an error: the lesson stays where it was, with a notice, rather than
    // ending as an empty reply would end it.
    void unreadableReplyKeepsTheLesson_data() {
        QTest::addColumn<QByteArray>("body");
        // Each body is valid JSON but not an object, so parsing succeeds and the type check has to
        // catch it. The body also serves as the row's name.
        for (const char *body : {"[]", "\"x\"", "null", "42"})
            QTest::addRow("%s", body) << QByteArray(body);
    }
    void unreadableReplyKeepsTheLesson() {
        QFETCH(QByteArray, body);
        FakeServer server;
        server.setDefault("POST", "/api/lezione/rispondi", {200, body});
        Banco banco(server.base());
        // Gives the lesson a state, an id and a line, so that the checks below have something that
        // could be lost.
        auto setup =
            banco->mostra({{"attesa", "risposta"}, {"id", "L1"}, {"bolle", QJsonArray{"Quanto fa 2 + 2?"}}});
        QTRY_VERIFY(setup.isReady());
        const QStringList before = banco.righe();
        const QString progress = banco->avanzamento();
        auto answer = banco->invia("boh");
        QTRY_VERIFY(answer.isReady());
        QCOMPARE(server.count("/api/lezione/rispondi"), 1);
        QCOMPARE(banco->attesa(), Lezione::Attesa::Risposta);
        // The student's line stays even though the turn failed, and the notice follows it.
        QCOMPARE(banco.righe(), (before + QStringList{"u:boh", "sistema:errore: risposta illeggibile"}));
        QCOMPARE(banco->id(), std::optional<QString>("L1"));
        QCOMPARE(banco->avanzamento(), progress); // not "lezione finita"
        // An empty reply would refresh the notebook once, as emptyReply() shows; an unreadable one
        // must not.
        QCOMPARE(banco.aggiornamenti, 0);
        QVERIFY(!banco->occupato());
    }

    // The notebook's question: no confirmation, one student line until the reply's lines.
    void chiedi() {
        FakeServer server;
        server.setDefault(
            "POST", "/api/lezione",
            {200, json({{"bolle", QJsonArray{"eccomi"}}, {"attesa", "avanti"}}), "application/json", 300});
        Banco banco(server.base());
        banco->chiedi("la fotosintesi");
        // Checked before the delayed reply arrives; the line must not appear a second time when it
        // does.
        QCOMPARE(banco.righe(), QStringList{"u:la fotosintesi"});
        QCOMPARE(banco->attesa(), Lezione::Attesa::Attende);
        QTRY_COMPARE(banco->attesa(), Lezione::Attesa::Avanti);
        QCOMPARE(banco.righe(), (QStringList{"u:la fotosintesi", "v:eccomi"}));
        QCOMPARE(oggetto(server.requests("/api/lezione")[0].body),
                 (QJsonObject{{"testo", "la fotosintesi"}}));
    }

    // Line 1, its pause, the panels, 1.5 s, then each further line with its pause, then the state.
    void pacing() {
        Banco banco("http://127.0.0.1:9");
        const QJsonObject r{{"vignetta", QJsonArray{pannello("a"), testo("x")}},
                            {"bolle", QJsonArray{"uno", "dieci car.", "tre"}},
                            {"attesa", "avanti"},
                            {"passo", 2},
                            {"totale", 5}};
        auto task = banco->mostra(r);
        QTRY_VERIFY(task.isReady());
        // A line's pause is 300 ms plus 18 ms for each character: "uno" has 3, so 300 + 54 = 354,
        // and "dieci car." has 10, so 480. The panel event counts panels, hence 1, although the
        // reply brought two elements.
        QCOMPARE(banco.eventi,
                 (QStringList{"riga v:uno", "pausa 354", "vignette 1", "pausa 1500", "riga v:dieci car.",
                              "pausa 480", "riga v:tre", "pausa 354", "attesa avanti"}));
        QCOMPARE(banco->avanzamento(), QString("passo 2 di 5"));
        // vistiFino() is the index where the latest reply's elements begin, so it is 0 after the
        // first reply that brings some.
        QCOMPARE(banco->vistiFino(), 0);
        QCOMPARE(int(banco->elementi().size()), 2);
        // The dump holds the reply's panel as a demo lesson file.
        QFile dump(Lezione::fileUltima());
        QVERIFY(dump.open(QIODevice::ReadOnly));
        // The elements are written as they came, and "punta" is written as an empty array although
        // the reply had none.
        QCOMPARE(oggetto(dump.readAll()),
                 (QJsonObject{{"elementi", QJsonArray{pannello("a"), testo("x")}}, {"punta", QJsonArray{}}}));
        // The mask covers read, write and execute for group and others. None of these may be set,
        // so the dump folder is open to its owner alone.
        QCOMPARE(QFileInfo(Lezione::cartellaUltima()).permissions() & 0x0077, QFileDevice::Permissions());
        // The next reply's panels start where these end.
        auto secondo = banco->mostra({{"vignetta", QJsonArray{pannello("b")}}});
        QTRY_VERIFY(secondo.isReady());
        // Two elements were on the board before this reply, the panel and the text, so the new
        // ones begin at 2.
        QCOMPARE(banco->vistiFino(), 2);
        QCOMPARE(int(banco->vignette().size()), 2);
    }

    // dump tells whether the file exists afterwards. It follows the presence of a "vignetta" list,
    // not whether a panel was shown.
    void replies_data() {
        QTest::addColumn<QJsonObject>("risposta");
        QTest::addColumn<QStringList>("eventi");
        QTest::addColumn<bool>("dump");
        // With a text in "schermo" the panels are ignored and no dump is written. The lines all
        // come before the screen request, without the 1.5 s panel pause.
        QTest::newRow("schermo with two lines") << QJsonObject{{"schermo", "apri le impostazioni"},
                                                               {"bolle", QJsonArray{"a", "b"}},
                                                               {"vignetta", QJsonArray{pannello("x")}},
                                                               {"attesa", "avanti"}}
                                                << QStringList{"riga v:a",
                                                               "pausa 318",
                                                               "riga v:b",
                                                               "pausa 318",
                                                               "schermo apri le impostazioni",
                                                               "attesa avanti"}
                                                << false;
        QTest::newRow("schermo as a number is ordinary")
            << QJsonObject{{"schermo", 3}, {"bolle", QJsonArray{"a"}}}
            << QStringList{"riga v:a", "pausa 318", "attesa fine"} << false;
        // An empty list shows no panels and adds no 1.5 s pause, yet the dump is still written.
        QTest::newRow("empty panel list")
            << QJsonObject{{"vignetta", QJsonArray{}}, {"bolle", QJsonArray{"a", "b"}}}
            << QStringList{"riga v:a", "pausa 318", "riga v:b", "pausa 318", "attesa fine"} << true;
        QTest::newRow("new panels, no lines")
            << QJsonObject{{"vignetta", QJsonArray{pannello("x")}}}
            << QStringList{"vignette 1", "pausa 1500", "attesa fine"} << true;
        // One entry that is not a text drops the whole list, including the valid "a".
        QTest::newRow("a number among the lines")
            << QJsonObject{{"bolle", QJsonArray{"a", 1}}} << QStringList{"attesa fine"} << false;
        // The mixed panel list is dropped as a whole, but the lines are still shown and the dump
        // is written.
        QTest::newRow("a text among the panels")
            << QJsonObject{{"vignetta", QJsonArray{pannello("x"), "y"}}, {"bolle", QJsonArray{"a"}}}
            << QStringList{"riga v:a", "pausa 318", "attesa fine"} << true;
        // Each thumb is a base emoji plus a skin tone, four UTF-16 units together. The pause
        // counts it as one character, so the two give 300 + 2 × 18 = 336; counting units would
        // give 444.
        QTest::newRow("emoji count as one")
            << QJsonObject{{"bolle", QJsonArray{"👍🏽👍🏽"}}}
            << QStringList{"riga v:👍🏽👍🏽", "pausa 336", "attesa fine"} << false;
        // 100 characters would give 300 + 1800 = 2100 ms; the pause is held at 1800.
        QTest::newRow("long line") << QJsonObject{{"bolle", QJsonArray{QString(100, u'x')}}}
                                   << QStringList{"riga v:" + QString(100, u'x'), "pausa 1800", "attesa fine"}
                                   << false;
    }
    void replies() {
        QFETCH(QJsonObject, risposta);
        QFETCH(QStringList, eventi);
        QFETCH(bool, dump);
        Banco banco("http://127.0.0.1:9");
        // Starting from risposta makes the final fine a real change of state. This setup writes no
        // dump, so the file check depends on the reply under test.
        porta(banco, "risposta");
        auto task = banco->mostra(risposta);
        QTRY_VERIFY(task.isReady());
        QCOMPARE(banco.eventi, eventi);
        QCOMPARE(QFile::exists(Lezione::fileUltima()), dump);
    }

    // A reply brings at most 100 lines and 500 new elements.
    void caps() {
        Banco banco("http://127.0.0.1:9");
        // One panel followed by 700 texts makes 701 elements, well above the limit for one reply.
        QJsonArray righe, elementi{pannello("a")};
        for (int i = 0; i < 150; ++i)
            righe.append(QString::number(i));
        for (int i = 0; i < 700; ++i)
            elementi.append(testo(QString::number(i)));
        auto task = banco->mostra({{"bolle", righe}, {"vignetta", elementi}});
        QTRY_VERIFY(task.isReady());
        QCOMPARE(banco->battute().size(), 100);
        // The lines are numbered from 0, so a last line of "99" shows that the first hundred are
        // kept and the rest cut.
        QCOMPARE(banco->battute().last().testo, QString("99"));
        QCOMPARE(int(banco->elementi().size()), 500);
    }

    // Replies add elements only up to the lesson's cap; one that brings more adds what fits, the next
    // adds nothing (its lines still come).
    void lessonCap_data() {
        // The expected values come from the two constants, so the rows follow a change of either
        // one, as long as the lesson's cap is at most twice the cap of one reply. Otherwise the
        // second reply would itself be cut.
        QTest::addColumn<QList<int>>("risposte"); // elements each reply brings
        QTest::addColumn<int>("elementi");
        const int tetto = Lezione::maxElementiLezione, una = Lezione::maxElementi;
        QTest::newRow("under the cap") << QList<int>{3, 4} << 7;
        QTest::newRow("exactly the cap") << QList<int>{una, tetto - una} << tetto;
        // The first two replies leave room for two, so the third adds two of its five.
        QTest::newRow("a reply past the cap adds what fits") << QList<int>{una, tetto - una - 2, 5} << tetto;
        QTest::newRow("a full lesson takes nothing") << QList<int>{una, tetto - una, 1} << tetto;
    }
    void lessonCap() {
        QFETCH(QList<int>, risposte);
        QFETCH(int, elementi);
        Banco banco("http://127.0.0.1:9");
        // Runs on across the replies, so while nothing has been cut an element's text equals its
        // index.
        int n = 0;
        for (const int quanti : risposte) {
            QJsonArray nuovi;
            for (int i = 0; i < quanti; ++i)
                nuovi.append(testo(QString::number(n++)));
            auto task = banco->mostra({{"bolle", QJsonArray{"ok"}}, {"vignetta", nuovi}});
            QTRY_VERIFY(task.isReady());
        }
        QCOMPARE(int(banco->elementi().size()), elementi);
        // The last text is one less than the count, which shows that a reply past the cap keeps
        // its first elements. With 7 elements it is "6".
        QCOMPARE(banco->elementi().back().s("text"), std::optional(QString::number(elementi - 1)));
        // Each reply brings one line, so this also holds for a reply whose elements were all
        // refused.
        QCOMPARE(banco->battute().size(), risposte.size());
    }

    // An empty reply ends the lesson: "fine", no mode, "lezione finita", one notebook refresh.
    void emptyReply() {
        Banco banco("http://127.0.0.1:9");
        // Sets a state, a mode and an id, to show which of them an empty reply clears and which it
        // keeps.
        auto setup = banco->mostra({{"attesa", "risposta"}, {"modo", "codice"}, {"id", "L1"}});
        auto task = banco->mostra({});
        QTRY_VERIFY(task.isReady());
        QCOMPARE(banco->attesa(), Lezione::Attesa::Fine);
        QVERIFY(!banco->modo());
        QCOMPARE(banco->avanzamento(), QString("lezione finita"));
        // The setup reply did not end the lesson and caused no refresh, so the one counted here
        // belongs to the end.
        QCOMPARE(banco.aggiornamenti, 1);
        QCOMPARE(banco->id(), std::optional<QString>("L1")); // kept without "id"
    }

    // Missing or non-integer numbers count as 0 instead of hiding the text: 2.5 is neither rounded
    // nor cut to 2.
    void progress_data() {
        QTest::addColumn<QJsonObject>("risposta");
        QTest::addColumn<QString>("avanzamento");
        QTest::newRow("3 of 7") << QJsonObject{{"attesa", "avanti"}, {"passo", 3}, {"totale", 7}}
                                << "passo 3 di 7";
        QTest::newRow("2.5 is no integer")
            << QJsonObject{{"attesa", "avanti"}, {"passo", 2.5}, {"totale", 7}} << "passo 0 di 7";
        QTest::newRow("neither") << QJsonObject{{"attesa", "risposta"}} << "passo 0 di 0";
        // In the drawing state the step number is ignored and the text is "ripasso".
        QTest::newRow("disegno") << QJsonObject{{"attesa", "disegno"}, {"passo", 3}} << "ripasso";
    }
    void progress() {
        QFETCH(QJsonObject, risposta);
        QFETCH(QString, avanzamento);
        Banco banco("http://127.0.0.1:9");
        // stato() applies a reply's state alone, without lines, panels or pauses, so there is
        // nothing to wait for.
        banco->stato(risposta);
        QCOMPARE(banco->avanzamento(), avanzamento);
    }

    void memorySheets() {
        Banco banco("http://127.0.0.1:9");
        auto a = banco->mostra({{"vignetta", QJsonArray{pannello("foglio0")}}}); // a panel with a sheet's id
        QTRY_VERIFY(a.isReady());
        // The drawing state without a "foglio" creates no sheet, so there is nothing to draw on
        // yet.
        banco->stato({{"attesa", "disegno"}});
        QVERIFY(banco->fogli().empty());
        QVERIFY(!banco->tratti()->attivo());
        banco->stato({{"attesa", "disegno"}, {"foglio", "la cellula"}});
        QCOMPARE(int(banco->fogli().size()), 1);
        QCOMPARE(banco->fogli()[0].id, QString("foglio0"));
        QCOMPARE(banco->fogli()[0].titolo, std::optional<QString>("a memoria: la cellula"));
        // One element was already on the board when the sheet was made, so the sheet is placed
        // after it.
        QCOMPARE(banco->fogli()[0].primo, 1);
        QVERIFY(banco->fogli()[0].foglioBianco);
        QCOMPARE(banco->avanzamento(), QString("ripasso"));
        // The sheet's board key stays apart from the panel that has the same id.
        QVERIFY(banco->tratti()->attivo() && *banco->tratti()->attivo() != QString("foglio0"));
        // One row for the panel and one for the sheet.
        QCOMPARE(banco->tavola()->rowCount(), 2);
        banco->stato({{"attesa", "disegno"}, {"foglio", "il cuore"}});
        // A second sheet is added after the first instead of replacing it, and the ids count up.
        QCOMPARE(banco->fogli()[1].id, QString("foglio1"));
        // No panel is called foglio1, so the key is the plain id, unlike that of the first sheet.
        // Code that looks up strokes must use the board key and not assume it equals the sheet's
        // id.
        QCOMPARE(banco->tratti()->attivo(), std::optional<QString>("foglio1"));
    }

    // The three replies share one session because each result depends on the targets left by the
    // one before.
    void pointerTargets() {
        Banco banco("http://127.0.0.1:9");
        auto a = banco->mostra({{"vignetta", QJsonArray{pannello("a")}}, {"punta", QJsonArray{"s.g"}}});
        QTRY_VERIFY(a.isReady());
        QCOMPARE(banco->punta(), QStringList{"s.g"});
        auto b = banco->mostra({{"bolle", QJsonArray{"x"}}});
        QTRY_VERIFY(b.isReady());
        QCOMPARE(banco->punta(), QStringList{"s.g"}); // no new elements: kept
        auto c = banco->mostra({{"vignetta", QJsonArray{pannello("b")}}});
        QTRY_VERIFY(c.isReady());
        QCOMPARE(banco->punta(), QStringList{}); // new elements without "punta": cleared
    }

    // A reply that comes back after `nuova()` belongs to the old lesson: it is dropped, and the old
    // busy text went with `nuova()`.
    void staleReplyDropped() {
        // The 600 ms delay keeps the old reply on its way until after nuova(). It carries a line,
        // a state and an id, so each of them could leak into the new lesson.
        FakeServer server;
        server.setDefault("POST", "/api/lezione/rispondi",
                          {200,
                           json({{"bolle", QJsonArray{"vecchia"}}, {"attesa", "risposta"}, {"id", "OLD"}}),
                           "application/json", 600});
        Banco banco(server.base());
        porta(banco, "avanti");
        auto task = banco->invia("una domanda");
        QVERIFY(banco->occupato());
        banco->nuova();
        QVERIFY(!banco->occupato());
        // Makes sure the request really reached the server; otherwise the test could pass without
        // a reply to drop.
        QVERIFY(server.waitFor("/api/lezione/rispondi", 1));
        // The old task still runs to its end; what is dropped is the effect of its reply.
        QTRY_VERIFY(task.isReady());
        // The old "una domanda" is gone as well: nuova() clears the conversation before adding its
        // opening line.
        QCOMPARE(banco.righe(), QStringList{"v:what do you want to understand now?"});
        QCOMPARE(banco->attesa(), Lezione::Attesa::Domanda);
        QVERIFY(!banco->id());
        QVERIFY(!banco->occupato());
    }

    // The panel check lets go of its own busy text only: a start still running keeps the input blocked.
    void busyTextRestored() {
        FakeServer server;
        // Six seconds keep the start running while the second reply below is shown, paced and
        // checked.
        server.setDefault("POST", "/api/lezione",
                          {200, json({{"attesa", "avanti"}}), "application/json", 6000});
        server.setDefault("POST", "/api/lezione/guarda", {200, json({{"voto", 4}})});
        Banco banco(server.base());
        banco->setFotografo(&bianca);
        porta(banco, "conferma");
        auto start = banco->inizia();
        const QString prepara = "prepara la lezione e disegna la prima vignetta…";
        QCOMPARE(banco->occupatoTesto(), prepara);
        // Calls mostra() directly, so a second reply is handled while the start is still waiting
        // for its own.
        auto altra = banco->mostra({{"id", "L9"}, {"vignetta", QJsonArray{pannello("a")}}});
        QCOMPARE(banco->occupatoTesto(), QString("guardo se il disegno si capisce…"));
        QTRY_VERIFY(altra.isReady());
        QCOMPARE(server.count("/api/lezione/guarda"), 1);
        // The check must put back the text it covered. Clearing it would open the input while the
        // start is still running.
        QCOMPARE(banco->occupatoTesto(), prepara);
        // Shows the effect of the restored text: the input is dropped at once and no request goes
        // out.
        auto dropped = banco->invia("ciao");
        QVERIFY(dropped.isReady());
        QCOMPARE(server.count("/api/lezione/rispondi"), 0);
        // The usual wait of a QTRY check is five seconds, shorter than the delayed reply, so a
        // longer limit is given.
        QTRY_VERIFY_WITH_TIMEOUT(start.isReady(), 30000);
        QVERIFY(!banco->occupato());
    }
};

// The moc output is included below because this class, too, is declared in its source file.
QTEST_MAIN(TstTurni)
#include "tst_turni.moc"
