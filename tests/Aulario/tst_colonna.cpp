// The workspace column's decisions, on a notebook session: the bar per screen, Run or the hint, the
// source chip and its detach button, the welcome box's question, a dropped name; and the decisions of
// the lesson screen's conversation rows.
#include "Aulario/Colonna.h"
#include "FakeServer.h"
#include "Lezione/Bolle.h"
#include "Studio/Codice.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The test tables keep file names as plain strings, so an empty cell stands for "no file open".
// This turns it into an empty optional before it reaches setAperto, while "calc.py" passes through
// unchanged.
std::optional<QString> nomeOVuoto(const QString &nome) {
    return nome.isEmpty() ? std::nullopt : std::optional<QString>(nome);
}

// A notebook on a fake server and the column over it, with the code screen's own run rule.
struct Banco {
    // The order of these three members matters: members are built in declaration order, q needs
    // server.base() and c is built on q. Destruction runs the other way, so the column goes first
    // and the server last.
    FakeServer server;
    Quaderno q{server.base()};
    Colonna c{q};
    Banco() {
        // The column takes its run rule as a callable. Plugging in Codice's own rule makes
        // runOrHint check the column's choice and the file name rule together.
        c.eseguibile = [](const std::optional<QString> &nome) { return Codice::eseguibile(nome); };
    }
};

} // namespace

// Each test that needs a session builds a new Banco for every data row, so the view, open file or
// source set by one row does not carry over to the next. The short names and the conversation rows
// are tested without one.
class TstColonna : public QObject {
    Q_OBJECT

private slots:
    void screens_data() {
        QTest::addColumn<QString>("vista");
        QTest::addColumn<QString>("schermo");
        QTest::addColumn<bool>("barra");
        QTest::newRow("welcome") << "benvenuto"
                                 << "benvenuto" << false;
        QTest::newRow("library") << "libreria"
                                 << "libreria" << false;
        QTest::newRow("lesson") << "lezione"
                                << "lezione" << true;
        QTest::newRow("notes beside the lesson") << "base"
                                                 << "base" << true;
        QTest::newRow("notes") << "appunti"
                               << "appunti" << true;
        QTest::newRow("code") << "codice"
                              << "codice" << true;
        // An unknown view falls back to the welcome screen: "boh" goes in, the column reports
        // "benvenuto", and the bar stays hidden.
        QTest::newRow("anything else: welcome") << "boh"
                                                << "benvenuto" << false;
    }
    void screens() {
        QFETCH(QString, vista);
        QFETCH(QString, schermo);
        QFETCH(bool, barra);
        Banco b;
        // The spy has to exist before setVista, or the signal checked below would be missed.
        QSignalSpy changed(&b.c, &Colonna::changed);
        b.q.setVista(vista);
        QCOMPARE(b.c.schermo(), schermo);
        QCOMPARE(b.c.barra(), barra);
        // Only the welcome row expects silence. All other values must signal at least once, even
        // "boh", although the screen reported for it is the welcome one.
        QCOMPARE(changed.isEmpty(), vista == u"benvenuto");
        // The delete button shows exactly while a file is open, wherever the bar shows.
        QVERIFY(!b.c.elimina());
        b.q.setAperto(u"a.md"_s);
        QCOMPARE(b.c.elimina(), barra);
    }

    // On the code screen exactly one of the two flags is true: Run for a file that can be run, the
    // hint for any other file or for none. On the other screens both are false, even with a Python
    // file open.
    void runOrHint_data() {
        QTest::addColumn<QString>("vista");
        QTest::addColumn<QString>("aperto");
        QTest::addColumn<bool>("esegui");
        QTest::addColumn<bool>("suggerimento");
        QTest::newRow("python") << "codice"
                                << "calc.py" << true << false;
        QTest::newRow("javascript") << "codice"
                                    << "app.js" << true << false;
        // The extension is matched by exact case, so "calc.PY" gets the hint where "calc.py" gets
        // Run.
        QTest::newRow("upper-case extension") << "codice"
                                              << "calc.PY" << false << true;
        QTest::newRow("typescript") << "codice"
                                    << "notes.ts" << false << true;
        QTest::newRow("no file") << "codice"
                                 << "" << false << true;
        // The dot in the folder name must not be mistaken for the start of the extension.
        QTest::newRow("python in a folder") << "codice"
                                            << "a.b/calc.py" << true << false;
        QTest::newRow("another screen") << "appunti"
                                        << "calc.py" << false << false;
        QTest::newRow("the lesson") << "lezione"
                                    << "" << false << false;
    }
    void runOrHint() {
        QFETCH(QString, vista);
        QFETCH(QString, aperto);
        QFETCH(bool, esegui);
        QFETCH(bool, suggerimento);
        Banco b;
        b.q.setVista(vista);
        b.q.setAperto(nomeOVuoto(aperto));
        QCOMPARE(b.c.esegui(), esegui);
        QCOMPARE(b.c.suggerimento(), suggerimento);
    }

