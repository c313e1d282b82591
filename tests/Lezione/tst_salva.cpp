// Saving a lesson into the notebook and reopening it: the proposed name, the prompt, the file's four
// keys, the lines that report the outcome, and a reopen that gives back question, board and conversation.
#include "Banco.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A notebook in memory: what was written, what the prompt answers.
struct QuadernoFinto {
    // Keyed by the full path the lesson passes to put, so a second save under the same name
    // replaces the first, and keys() comes back sorted.
    QMap<QString, QByteArray> file;
    std::optional<QString> risposta; // the prompt's answer; nothing = cancelled
    std::optional<QString> errore;   // the write fails with this
    QStringList chiesto;             // the prompt's initial texts
    bool accanto = false;            // notes open beside the lesson
    int aggiornamenti = 0;
    QList<std::optional<QString>> aperti;

    // The callbacks capture this, so the notebook must stay in place and outlive the calls made
    // through the returned Taccuino. Because they read the fields at call time, a test can change
    // risposta or errore later without calling setTaccuino() again.
    Taccuino taccuino() {
        Taccuino t;
        t.chiediNome = [this](QString messaggio, QString info,
                              QString iniziale) -> QCoro::Task<std::optional<QString>> {
            // Joining the three texts with bars lets one string comparison check them together; an
            // empty info shows up as two bars in a row.
            chiesto.append(messaggio + u'|' + info + u'|' + iniziale);
            const std::optional<QString> out = risposta; // a member would be moved from
            co_return out;
        };
        // An empty optional means the write succeeded and a text is the reason it failed. With
        // errore set nothing is stored, so file holds successful writes alone. The body never
        // suspends, which also matters for its lifetime: the captured this lives in the lambda,
        // not in the coroutine frame.
        t.put = [this](QString nome, QByteArray testo) -> QCoro::Task<std::optional<QString>> {
            if (!errore) file.insert(nome, testo);
            const std::optional<QString> out = errore;
            co_return out;
        };
        t.aggiorna = [this]() -> QCoro::Task<> {
            ++aggiornamenti;
            co_return;
        };
        // An empty optional is recorded as an entry of its own, so opening without a name can be
        // told from not opening at all.
        t.apri = [this](std::optional<QString> nome) { aperti.append(nome); };
        t.accanto = [this] { return accanto; };
        return t;
    }
};

} // namespace

