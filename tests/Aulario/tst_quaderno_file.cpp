// Opening, creating, autosaving and deleting notebook files against a real server, with a clock the
// test moves and dialogs the test answers; and the assistant's request and the proposals' texts.
#include "Aulario/Quaderno.h"
#include "FakeServer.h"
#include "Orologio.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reading, listing, writing and deleting share this path. The method tells them apart, and a GET
// for one file and a GET for the list take their queued replies from the same line, in the order
// the requests come.
const QString put = u"/api/quaderno"_s;

// A body that is not a JSON object, or has no such key, reads as an empty string here.
QString contenuto(const FakeServer::Request &r) {
    return QJsonDocument::fromJson(r.body).object().value("contenuto").toString();
}

// Method and path in order of arrival, without the query, so a test can compare a whole exchange
// at once.
QStringList metodi(const FakeServer &server) {
    QStringList out;
    for (const FakeServer::Request &r : server.requests())
        out << QString::fromLatin1(r.method) + u' ' + r.path;
    return out;
}

// A session on the server with the test's clock, a file open and every dialog answered by the test.
struct Banco {
    FakeServer server;
    Orologio orologio;
    // Declared after the server because its initialiser asks the server for its address. Members
    // are destroyed in reverse order, so the session goes before the clock and the server.
    Quaderno q{server.base()};
    QStringList avvisi;
    QStringList domande;
    int scelta = 0;                              // the button the confirmation answers with
    std::optional<QString> nome = u"nuovo.md"_s; // what the name prompt answers
    // Every status announced since the last apri(), in order, which lets a test show that a
    // passing "salvato" did not happen.
    QStringList stati;

    // The hooks capture this, so the struct must stay where it was built. Quaderno is a QObject
    // and can be neither copied nor moved, which already enforces that.
    Banco() {
        q.dormi = orologio.dormi();
        q.avvisa = [this](QString testo) -> QCoro::Task<> {
            avvisi << testo;
            co_return;
        };
        // Message, detail and buttons are joined into one string, so one comparison covers the
        // whole dialog. The answer is the index of the button, or -1 for a closed window.
        q.conferma = [this](QString messaggio, QString info, QStringList bottoni) -> QCoro::Task<int> {
            domande << messaggio + u'|' + info + u'|' + bottoni.join(u',');
            co_return scelta;
        };
        q.chiediNome = [this](QString messaggio, QString info,
                              QString iniziale) -> QCoro::Task<std::optional<QString>> {
            domande << messaggio + u'|' + info + u'|' + iniziale;
            co_return nome;
        };
        QObject::connect(&q, &Quaderno::statoChanged, [this] { stati << q.stato(); });
    }
    // A write of `testo` to a.md that the server takes `ms` to answer, on its way; the time since it
    // arrived runs from the return.
    QElapsedTimer scritturaLenta(int ms, const QString &testo) {
        FakeServer::Reply lento{200, "{}"};
        lento.delayMs = ms;
        // The queued reply serves the first write only; the default answers later ones at once.
        server.queue("PUT", put, lento);
        server.setDefault("PUT", put, {200, "{}"});
        // Opening also clears the request log, so the wait for one request below can only be met
        // by the write.
        apri(u"a.md"_s, "");
        q.scritto(testo);
        orologio.avanza(600);
        // QVERIFY returns without a value when it fails, which would not compile in a function
        // that returns a timer. Inside the lambda a failure is still recorded, but it leaves only
        // the lambda.
        [&] { QVERIFY(server.waitFor(put, 1)); }();
        QElapsedTimer inVolo;
        inVolo.start();
        return inVolo;
    }
    // Opens a file with the given body and then forgets the exchange. The log and the statuses are
    // cleared after the wait, so the counts in a test start from an open file. An edit still
    // waiting for its pause is not affected, since the clock does not move here.
    void apri(const QString &file, const QByteArray &body) {
        server.queue("GET", put, {200, body, "text/plain"});
        QCoro::waitFor(q.apri(file));
        server.clearLog();
        stati.clear();
    }
};

} // namespace