    // The chip needs both a source and one of the two lesson views. Detaching is narrower: "base"
    // shows the chip without the button. The symbol follows the view and not the source, so it is
    // the paperclip even in rows where no chip shows.
    void sourceChip_data() {
        QTest::addColumn<QString>("vista");
        QTest::addColumn<QString>("fonte");
        QTest::addColumn<bool>("chip");
        QTest::addColumn<bool>("stacca");
        QTest::addColumn<QString>("simbolo");
        QTest::newRow("lesson with a source") << "lezione"
                                              << "bio/cellula.md" << true << true << "paperclip";
        QTest::newRow("beside the notes") << "base"
                                          << "bio/cellula.md" << true << false << "square.split.2x1";
        QTest::newRow("no source") << "lezione"
                                   << "" << false << false << "paperclip";
        QTest::newRow("notes screen") << "appunti"
                                      << "bio/cellula.md" << false << false << "paperclip";
        QTest::newRow("code screen") << "codice"
                                     << "bio/cellula.md" << false << false << "paperclip";
        QTest::newRow("welcome") << "benvenuto"
                                 << "bio/cellula.md" << false << false << "paperclip";
    }
    void sourceChip() {
        QFETCH(QString, vista);
        QFETCH(QString, fonte);
        QFETCH(bool, chip);
        QFETCH(bool, stacca);
        QFETCH(QString, simbolo);
        Banco b;
        b.q.setVista(vista);
        // With an empty cell the source is never set, which is how the "no source" row differs
        // from one holding an empty name.
        if (!fonte.isEmpty()) b.q.setFonte(Quaderno::Fonte{fonte, u"F1"_s});
        QCOMPARE(b.c.fonte(), chip);
        QCOMPARE(b.c.stacca(), stacca);
        QCOMPARE(b.c.simboloFonte(), simbolo);
        // Detaching is called in every row, also where the button is not offered or there is no
        // source. The session itself must end up without a source, not just the chip hidden.
        b.c.staccaFonte();
        QVERIFY(!b.q.fonte());
        QVERIFY(!b.c.fonte());
    }