class TstSalva : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the other slots, so the variable is in place before the first
    // session is built. It points at the local machine, not at an outside host.
    void initTestCase() { qputenv("LUMETTO_ICONE", "http://127.0.0.1:9"); }

    // The expected name is the folder, the cleaned question and the ending. The rows fix the order
    // of the cleaning: filter characters, trim the ends, then cut to 60.
    void proposta_data() {
        QTest::addColumn<QString>("domanda");
        QTest::addColumn<QString>("nome");
        QTest::newRow("accents stay, the mark goes") << "Perché il cielo è blu?"
                                                     << "lezioni/Perché il cielo è blu.lezione.json";
        // The filter removes the whole text, so the result falls back to the same "lezione" as an
        // empty question.
        QTest::newRow("emoji only") << "🌈🌧️!!"
                                    << "lezioni/lezione.lezione.json";
        QTest::newRow("empty") << ""
                               << "lezioni/lezione.lezione.json";
        QTest::newRow("spaces trimmed, inner kept") << "  a  b_c-d\t "
                                                    << "lezioni/a  b_c-d.lezione.json";
        // The limit covers the title alone: 70 letters become 60, and folder and ending come on
        // top.
        QTest::newRow("over 60") << QString(70, u'è') << "lezioni/" + QString(60, u'è') + ".lezione.json";
        QTest::newRow("60 after the filter and trim") << "  " + QString(59, u'x') + "?? y z"
                                                      << "lezioni/" + QString(59, u'x') + " .lezione.json";
        // The accent here is a separate code point and is dropped without first being joined to
        // its e. The first row's "é" is a single character and stays.
        QTest::newRow("combining marks go") << "cafe\u0301"
                                            << "lezioni/cafe.lezione.json";
        QTest::newRow("digits of other scripts stay") << "x٣"
                                                      << "lezioni/x٣.lezione.json";
    }
    void proposta() {
        QFETCH(QString, domanda);
        QFETCH(QString, nome);
        QCOMPARE(Lezione::proposta(domanda), nome);
    }

    // The prompt's answer may name a folder and may lack the ending. The ending is added unless
    // the answer already has it in exactly this case, so the first row must not end up with it
    // twice.
    void saveNames_data() {
        QTest::addColumn<QString>("risposta");
        QTest::addColumn<QString>("file");
        QTest::newRow("as proposed") << "lezioni/Perché il cielo è blu.lezione.json"
                                     << "lezioni/Perché il cielo è blu.lezione.json";
        QTest::newRow("another folder") << "appunti/ripasso"
                                        << "appunti/ripasso.lezione.json";
        QTest::newRow("case-sensitive ending") << "x.LEZIONE.JSON"
                                               << "x.LEZIONE.JSON.lezione.json";
    }
    // The question is typed first because the proposal is built from it. The proposal is checked
    // apart from the answer, since the user may replace it with something else.
    void saveNames() {
        QFETCH(QString, risposta);
        QFETCH(QString, file);
        QuadernoFinto q;
        q.risposta = risposta;
        Banco banco("http://127.0.0.1:9");
        banco->setTaccuino(q.taccuino());
        banco->invia("Perché il cielo è blu?");
        auto task = banco->salva();
        QTRY_VERIFY(task.isReady());
        QCOMPARE(q.chiesto,
                 QStringList{"Salva nel quaderno come:||lezioni/Perché il cielo è blu.lezione.json"});
        QCOMPARE(q.file.keys(), QStringList{file});
        // The report and the opened file both use the final name, with the ending added, not the
        // raw answer.
        QCOMPARE(banco.righe().last(), "sistema:salvata nel quaderno: " + file);
        QCOMPARE(q.aperti, QList<std::optional<QString>>{file});
        QCOMPARE(q.aggiornamenti, 1);
    }

    // One session runs through the outcomes in a fixed order. The failure lines pile up in its
    // conversation and are counted at the end, so moving or removing a step changes the later
    // expectations.
    void saveOutcomes() {
        QuadernoFinto q;
        Banco banco("http://127.0.0.1:9");
        banco->setTaccuino(q.taccuino());
        // Cancelled: nothing at all.
        auto cancelled = banco->salva();
        // No waiting is needed: the callbacks finish without suspending, so the task is complete
        // when salva() returns.
        QVERIFY(cancelled.isReady());
        QCOMPARE(banco.righe(), QStringList{});
        QVERIFY(q.file.isEmpty());
        // The write fails: the line, nothing opened, no refresh.
        q.risposta = "x";
        q.errore = "errore del lab";
        auto failed = banco->salva();
        QVERIFY(failed.isReady());
        QCOMPARE(banco.righe(), QStringList{"sistema:non salvata: errore del lab"});
        QVERIFY(q.aperti.isEmpty());
        QCOMPARE(q.aggiornamenti, 0);
        // No name prompt: the save stops.
        banco->setTaccuino({});
        auto none = banco->salva();
        QVERIFY(none.isReady());
        // The single line is the earlier failure, so a save without a name prompt leaves no trace
        // in the conversation.
        QCOMPARE(banco.righe().size(), 1);
        // A prompt but no notebook to write to.
        Taccuino soloNome;
        soloNome.chiediNome = [](QString, QString, QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>("y");
        };
        banco->setTaccuino(soloNome);
        auto nowhere = banco->salva();
        QVERIFY(nowhere.isReady());
        // This text equals that of the first failure, so the check cannot tell the two lines
        // apart. The two notices expected in the saved "bolle" below show that a second one was
        // added.
        QCOMPARE(banco.righe().last(), QString("sistema:non salvata: errore del lab"));
        // An empty question is saved with the title "lezione"; beside open notes the notes stay open.
        q.errore.reset();
        // risposta is still "x" from the failed write, so this save lands in x.lezione.json.
        q.accanto = true;
        banco->setTaccuino(q.taccuino());
        auto saved = banco->salva();
        QVERIFY(saved.isReady());
        const QJsonObject avviso{{"chi", "sistema"}, {"testo", "non salvata: errore del lab"}};
        // System notices are saved with the conversation. The success line is missing from the
        // file because it is added after the write.
        QCOMPARE(oggetto(q.file.value("x.lezione.json")),
                 (QJsonObject{{"titolo", "lezione"},
                              {"elementi", QJsonArray{}},
                              {"punta", QJsonArray{}},
                              {"bolle", QJsonArray{avviso, avviso}}}));
        QVERIFY(q.aperti.isEmpty());
        // The refresh happens even though nothing is opened, so the new file can still appear in
        // the notebook.
        QCOMPARE(q.aggiornamenti, 1);
        // A new question beside open notes leaves them open too.
        auto fine = banco->mostra({});
        // The empty reply has ended the lesson, and in that state the first chip starts a new
        // question.
        banco->azione(0);
        QVERIFY(q.aperti.isEmpty());
    }

    // What is saved comes back: question, board and conversation; not the sheets, lines or marks.
    void roundTrip() {
        QuadernoFinto q;
        q.risposta = "lezioni/cielo";
        Banco banco("http://127.0.0.1:9");
        banco->setTaccuino(q.taccuino());
        banco->invia("Perché il cielo è blu?");
        // The reply mixes what the file keeps with what it drops: "attesa" and "foglio" create the
        // memory sheet foglio0, which must not come back.
        auto r = banco->mostra(
            {{"vignetta", QJsonArray{pannello("a"), QJsonObject{{"tipo", "testo"}, {"text", "luce"}}}},
             {"punta", QJsonArray{"a.b"}},
             {"bolle", QJsonArray{"la luce si sparge"}},
             {"attesa", "disegno"},
             {"foglio", "il cielo"}});
        QTRY_VERIFY(r.isReady());
        // A stroke has to exist before the save, or the later check for empty strokes would prove
        // nothing.
        banco->tratti()->traccia("foglio0", {QPointF(1, 1), QPointF(2, 2)});
        // Taken before the save, because salva() then adds its own report line, which the file
        // does not contain.
        const QStringList righe = banco.righe();
        auto s = banco->salva();
        QTRY_VERIFY(s.isReady());
        const QByteArray file = q.file.value("lezioni/cielo.lezione.json");
        // QJsonObject returns its keys sorted, hence the alphabetical list.
        QCOMPARE(oggetto(file).keys(), (QStringList{"bolle", "elementi", "punta", "titolo"}));
        const QList<Battuta> prima = banco->battute();

        Banco altra("http://127.0.0.1:9");
        auto o = altra->riapri(file);
        QTRY_VERIFY(o.isReady());
        QCOMPARE(altra->domanda(), QString("Perché il cielo è blu?"));
        QCOMPARE(altra->elementiJson(), banco->elementiJson());
        QCOMPARE(altra->punta(), QStringList{"a.b"});
        QCOMPARE(altra.righe(), righe);
        // Line ids are not part of the file. The reopened line gets a new one, so an id from one
        // session cannot be used to find a line in another.
        QVERIFY(altra->battute()[0].id != prima[0].id);
        // Both elements, the panel and the text, count as already seen, while vignette() below
        // counts just the panel.
        QCOMPARE(altra->vistiFino(), 2);
        QCOMPARE(int(altra->vignette().size()), 1);
        QVERIFY(altra->fogli().empty() && altra->tratti()->lineeMappa().isEmpty() &&
                altra->tratti()->segniMappa().isEmpty());
        // The saved session was waiting for a drawing, but the state is not among the four keys,
        // so a reopened lesson is a finished one.
        QCOMPARE(altra->attesa(), Lezione::Attesa::Fine);
        QCOMPARE(altra->avanzamento(), QString("dal quaderno"));
        QVERIFY(!altra->id());
        QVERIFY(!altra->salvabile());
        QVERIFY(banco->salvabile());
    }

    // cambia is false when the file is refused and the session must stay as it was. Otherwise the
    // remaining columns describe what replaces it.
    void reopen_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("cambia");
        QTest::addColumn<QStringList>("righe");
        QTest::addColumn<int>("elementi");
        QTest::addColumn<QStringList>("punta");
        QTest::newRow("not JSON") << QByteArray("{x") << false << QStringList{} << 0 << QStringList{};
        QTest::newRow("an array") << QByteArray("[]") << false << QStringList{} << 0 << QStringList{};
        QTest::newRow("empty object") << QByteArray("{}") << true << QStringList{} << 0 << QStringList{};
        // A missing "chi" becomes "v" and a missing "testo" becomes empty text; neither makes the
        // line a bad one.
        QTest::newRow("defaults of a line") << QByteArray(R"({"bolle": [{"testo": "a"}, {"chi": "u"}]})")
                                            << true << QStringList{"v:a", "u:"} << 0 << QStringList{};
        QTest::newRow("one bad line empties the conversation")
            << QByteArray(R"({"bolle": [{"chi": "u", "testo": "a"}, {"chi": 3}]})") << true << QStringList{}
            << 0 << QStringList{};
        // Each list is judged on its own: the number empties "punta", but the valid element beside
        // it is kept. The next row is the reverse case.
        QTest::newRow("one number among the targets")
            << QByteArray(R"({"punta": ["a.b", 1], "elementi": [{"tipo": "testo"}]})") << true
            << QStringList{} << 1 << QStringList{};
        QTest::newRow("one non-object among the elements")
            << QByteArray(R"({"punta": ["a.b"], "elementi": [{"tipo": "testo"}, 2]})") << true
            << QStringList{} << 0 << QStringList{"a.b"};
        // Builds the file as text; vignette(2) gives an "elementi" array with two bare panels.
        const auto vignette = [](int n) {
            QByteArray out = R"({"elementi": [)";
            for (int i = 0; i < n; ++i)
                out += QByteArray(i ? "," : "") + R"({"tipo": "vignetta"})";
            return out + "]}";
        };
        // A lesson grown over many replies reopens whole; only past what a lesson may hold is it cut.
        QTest::newRow("more elements than one reply brings")
            << vignette(Lezione::maxElementi + 5) << true << QStringList{} << Lezione::maxElementi + 5
            << QStringList{};
        QTest::newRow("a lesson at its cap") << vignette(Lezione::maxElementiLezione) << true << QStringList{}
                                             << Lezione::maxElementiLezione << QStringList{};
        QTest::newRow("more elements than a lesson holds")
            << vignette(Lezione::maxElementiLezione + 5) << true << QStringList{}
            << Lezione::maxElementiLezione << QStringList{};
    }
    void reopen() {
        QFETCH(QByteArray, file);
        QFETCH(bool, cambia);
        QFETCH(QStringList, righe);
        QFETCH(int, elementi);
        QFETCH(QStringList, punta);
        Banco banco("http://127.0.0.1:9");
        // Gives the session two lines and the Conferma state, so a refused file and an accepted
        // one leave visibly different results.
        banco->invia("una domanda");
        const QStringList prima = banco.righe();
        auto task = banco->riapri(file);
        QTRY_VERIFY(task.isReady());
        if (!cambia) {
            QCOMPARE(banco.righe(), prima);
            QCOMPARE(banco->attesa(), Lezione::Attesa::Conferma);
            return;
        }
        QCOMPARE(banco.righe(), righe);
        QCOMPARE(int(banco->elementi().size()), elementi);
        QCOMPARE(banco->punta(), punta);
        QCOMPARE(banco->attesa(), Lezione::Attesa::Fine);
        QCOMPARE(banco->avanzamento(), QString("dal quaderno"));
        // No row has a "titolo", so the question typed above must be gone, not carried over into
        // the reopened lesson.
        QCOMPARE(banco->domanda(), QString());
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TstSalva)
#include "tst_salva.moc"
