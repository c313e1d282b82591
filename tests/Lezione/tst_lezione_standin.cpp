// A whole scripted lesson against the real stand-in: the probe, a question and its confirmation, the
// start with its redone first panel, a screen request, "avanti", an answer, a code answer, a drawing from
// memory with the tutor's marks, "fine", save into the stand-in's notebook and reopen from it; then the
// stand-in's request log, request by request. Also the stand-in's refusals.
#include "Aulario/Quaderno.h"
#include "Banco.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "StandinFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

class TstLezioneStandin : public QObject {
    Q_OBJECT

    // The stand-in's log: one {"path", "status", "body"} per request.
    static QList<QJsonObject> registro(const Standin &s) {
        QFile f(s.dataFolder() + "/lezioni.jsonl");
        QList<QJsonObject> out;
        // A log that cannot be opened counts as no requests, which `wholeLesson` relies on before
        // the lesson starts.
        if (!f.open(QIODevice::ReadOnly)) return out;
        // Splitting after a final newline leaves an empty last piece, which is skipped.
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty()) out.append(oggetto(line));
        return out;
    }

private slots:
    void init() {
        Defaults::shared().set("lingua", "en");
        Lingua::shared().refresh();
    }

    void wholeLesson() {
        Standin standin;
        QVERIFY(standin.start());
        qputenv("LUMETTO_ICONE", standin.base().toUtf8());
        Banco banco(standin.base());
        QMap<QString, QByteArray> quaderno;
        Taccuino t;
        int aggiornamenti = 0;
        // The counter is captured by reference, so the test can check at the end of the lesson
        // that this ran exactly once.
        t.aggiorna = [&aggiornamenti]() -> QCoro::Task<> {
            ++aggiornamenti;
            co_return;
        };
        // Accepts the proposed name unchanged, so the file name checked later is the one the
        // session derives from the question.
        t.chiediNome = [](QString, QString, QString iniziale) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(iniziale);
        };
        // The lesson is saved into the stand-in's notebook and read back from it.
        Quaderno notebook(standin.base());
        // The result is inverted from what one might expect: no value means saved, a string is the
        // error text. The local copy is added only after the server accepted the file, so the map
        // holds successful saves alone.
        t.put = [&quaderno, &notebook](QString nome,
                                       QByteArray testo) -> QCoro::Task<std::optional<QString>> {
            const auto esito = co_await notebook.put(nome, QString::fromUtf8(testo));
            if (!esito) co_return esito.errore.testo;
            quaderno.insert(nome, testo);
            co_return std::nullopt;
        };
        banco->setTaccuino(t);
        // Real pauses are not waited for; they are recorded.
        auto probe = banco->controlla();
        QTRY_VERIFY(probe.isReady());
        QVERIFY(banco->acceso());
        QCOMPARE(banco.righe(), QStringList{"v:hi! what do you want to understand today?"});

        banco->invia("Perché piove?");
        // The question is only held so far: the log is still empty, and the lesson is requested
        // once the pupil says yes.
        QCOMPARE(banco->attesa(), Lezione::Attesa::Conferma);
        QVERIFY(registro(standin).isEmpty());
        // Drops the events of the probe and the question, so the list compared below starts at the
        // confirmation.
        banco.eventi.clear();
        banco->azione(0); // yes, draw it
        QTRY_COMPARE_WITH_TIMEOUT(banco->attesa(), Lezione::Attesa::Avanti, 60000);
        // Line 1 and its pause, the panels, 1.5 s, then lines 2 and 3 with theirs, then the state.
        const auto pausa = [](const QString &riga) {
            return QString("pausa %1").arg(Lezione::pausaDopo(riga).count());
        };
        const QString uno = "Partiamo dalla tua domanda: Perché piove?",
                      due = "Il sole scalda l'acqua del mare.",
                      tre = "Tutto chiaro? Scrivi avanti o chiedimi.";
        // The exact order matters: the panel appears after the first line has had its pause, and
        // the state changes only after the last one, so the pupil is not asked to go on while
        // lines are still coming.
        QCOMPARE(banco.eventi,
                 (QStringList{"attesa attende", "riga v:" + uno, pausa(uno), "vignette 1", "pausa 1500",
                              "riga v:" + due, pausa(due), "riga v:" + tre, pausa(tre), "attesa avanti"}));
        QCOMPARE(banco->elementi().front().id(), QString("ciclo-rifatta")); // the redone panel
        QCOMPARE(banco->punta(), QStringList{"ciclo-rifatta-s.sole"});
        QCOMPARE(banco->avanzamento(), QString("passo 1 di 5"));
        QCOMPARE(banco.stampate,
                 QStringList{"giudice: 2/5 → rifatta — un sole e una nuvola, ma le frecce si confondono\n"});
        // `mid(1)` leaves out the greeting, which was checked above.
        QCOMPARE(banco.righe().mid(1), (QStringList{"u:Perché piove?", "v:shall I draw it for you?",
                                                    "v:Partiamo dalla tua domanda: Perché piove?",
                                                    "v:Il sole scalda l'acqua del mare.",
                                                    "v:Tutto chiaro? Scrivi avanti o chiedimi."}));

        QSignalSpy schermo(banco.lezione.get(), &Lezione::schermo);
        banco.eventi.clear();
        banco->invia("come apro le impostazioni del computer?");
        QTRY_COMPARE(schermo.count(), 1);
        const QString a = "Questo te lo mostro sullo schermo.", b = "Segui le frecce.";
        // The request for the screen comes last, after both lines and their pauses.
        QCOMPARE(banco.eventi,
                 (QStringList{"riga u:come apro le impostazioni del computer?", "riga v:" + a, pausa(a),
                              "riga v:" + b, pausa(b), "schermo come apro le impostazioni del computer?"}));
        QCOMPARE(schermo[0][0].toString(), QString("come apro le impostazioni del computer?"));
        // The signal is sent before the session is free again, so this needs a wait of its own;
        // the next action must not start earlier.
        QTRY_VERIFY(!banco->occupato());
        QCOMPARE(banco->attesa(), Lezione::Attesa::Avanti);

        // The meaning of action 0 depends on the state: it was "yes" at the confirmation, and here
        // it sends "avanti", as entry 3 of the log shows.
        banco->azione(0); // next →
        QTRY_COMPARE_WITH_TIMEOUT(banco->attesa(), Lezione::Attesa::Risposta, 60000);
        QCOMPARE(int(banco->vignette().size()), 2);
        QCOMPARE(banco->vistiFino(), 3);
        banco->invia("100");
        QTRY_COMPARE_WITH_TIMEOUT(banco->modo(), std::optional<QString>("codice"), 60000);
        QCOMPARE(banco->segnaposto(), QString("write the answer (the code editor is in the web lab)"));
        // Code goes through the same call as any other answer; the "codice" mode changes the
        // placeholder, not the way to send.
        banco->invia("def f(c): return c * 9 / 5 + 32");
        QTRY_COMPARE_WITH_TIMEOUT(banco->attesa(), Lezione::Attesa::Disegno, 60000);
        QCOMPARE(banco->tratti()->attivo(), std::optional<QString>("foglio0"));
        QCOMPARE(banco->avanzamento(), QString("ripasso"));
        QCOMPARE(banco->fogli()[0].titolo, std::optional<QString>("a memoria: il ciclo dell'acqua"));

        // Strokes have to be on the sheet before `mandaDisegno`; they make `nuovi()` true, and
        // sending them makes it false again.
        banco->tratti()->traccia("foglio0", {QPointF(40, 200), QPointF(200, 80), QPointF(360, 200)});
        banco->tratti()->traccia("foglio0", {QPointF(100, 250), QPointF(300, 250)});
        QVERIFY(banco->tratti()->nuovi());
        auto disegno = banco->mandaDisegno("ecco");
        QTRY_VERIFY_WITH_TIMEOUT(disegno.isReady(), 60000);
        QCOMPARE(banco->attesa(), Lezione::Attesa::Avanti);
        // The tutor's marks are kept apart from the pupil's strokes, under the same sheet name.
        QCOMPARE(banco->tratti()->segni().at("foglio0").size(), 4);
        QVERIFY(!banco->tratti()->nuovi());
        QVERIFY(banco.righe().contains("u:✏️ guarda il mio disegno: ecco"));
        QVERIFY(banco.righe().contains("v:Bel disegno! Hai chiesto: ecco"));

        // Typed this time, not chosen as an action: entries 3 and 9 of the log carry the same
        // text.
        banco->invia("avanti");
        QTRY_COMPARE_WITH_TIMEOUT(banco->attesa(), Lezione::Attesa::Fine, 60000);
        QCOMPARE(banco->avanzamento(), QString("lezione finita"));
        QCOMPARE(aggiornamenti, 1);
        QCOMPARE(banco.righe().last(), QString("v:Fine della lezione: bravo!"));

        // Copied before saving because `salva()` adds its own "sistema" line. The reopened lesson
        // must match this copy, without that line.
        const QStringList conversazione = banco.righe();
        auto salva = banco->salva();
        QTRY_VERIFY(salva.isReady());
        QCOMPARE(quaderno.keys(), QStringList{"lezioni/Perché piove.lezione.json"});
        QCOMPARE(banco.righe().last(),
                 QString("sistema:salvata nel quaderno: lezioni/Perché piove.lezione.json"));
        // The name holds a slash, a space and an accented letter, so it is escaped before going
        // into the query. `waitFor` runs the event loop until the answer is in.
        const Http::Esito<QByteArray> file =
            QCoro::waitFor(notebook.get("/api/quaderno?nome=" + Quaderno::esc(quaderno.firstKey())));
        QVERIFY(file);
        // The notebook must return the file byte for byte.
        QCOMPARE(*file.valore, quaderno.first());
        // A second session that never probes or asks: all it shows has to come from the file.
        Banco riaperta(standin.base());
        auto riapri = riaperta->riapri(*file.valore);
        QTRY_VERIFY_WITH_TIMEOUT(riapri.isReady(), 30000);
        QCOMPARE(riaperta->domanda(), QString("Perché piove?"));
        QCOMPARE(riaperta->elementiJson(), banco->elementiJson());
        QCOMPARE(riaperta.righe(), conversazione);
        QCOMPARE(riaperta->attesa(), Lezione::Attesa::Fine);

        // Every request, in order, with its body (pictures as the stand-in measured them).
        const QList<QJsonObject> log = registro(standin);
        QStringList percorsi;
        for (const QJsonObject &e : log) {
            // "/api/lezione" is 12 characters long, so `mid(12)` leaves nothing of the starting
            // request but " 200", and turns "/api/lezione/guarda" into "/guarda 200".
            percorsi.append(e["path"].toString().mid(12) + ' ' + QString::number(e["status"].toInt()));
            QCOMPARE(e["body"]["id"].toString(), e["path"] == "/api/lezione" ? QString() : QString("L1"));
        }
        QCOMPARE(percorsi, (QStringList{" 200", "/guarda 200", "/rispondi 200", "/rispondi 200",
                                        "/guarda 200", "/rispondi 200", "/guarda 200", "/rispondi 200",
                                        "/disegno 200", "/rispondi 200"}));
        QCOMPARE(log[0]["body"].toObject(), (QJsonObject{{"testo", "Perché piove?"}}));
        // These three are the "/guarda" requests, each with a picture 780 wide; the drawing in
        // entry 8 is 700 wide, the board's starting width.
        for (int i : {1, 4, 6})
            QCOMPARE(log[i]["body"]["immagine"]["larghezza"].toInt(), 780);
        QCOMPARE(log[2]["body"]["testo"].toString(), QString("come apro le impostazioni del computer?"));
        QCOMPARE(log[3]["body"]["testo"].toString(), QString("avanti"));
        QCOMPARE(log[5]["body"]["testo"].toString(), QString("100"));
        QCOMPARE(log[8]["body"]["immagine"]["larghezza"].toInt(), 700);
        QCOMPARE(log[8]["body"]["testo"].toString(), QString("ecco"));
        QCOMPARE(log[9]["body"]["testo"].toString(), QString("avanti"));
        // One printed verdict for each of the three "/guarda" requests.
        QCOMPARE(banco.stampate.size(), 3);
    }

    // The stand-in refuses what no app sends.
    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("no question") << "/api/lezione" << QByteArray(R"({"testo": ""})") << 400;
        QTest::newRow("not an object") << "/api/lezione" << QByteArray("[1]") << 400;
        QTest::newRow("unknown lesson")
            << "/api/lezione/rispondi" << QByteArray(R"({"id": "X", "testo": "a"})") << 404;
        // This row and the next use a lesson that exists, so the refusal is about the picture and
        // not the id.
        QTest::newRow("no picture") << "/api/lezione/guarda" << QByteArray(R"({"id": "L1"})") << 400;
        QTest::newRow("not a JPEG") << "/api/lezione/disegno"
                                    << QByteArray(
                                           R"({"id": "L1", "immagine": "data:image/jpeg;base64,AAAA"})")
                                    << 400;
    }
    void refusals() {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        Standin standin;
        QVERIFY(standin.start());
        // Starts a lesson first, so that "L1" exists and the picture rows get 400 where an unknown
        // id would give 404.
        QCOMPARE(httpPostBytes(standin.url("/api/lezione"), R"({"testo": "x"})").status,
                 std::optional<int>(200));
        const HttpResult r = httpPostBytes(standin.url(path), body);
        QCOMPARE(r.status, std::optional<int>(status));
        // A refusal also carries its reason as a string under "error", the form in which a session
        // can pass it on.
        QVERIFY(r.json().value("error").isString());
    }
};

QTEST_MAIN(TstLezioneStandin)
#include "tst_lezione_standin.moc"