// Qt Test runs each slot once per row of the slot with the same name and "_data". A test that
// needs the server builds its own Banco, so replies, log and clock time do not leak between rows.
class TstQuadernoFile : public QObject {
    Q_OBJECT

private slots:
    // Edits 0.3 s apart: nothing is sent while typing, then one write with the last text, then "salvato".
    void burstOfEdits() {
        Banco b;
        b.server.setDefault("PUT", put, {200, "{}"});
        b.apri(u"a.md"_s, "uno");
        QCOMPARE(b.q.vista(), u"appunti"_s);
        // The edits fall at 0, 300 and 600 ms on the test's clock, which stands at 900 when the
        // loop ends.
        for (const QString &t : {u"uno d"_s, u"uno du"_s, u"uno due"_s}) {
            b.q.scritto(t);
            QCOMPARE(b.q.stato(), u"…"_s);
            b.orologio.avanza(300);
        }
        // Each edit asked for its own full pause. The first two ended at 600 and 900 ms and sent
        // nothing, because a newer edit had come by then; the third runs until 1200.
        QCOMPARE(b.orologio.pause, (QList<qint64>{600, 600, 600}));
        QCOMPARE(b.server.count(put), 0);
        b.orologio.avanza(300);
        // The clock only starts the write. Its answer comes over a real connection, so the status
        // has to be awaited with the event loop running.
        QTRY_COMPARE(b.q.stato(), u"salvato"_s);
        QCOMPARE(b.server.count(put), 1);
        const FakeServer::Request sent = b.server.requests(put).first();
        // The whole object is compared, so an extra key in the request would fail too.
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(),
                 (QJsonObject{{"nome", "a.md"}, {"contenuto", "uno due"}}));
        QCOMPARE(b.q.testo(), u"uno due"_s);
    }

    // An edit while a write is in flight goes after it, never beside it; "salvato" waits for the last.
    void editDuringSlowWrite() {
        Banco b;
        const QElapsedTimer inVolo = b.scritturaLenta(6000, u"uno"_s);
        b.q.scritto(u"uno due"_s);
        b.orologio.avanza(600);
        // This wait is meant to run out: the second edit's pause is over, and only the unanswered
        // first write holds it back.
        const bool presto = b.server.waitFor(put, 2, 1000);
        // Past 4 s the 6 s answer may be close or already given, and a second write would then be
        // right. The skip has to come before the check on presto.
        if (inVolo.elapsed() > 4000) QSKIP("the machine took longer than the slow answer");
        QVERIFY(!presto); // the first is still being answered
        QVERIFY(b.server.waitFor(put, 2, 15000));
        QTRY_COMPARE(b.q.stato(), u"salvato"_s);
        const auto sent = b.server.requests(put);
        QCOMPARE(contenuto(sent[0]), u"uno"_s);
        QCOMPARE(contenuto(sent[1]), u"uno due"_s);
        // Two edits leave a single "…" because setting the same status again adds no entry. A
        // "salvato" after the first answer would show up between the two.
        QCOMPARE(b.stati, (QStringList{u"…"_s, u"salvato"_s})); // never "salvato" for the older text
    }

    // Edits arriving while a write is in flight: only the newest is sent after it.
    void newestAfterTheWrite() {
        Banco b;
        const QElapsedTimer inVolo = b.scritturaLenta(4000, u"1"_s);
        b.q.scritto(u"12"_s);
        b.orologio.avanza(600);
        b.q.scritto(u"123"_s);
        b.orologio.avanza(600);
        if (inVolo.elapsed() > 3000) QSKIP("the machine took longer than the slow answer");
        QTRY_COMPARE_WITH_TIMEOUT(b.q.stato(), u"salvato"_s, 15000);
        // Three edits but two writes: "12" finished its pause while "1" was still being answered,
        // and "123" replaced it before it could go.
        QCOMPARE(b.server.count(put), 2);
        QCOMPARE(contenuto(b.server.requests(put)[1]), u"123"_s);
    }

    void noOpenFile() {
        Banco b;
        b.q.scritto(u"x"_s);
        QCOMPARE(b.q.stato(), u"…"_s);
        b.orologio.avanza(600);
        // That nothing is sent can only be seen by waiting in real time, here half a second after
        // the pause has ended.
        QVERIFY(!b.server.waitFor(put, 1, 500));
        QCOMPARE(b.q.stato(), u"…"_s);
    }

    // A's edit is written to A after B was opened; the status line keeps B's "".
    void saveGoesToTheFileItWasTypedIn() {
        Banco b;
        b.server.setDefault("PUT", put, {200, "{}"});
        // The status line says nothing about a save for a file that is no longer open, so the end
        // of the write is taken from this signal.
        QSignalSpy finiti(&b.q, &Quaderno::salvataggiFiniti);
        b.apri(u"a.md"_s, "");
        b.q.scritto(u"per A"_s);
        b.apri(u"b.md"_s, "di B");
        b.orologio.avanza(600);
        QTRY_COMPARE(finiti.count(), 1);
        QCOMPARE(b.server.requests(put).size(), 1);
        QCOMPARE(QJsonDocument::fromJson(b.server.requests(put).first().body).object(),
                 (QJsonObject{{"nome", "a.md"}, {"contenuto", "per A"}}));
        QCOMPARE(b.q.stato(), u""_s);
        QCOMPARE(b.q.testo(), u"di B"_s);

        // A failed save shows whichever file is open.
        b.server.queue("PUT", put, {500, R"({"error":"disco pieno"})"});
        // The queued 500 is used before the default 200 set at the start, so this write fails
        // although c.md is the open file by then.
        b.q.scritto(u"per B"_s);
        b.apri(u"c.md"_s, "");
        b.orologio.avanza(600);
        QTRY_COMPARE(b.q.stato(), u"non salvato: disco pieno"_s);
    }

    void open_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("vista");
        QTest::newRow("notes") << "storia/r.md"
                               << "appunti";
        QTest::newRow("code") << "calc.py"
                              << "codice";
        // The extension is compared with its case: ".py" is code, ".PY" is not.
        QTest::newRow("upper-case extension: notes") << "calc.PY"
                                                     << "appunti";
        QTest::newRow("lesson, whatever the body") << "l/cuore.lezione.json"
                                                   << "lezione";
    }
    void open() {
        QFETCH(QString, nome);
        QFETCH(QString, vista);
        Banco b;
        QSignalSpy riapri(&b.q, &Quaderno::riapriLezione);
        // The byte 0xFF is never valid in UTF-8. Notes and code show it as U+FFFD, while a lesson
        // must receive the bytes exactly as they came.
        b.server.queue("GET", put, {200, "ciao \xff!", "text/plain"});
        QCoro::waitFor(b.q.apri(nome));
        QCOMPARE(b.q.aperto(), nome);
        QCOMPARE(b.q.vista(), vista);
        QCOMPARE(b.server.requests().first().query.queryItemValue("nome", QUrl::FullyDecoded), nome);
        if (vista == u"lezione") {
            QCOMPARE(riapri.count(), 1);
            QCOMPARE(riapri.first().first().toByteArray(), "ciao \xff!");
        } else {
            QCOMPARE(b.q.testo(), u"ciao \uFFFD!"_s);
        }
    }

    // Two openings in flight: the later one decides, and path and text belong together.
    void laterOpenWins() {
        Banco b;
        FakeServer::Reply lento{200, "testo di A", "text/plain"};
        lento.delayMs = 1500;
        b.server.queue("GET", put, lento);
        b.server.queue("GET", put, {200, "testo di B", "text/plain"});
        QCoro::Task<> a = b.q.apri(u"a.md"_s);
        // The second opening may start only once the first request has arrived, or the slow reply
        // could go to b.md instead.
        QVERIFY(b.server.waitFor(put, 1));
        QCoro::waitFor(b.q.apri(u"b.md"_s));
        // The late answer for a.md is what could overwrite b.md, so the checks wait until that
        // first opening has ended.
        QTRY_VERIFY_WITH_TIMEOUT(a.isReady(), 10000);
        QCOMPARE(b.q.aperto(), u"b.md"_s);
        QCOMPARE(b.q.testo(), u"testo di B"_s);

        // A failed opening keeps the open file and says so.
        b.server.queue("GET", put, {404, "{}"});
        QCoro::waitFor(b.q.apri(u"c.md"_s));
        QCOMPARE(b.q.aperto(), u"b.md"_s);
        QCOMPARE(b.q.stato(), u"non si apre"_s);
    }

    void nuovo_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esempio");
        QTest::addColumn<QString>("vista");
        QTest::newRow("notes") << "appunti"
                               << "storia/rivoluzione.md"
                               << "storia/rivoluzione.md"
                               << "appunti";
        QTest::newRow("code") << "codice"
                              << "java/Main.java"
                              << "java/Main.java — l'estensione dice il linguaggio"
                              << "codice";
        // The kind asked for only picks the example in the prompt; the extension of the name given
        // decides the screen.
        QTest::newRow("code asked, notes named") << "codice"
                                                 << "idee.md"
                                                 << "java/Main.java — l'estensione dice il linguaggio"
                                                 << "appunti";
    }
    void nuovo() {
        QFETCH(QString, tipo);
        QFETCH(QString, nome);
        QFETCH(QString, esempio);
        QFETCH(QString, vista);
        Banco b;
        b.nome = nome;
        b.server.queue("GET", put, {404, "{}"}); // not there yet
        b.server.setDefault("PUT", put, {200, "{}"});
        // The GET replies are used in this order: the check that the name is free, the list after
        // the write, then the opening of the new file.
        b.server.queue("GET", put, {200, "[]"});
        b.server.setDefault("GET", u"/api/ripasso"_s, {200, R"({"oggi":[]})"});
        b.server.queue("GET", put, {200, "", "text/plain"});
        QCoro::waitFor(b.q.nuovo(tipo));
        QCOMPARE(b.domande, QStringList{u"Nome del file|puoi usare una cartella, es. "_s + esempio + u'|'});
        QCOMPARE(metodi(b.server), (QStringList{"GET /api/quaderno", "PUT /api/quaderno", "GET /api/quaderno",
                                                "GET /api/ripasso", "GET /api/quaderno"}));
        QCOMPARE(contenuto(b.server.requests()[1]), u""_s);
        QCOMPARE(b.q.aperto(), nome);
        QCOMPARE(b.q.vista(), vista);
    }

    void nuovoCancelledOrRefused() {
        Banco b;
        b.nome = std::nullopt;
        QCoro::waitFor(b.q.nuovo(u"appunti"_s));
        QCOMPARE(b.server.requests().size(), 0);

        b.nome = u"x.md"_s;
        b.server.queue("GET", put, {404, "{}"});
        b.server.queue("PUT", put, {500, R"({"error":"niente spazio"})"});
        QCoro::waitFor(b.q.nuovo(u"appunti"_s));
        QCOMPARE(b.avvisi, QStringList{u"niente spazio"_s});
        // The failed write ends the sequence: no refresh of the list and no opening follow.
        QCOMPARE(metodi(b.server), (QStringList{"GET /api/quaderno", "PUT /api/quaderno"}));
        QCOMPARE(b.q.aperto(), std::nullopt);

        // A failed check is no proof that the file is not there: nothing is written.
        b.server.clearLog();
        b.avvisi.clear();
        b.server.queue("GET", put, {500, R"({"error":"riprova"})"});
        QCoro::waitFor(b.q.nuovo(u"appunti"_s));
        QCOMPARE(b.avvisi, QStringList{u"riprova"_s});
        QCOMPARE(metodi(b.server), QStringList{"GET /api/quaderno"});
    }

    // An existing name opens the file as it is instead of writing it empty.
    void nuovoOnAnExistingName() {
        Banco b;
        b.nome = u"storia/r.md"_s;
        b.server.queue("GET", put, {200, "appunti preziosi", "text/plain"}); // the check
        b.server.queue("GET", put, {200, "appunti preziosi", "text/plain"}); // the opening
        QCoro::waitFor(b.q.nuovo(u"appunti"_s));
        QCOMPARE(b.server.count(put), 2);
        for (const FakeServer::Request &r : b.server.requests())
            QCOMPARE(r.method, "GET");
        QCOMPARE(b.q.testo(), u"appunti preziosi"_s);
        QCOMPARE(b.q.aperto(), u"storia/r.md"_s);
    }

    void elimina_data() {
        QTest::addColumn<int>("status");     // 0: no answer at all
        QTest::addColumn<QString>("avviso"); // empty: deleted
        QTest::newRow("deleted") << 200 << "";
        QTest::newRow("refused with 500") << 500 << "errore del lab";
        QTest::newRow("refused with a text") << 403 << "non puoi";
        QTest::newRow("no answer") << 0 << "Remote host closed";
    }
    void elimina() {
        QFETCH(int, status);
        QFETCH(QString, avviso);
        Banco b;
        b.apri(u"storia/r.md"_s, "testo");
        // Only the "non puoi" row carries an error text. The 500 row answers with an empty object,
        // and its alert has to fall back to "errore del lab".
        FakeServer::Reply risposta{status, avviso == u"non puoi"_s ? R"({"error":"non puoi"})" : "{}"};
        // Here the connection is cut, so the 200 does not count as a success and the row still
        // expects an alert.
        if (status == 0) risposta = {200, "{}", "application/json", 0, {}, FakeServer::Break::Cut};
        b.server.queue("DELETE", put, risposta);
        b.server.setDefault("PUT", put, {200, "{}"});
        b.server.setDefault("GET", put, {200, "[]"});
        b.server.setDefault("GET", u"/api/ripasso"_s, {200, R"({"oggi":[]})"});
        b.q.scritto(u"testo cambiato"_s); // still waiting for its pause
        // The clock has not moved since the edit, so the write seen below was sent by the deletion
        // itself and not by the end of the pause.
        QCoro::waitFor(b.q.elimina());
        QCOMPARE(b.domande, QStringList{u"Eliminare «storia/r.md»?|Non si può annullare.|Elimina,Annulla"_s});
        // The pending edit went first, so it cannot create the file again after the delete.
        QCOMPARE(metodi(b.server).mid(0, 2), (QStringList{"PUT /api/quaderno", "DELETE /api/quaderno"}));
        QCOMPARE(contenuto(b.server.requests().first()), u"testo cambiato"_s);
        QCOMPARE(b.server.requests()[1].query.queryItemValue("nome", QUrl::FullyDecoded), u"storia/r.md"_s);
        b.orologio.avanza(600);
        // Deleted: the write, the DELETE and the refreshed list make 3. Refused: no refresh, so 2.
        // The 600 ms just passed would have let the old edit's pause write once more.
        QCOMPARE(b.server.count(put), avviso.isEmpty() ? 3 : 2); // no second write of the old edit
        if (avviso.isEmpty()) {
            QVERIFY(b.avvisi.isEmpty());
            QCOMPARE(b.q.aperto(), std::nullopt);
            QCOMPARE(b.q.vista(), u"benvenuto"_s);
            QCOMPARE(b.q.testo(), u""_s);
        } else {
            QCOMPARE(b.avvisi.size(), 1);
            QVERIFY2(b.avvisi.first().contains(avviso), qPrintable(b.avvisi.first()));
            QCOMPARE(b.q.aperto(), u"storia/r.md"_s);
            QCOMPARE(b.q.vista(), u"appunti"_s);
        }
    }

    void eliminaAnswered() {
        Banco b;
        b.apri(u"a.md"_s, "x");
        b.scelta = 1; // "Annulla"
        QCoro::waitFor(b.q.elimina());
        b.scelta = -1; // closed
        QCoro::waitFor(b.q.elimina());
        QCOMPARE(b.domande.size(), 2);
        QCOMPARE(b.server.requests().size(), 0);
        QCOMPARE(b.q.aperto(), u"a.md"_s);
        Banco vuoto;
        // With no file open there is nothing to confirm, so not even the question appears.
        QCoro::waitFor(vuoto.q.elimina());
        QVERIFY(vuoto.domande.isEmpty());
    }

    void aiuta() {
        Banco b;
        b.apri(u"a.md"_s, "xx abc yy");
        b.server.queue("POST", u"/api/appunti/aiuta"_s,
                       {200, R"({"note":[{"frase":"abc","nota":"n"}],"aggiunta":"","carte":[]})"});
        // The request starts at the call, before anything waits for the task. The thinking state
        // can therefore be checked between the call and the wait, while no answer has been
        // handled.
        QCoro::Task<> t = b.q.aiuta(u"correggi"_s, u"abc"_s);
        QVERIFY(b.q.pensa());
        QCOMPARE(b.q.property("pannello").toString(), u"pensa"_s);
        QCoro::waitFor(std::move(t));
        QCOMPARE(QJsonDocument::fromJson(b.server.requests().first().body).object(),
                 (QJsonObject{{"azione", "correggi"}, {"testo", "xx abc yy"}, {"selezione", "abc"}}));
        QVERIFY(!b.q.pensa());
        QCOMPARE(b.q.property("pannello").toString(), u"correggi"_s);
        QCOMPARE(b.q.proposta()->note.first().frase, u"abc"_s);

        // Not a proposal: the status line says so and the panel goes.
        for (const char *body : {"[]", R"({"note":[],"aggiunta":""})"}) {
            b.server.queue("POST", u"/api/appunti/aiuta"_s, {200, body});
            QCoro::waitFor(b.q.aiuta(u"flashcard"_s, QString()));
            QVERIFY(b.q.stato().startsWith(u"non ci sono riuscito: "_s));
            QCOMPARE(b.q.proposta(), std::nullopt);
            QCOMPARE(b.q.property("pannello").toString(), QString());
        }
        b.server.queue("POST", u"/api/appunti/aiuta"_s, {500, R"({"error":"stanco"})"});
        QCoro::waitFor(b.q.aiuta(u"completa"_s, QString()));
        QCOMPARE(b.q.stato(), u"non ci sono riuscito: stanco"_s);
    }

    // A proposal belongs to the file it was asked for.
    void proposalOfAnotherFileDropped() {
        Banco b;
        b.apri(u"a.md"_s, "A");
        b.server.queue("POST", u"/api/appunti/aiuta"_s, {200, R"({"note":[],"aggiunta":"Z","carte":[]})"});
        QCoro::Task<> t = b.q.aiuta(u"completa"_s, QString());
        // Only the path changes here, without a request, so the answer on its way finds a
        // different file open. It is dropped in silence: no proposal and no status.
        b.q.setAperto(u"b.md"_s); // another file, opened while the request is out
        QCoro::waitFor(std::move(t));
        QVERIFY(!b.q.pensa());
        QCOMPARE(b.q.proposta(), std::nullopt);
        QCOMPARE(b.q.stato(), QString());
    }

    void insert_data() {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("punto");
        QTest::addColumn<QString>("aggiunta");
        QTest::addColumn<QString>("atteso");
        // Position 6 is just after "abc". The addition gets a line break on both sides, and the
        // space that followed the selection stays in front of "yy".
        QTest::newRow("after the selection") << "xx abc yy" << 6 << "Z"
                                             << "xx abc\nZ\n yy";
        QTest::newRow("at the end") << "xx abc yy" << 9 << "Z"
                                    << "xx abc yy\nZ\n";
        // An empty addition still brings both line breaks.
        QTest::newRow("empty addition") << "ab" << 1 << ""
                                        << "a\n\nb";
        QTest::newRow("past the end: clamped") << "ab" << 40 << "Z"
                                               << "ab\nZ\n";
        // The emoji takes two UTF-16 units, so position 2 lies after it and does not split the
        // pair.
        QTest::newRow("after an emoji, UTF-16 units") << u"😀x"_s << 2 << "Z" << u"😀\nZ\nx"_s;
    }
    void insert() {
        QFETCH(QString, testo);
        QFETCH(int, punto);
        QFETCH(QString, aggiunta);
        QFETCH(QString, atteso);
        QCOMPARE(Quaderno::conAggiunta(testo, punto, aggiunta), atteso);
    }

    void cards_data() {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("carte");
        QTest::addColumn<QString>("atteso");
        // White space at the end of the notes is removed before the heading, so exactly one blank
        // line separates them whatever the notes ended with.
        QTest::newRow("two cards") << "note\n\n " << 2 << "note\n\n## Flashcard\n- **A** — B\n- **C** — D\n";
        // Without cards the heading still goes in, followed by the empty list and the final line
        // break.
        QTest::newRow("no cards") << "note" << 0 << "note\n\n## Flashcard\n\n";
        QTest::newRow("no-break space at the end")
            << u"note\u00A0\t\n"_s << 1 << "note\n\n## Flashcard\n- **A** — B\n";
        QTest::newRow("empty notes") << "" << 1 << "\n\n## Flashcard\n- **A** — B\n";
    }
    void cards() {
        QFETCH(QString, testo);
        QFETCH(int, carte);
        QFETCH(QString, atteso);
        const QList<Carta> tutte{{"A", "B"}, {"C", "D"}};
        QCOMPARE(Quaderno::conCarte(testo, tutte.mid(0, carte)), atteso);
    }

    void selection_data() {
        QTest::addColumn<int>("inizio");
        QTest::addColumn<int>("lunghezza");
        QTest::addColumn<QString>("selezione");
        QTest::newRow("abc") << 3 << 3 << "abc";
        QTest::newRow("caret") << 4 << 0 << "";
        // 7 + 5 runs past the 9 characters, and the result is empty instead of the " yy" or "yy"
        // that could be cut from it.
        QTest::newRow("past the end") << 7 << 5 << "";
    }
    void selection() {
        QFETCH(int, inizio);
        QFETCH(int, lunghezza);
        QFETCH(QString, selezione);
        QCOMPARE(Quaderno::selezioneDi(u"xx abc yy"_s, inizio, lunghezza), selezione);
    }

    // Applying a proposal is an edit of the open notes, saved like any other.
    void applyingIsAnEdit() {
        Banco b;
        b.apri(u"a.md"_s, "xx abc yy");
        b.server.queue("POST", u"/api/appunti/aiuta"_s,
                       {200, R"({"note":[],"aggiunta":"Z","carte":[{"fronte":"F","retro":"R"}]})"});
        QCoro::waitFor(b.q.aiuta(u"completa"_s, QString()));
        // The reply also holds a card, but inserting uses only the addition. It also uses up the
        // proposal, so the cards below need a second request.
        b.q.inserisci(6);
        QCOMPARE(b.q.testo(), u"xx abc\nZ\n yy"_s);
        QCOMPARE(b.q.proposta(), std::nullopt);
        QCOMPARE(b.q.stato(), u"…"_s);
        b.server.queue("POST", u"/api/appunti/aiuta"_s,
                       {200, R"({"note":[],"aggiunta":"","carte":[{"fronte":"F","retro":"R"}]})"});
        QCoro::waitFor(b.q.aiuta(u"flashcard"_s, QString()));
        QCOMPARE(b.q.property("titoloCarte").toString(), u"1 flashcard"_s);
        b.q.aggiungiCarte();
        // The cards are added to the text as the insertion left it, not to the text that was
        // opened.
        QCOMPARE(b.q.testo(), u"xx abc\nZ\n yy\n\n## Flashcard\n- **F** — R\n"_s);
    }
};

// No window is needed, but the event loop is: the session and the fake server exchange their
// requests through it.
QTEST_GUILESS_MAIN(TstQuadernoFile)
#include "tst_quaderno_file.moc"