    // The short name is the last part of the path, with trailing slashes ignored. Only the ending
    // ".lezione.json" is dropped: "lezioni/cuore.lezione.json" gives "cuore", while
    // "bio/cellula.md" keeps its ".md". A path of slashes alone gives an empty name.
    void sourceName_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("breve");
        QTest::newRow("a saved lesson") << "lezioni/cuore.lezione.json"
                                        << "cuore";
        QTest::newRow("notes") << "bio/cellula.md"
                               << "cellula.md";
        QTest::newRow("trailing slash") << "bio/cellule/"
                                        << "cellule";
        QTest::newRow("only slashes") << "///"
                                      << "";
        QTest::newRow("no folder") << "a.lezione.json"
                                   << "a";
    }
    void sourceName() {
        QFETCH(QString, nome);
        QFETCH(QString, breve);
        QCOMPARE(Colonna::nomeBreve(nome), breve);
    }

    // The welcome box and the "Lesson" starter: the lesson screen with no file open, a lesson on the
    // trimmed question at once, or a fresh lesson for none or a blank one.
    void question_data() {
        QTest::addColumn<QString>("domanda");
        QTest::addColumn<QString>("chiesta"); // "" for a fresh lesson
        QTest::newRow("blank") << ""
                               << "";
        QTest::newRow("spaces and a line break") << "  \n"
                                                 << "";
        QTest::newRow("padded") << " \n come batte il cuore?\t\n"
                                << "come batte il cuore?";
        // Trimming touches the two ends only; the double space inside the question must survive.
        QTest::newRow("inner spaces kept") << "esercizio  26"
                                           << "esercizio  26";
    }
    void question() {
        QFETCH(QString, domanda);
        QFETCH(QString, chiesta);
        Banco b;
        // Starting on the notes screen with a file open makes both effects of chiedi visible: the
        // switch to the lesson view and the closing of the file.
        b.q.setVista(u"appunti"_s);
        b.q.setAperto(u"a.md"_s);
        // Both signals are watched because exactly one may fire: a blank question counts 1 for
        // nuovaLezione and 0 for chiediLezione, a real one the reverse.
        QSignalSpy chiedi(&b.q, &Quaderno::chiediLezione), nuova(&b.q, &Quaderno::nuovaLezione);
        b.c.chiedi(domanda);
        QCOMPARE(b.q.vista(), u"lezione"_s);
        QVERIFY(!b.q.aperto());
        QCOMPARE(nuova.count(), chiesta.isEmpty() ? 1 : 0);
        QCOMPARE(chiedi.count(), chiesta.isEmpty() ? 0 : 1);
        if (!chiesta.isEmpty()) QCOMPARE(chiedi.first().first().toString(), chiesta);

        // The file is opened again so that the starter has something to close. Its signal adds one
        // to the earlier count: 1 + 1 = 2 after a blank question, 0 + 1 = 1 after a real one.
        b.q.setAperto(u"a.md"_s);
        b.c.nuovaLezione();
        QVERIFY(!b.q.aperto());
        QCOMPARE(nuova.count(), chiesta.isEmpty() ? 2 : 1);
    }

    // A drop: only the first text counts, only a listed name exactly, and only as a copy (a source that
    // offers nothing but a move would delete what it was told moved).
    void drop_data() {
        QTest::addColumn<QStringList>("testi");
        QTest::addColumn<int>("offerte");
        QTest::addColumn<QString>("allegato"); // "" when refused
        // A source offering copy and move together is accepted, since copy is among its actions.
        // The last row offers move alone and is refused although its name is listed.
        const int copia = Qt::CopyAction | Qt::MoveAction;
        QTest::newRow("listed") << QStringList{"bio/cellula.md"} << copia << "bio/cellula.md";
        QTest::newRow("first of two")
            << QStringList{"bio/cellula.md", "storia.md"} << copia << "bio/cellula.md";
        // A listed name in second place does not rescue an unknown first one.
        QTest::newRow("second listed only") << QStringList{"boh.md", "storia.md"} << copia << "";
        QTest::newRow("unknown") << QStringList{"boh.md"} << copia << "";
        QTest::newRow("not exactly") << QStringList{" storia.md"} << copia << "";
        QTest::newRow("other case") << QStringList{"Storia.md"} << copia << "";
        QTest::newRow("no text") << QStringList{} << copia << "";
        QTest::newRow("listed, a move only") << QStringList{"storia.md"} << int(Qt::MoveAction) << "";
    }
    void drop() {
        QFETCH(QStringList, testi);
        QFETCH(int, offerte);
        QFETCH(QString, allegato);
        Banco b;
        // The replies are queued before aggiorna asks for them. The two names in this one become
        // the list that rilascia compares the dropped text with.
        b.server.queue(
            "GET", "/api/quaderno",
            {200,
             R"([{"nome":"bio/cellula.md","modificato":"1","byte":0},{"nome":"storia.md","modificato":"2","byte":0}])",
             "application/json"});
        b.server.queue("GET", "/api/ripasso", {200, "{}", "application/json"});
        QCoro::waitFor(b.q.aggiorna());
        // This confirms that the list arrived. With an empty list the rows expecting a refusal
        // would pass for the wrong reason.
        QCOMPARE(b.q.file().size(), 2);
        QSignalSpy allega(&b.c, &Colonna::allega);
        // The return value and the signal must agree: an accepted drop returns true and emits
        // allega once with the name, a refused one returns false and emits nothing.
        QCOMPARE(b.c.rilascia(testi, offerte), !allegato.isEmpty());
        QCOMPARE(allega.count(), allegato.isEmpty() ? 0 : 1);
        if (!allegato.isEmpty()) QCOMPARE(allega.first().first().toString(), allegato);
    }

    // Every opening forgets the code screen's run, also one of the file already open.
    void openingForgetsTheRun() {
        Banco b;
        QSignalSpy apertura(&b.q, &Quaderno::apertura);
        // The same file is opened twice on purpose: the second opening leaves the open name as it
        // was, yet apertura must still be emitted, bringing the count to 2.
        for (int volta = 1; volta <= 2; ++volta) {
            b.server.queue("GET", "/api/quaderno", {200, "print(1)", "text/plain"});
            QCoro::waitFor(b.q.apri(u"calc.py"_s));
            QCOMPARE(apertura.count(), volta);
        }
        // An opening that the server answers with an error counts as well, so the total goes from
        // 2 to 3.
        b.server.queue("GET", "/api/quaderno", {500, "{}", "application/json"});
        QCoro::waitFor(b.q.apri(u"altro.py"_s));
        QCOMPARE(apertura.count(), 3);
    }

    // The conversation rows: the student's at the right in blue, a notice in red, any other speaker
    // like the assistant.
    void speakers_data() {
        // Only "u" and "sistema" are special. The assistant's "v" and an unknown "x" both give
        // false for the two flags, so an unfamiliar speaker needs no case of its own.
        QTest::addColumn<QString>("chi");
        QTest::addColumn<bool>("studente");
        QTest::addColumn<bool>("avviso");
        QTest::newRow("student") << "u" << true << false;
        QTest::newRow("notice") << "sistema" << false << true;
        QTest::newRow("assistant") << "v" << false << false;
        QTest::newRow("anyone else") << "x" << false << false;
    }
    void speakers() {
        QFETCH(QString, chi);
        QFETCH(bool, studente);
        QFETCH(bool, avviso);
        Bolle bolle;
        // One entry added to an empty model lands at row 0, which the index below reads through
        // the model's roles.
        bolle.aggiungi({Battuta(chi, u"ciao"_s)});
        const QModelIndex i = bolle.index(0);
        QCOMPARE(bolle.data(i, Bolle::Studente).toBool(), studente);
        QCOMPARE(bolle.data(i, Bolle::Avviso).toBool(), avviso);
        QCOMPARE(bolle.data(i, Bolle::Testo).toString(), u"ciao"_s);
    }
};

// The macro creates the application object before the tests run, and QCoro::waitFor needs it for
// its event loop. The moc file is included after the class because the Q_OBJECT class is declared
// in this source file and not in a header.
QTEST_MAIN(TstColonna)
#include "tst_colonna.moc"
