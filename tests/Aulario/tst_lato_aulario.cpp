// The study sidebar's sections as tables, and its appearance against the stand-in: the notebook
// refreshed, then LUMETTO_APRI opened (read again each time) only while no file is open.
#include "Aulario/LatoAulario.h"
#include "Aulario/Quaderno.h"
#include "StandinFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

FileQ file(const QString &nome, const QString &modificato) { return {nome, modificato, 0}; }
Concetto concetto(const QString &c, const QString &a, qint64 viste, qint64 giuste) {
    return {c, a, viste, giuste};
}

QStringList nomi(const QList<LatoAulario::Riga> &righe) {
    QStringList out;
    for (const auto &r : righe)
        out << r.nome;
    return out;
}

} // namespace

class TstLatoAulario : public QObject {
    Q_OBJECT

private slots:
    void recenti_data() {
        QTest::addColumn<QList<FileQ>>("file");
        QTest::addColumn<QStringList>("attesi");
        QTest::newRow("none") << QList<FileQ>{} << QStringList{};
        QTest::newRow("only meta files")
            << QList<FileQ>{file("a.meta.json", "3"), file("b/c.meta.json", "4")} << QStringList{};
        // Seven files: the five newest, newest first; equal times keep the server's order.
        QTest::newRow("seven, ties stable")
            << QList<FileQ>{file("a", "1"), file("b", "5"),           file("c", "3"), file("d", "5"),
                            file("e", "2"), file("f.meta.json", "9"), file("g", "3"), file("h", "0")}
            << QStringList{"b", "d", "c", "g", "e"};
    }
    void recenti() {
        QFETCH(QList<FileQ>, file);
        QFETCH(QStringList, attesi);
        QCOMPARE(nomi(LatoAulario::righeRecenti(file, std::nullopt)), attesi);
    }

    // Kind, title and the open file's row.
    void rigaRecente() {
        const QList<FileQ> file{::file("lezioni/verbi.lezione.json", "2"), ::file("c/prova.py", "1")};
        const auto righe = LatoAulario::righeRecenti(file, u"c/prova.py"_s);
        QCOMPARE(righe, (QList<LatoAulario::Riga>{{"lezioni/verbi.lezione.json", "lezione", "verbi", false},
                                                  {"c/prova.py", "codice", "prova.py", true}}));
    }

    // Groups by topic, ascending; a topic's count, and its question names the first eight only.
    void ripassi() {
        QList<Concetto> oggi{concetto("cuore", "biologia", 1, 1)};
        for (int i = 1; i <= 10; ++i)
            oggi << concetto(u"c%1"_s.arg(i), u"storia"_s, 1, 0);
        oggi.prepend(concetto("Napoleone", "storia", 2, 1));
        const auto righe = LatoAulario::righeRipassi(oggi);
        QCOMPARE(righe.size(), 2);
        QCOMPARE(righe[0].testo, u"biologia · 1"_s);
        QCOMPARE(righe[0].domanda, u"ripasso per l'esame su biologia: cuore"_s);
        QCOMPARE(righe[1].testo, u"storia · 11"_s);
        QCOMPARE(righe[1].domanda, u"ripasso per l'esame su storia: Napoleone, c1, c2, c3, c4, c5, c6, c7"_s);
        QVERIFY(LatoAulario::righeRipassi({}).isEmpty());
    }

    // The bar: at least 4 points, the weak colour below half, the help text in Italian.
    void sapere_data() {
        QTest::addColumn<qint64>("viste");
        QTest::addColumn<qint64>("giuste");
        QTest::addColumn<double>("larghezza");
        QTest::addColumn<bool>("debole");
        QTest::newRow("never asked") << qint64(0) << qint64(0) << 4.0 << true;
        QTest::newRow("half") << qint64(4) << qint64(2) << 23.0 << false;
        QTest::newRow("just below half") << qint64(5) << qint64(2) << 46.0 * 0.4 << true;
        QTest::newRow("all right") << qint64(3) << qint64(3) << 46.0 << false;
        QTest::newRow("tiny but shown") << qint64(100) << qint64(1) << 4.0 << true;
        // More right answers than views (quota 1.5): a full bar, no longer than its track.
        QTest::newRow("above one") << qint64(2) << qint64(3) << 46.0 << false;
        QTest::newRow("right but never seen") << qint64(0) << qint64(2) << 46.0 << false;
    }
    void sapere() {
        QFETCH(qint64, viste);
        QFETCH(qint64, giuste);
        QFETCH(double, larghezza);
        QFETCH(bool, debole);
        const auto righe = LatoAulario::righeSapere({concetto("x", "storia", viste, giuste)});
        QCOMPARE(righe.size(), 1);
        QCOMPARE(righe[0].larghezza, larghezza);
        QCOMPARE(righe[0].debole, debole);
        QCOMPARE(righe[0].aiuto, u"storia · %1/%2 giuste"_s.arg(giuste).arg(viste));
    }

    // Twenty concepts: the twelve weakest, weakest first, stable on ties.
    void sapereDodici() {
        QList<Concetto> tutti;
        for (int i = 0; i < 20; ++i)
            tutti << concetto(u"c%1"_s.arg(i), u"a"_s, 10, 19 - i < 10 ? 19 - i : 5);
        const auto righe = LatoAulario::righeSapere(tutti);
        QCOMPARE(righe.size(), 12);
        QStringList visti;
        for (const auto &r : righe)
            visti << r.concetto;
        // c15 to c19 are below half; then the ties at half keep the server's order (c14 comes after c0-c9).
        QCOMPARE(visti,
                 (QStringList{"c19", "c18", "c17", "c16", "c15", "c0", "c1", "c2", "c3", "c4", "c5", "c6"}));
    }

    // Coming on screen refreshes, then opens LUMETTO_APRI when nothing is open; read again each time.
    void apriDallAmbiente() {
        Standin standin;
        standin.writeData(u"quaderno/storia/roma.md"_s, "Roma");
        standin.writeData(u"quaderno/altro.md"_s, "altro");
        QVERIFY(standin.start());
        Quaderno q(standin.base());
        LatoAulario lato(q);
        QSignalSpy inVista(&lato, &LatoAulario::inVista);
        qputenv("LUMETTO_APRI", "storia/roma.md");
        lato.appare();
        QTRY_COMPARE_WITH_TIMEOUT(q.aperto(), std::optional<QString>(u"storia/roma.md"_s), 20000);
        QCOMPARE(q.file().size(), 2);
        QCOMPARE(q.testo(), u"Roma"_s);
        QCOMPARE(lato.recenti().size(), 2);
        // A file already open stays open.
        lato.scompare();
        QCoro::waitFor(q.apri(u"altro.md"_s));
        lato.appare();
        QSignalSpy file(&q, &Quaderno::tuttiChanged);
        QVERIFY(file.wait(20000));
        QTest::qWait(0);
        QCOMPARE(q.aperto(), std::optional<QString>(u"altro.md"_s));
        // Home closed the file: coming back opens the named file again, as it is named now.
        lato.scompare();
        q.setAperto(std::nullopt);
        qputenv("LUMETTO_APRI", "altro.md");
        lato.appare();
        QTRY_COMPARE_WITH_TIMEOUT(q.aperto(), std::optional<QString>(u"altro.md"_s), 20000);
        QCOMPARE(q.testo(), u"altro"_s);
        // The files panel follows: one signal per appearance and per disappearance.
        QCOMPARE(inVista.size(), 5);
        qunsetenv("LUMETTO_APRI");
    }

    // Gone before the refresh answers: nothing is opened.
    void scompareSubito() {
        Standin standin;
        standin.writeData(u"quaderno/a.md"_s, "a");
        QVERIFY(standin.start());
        Quaderno q(standin.base());
        LatoAulario lato(q);
        qputenv("LUMETTO_APRI", "a.md");
        QSignalSpy tutti(&q, &Quaderno::tuttiChanged);
        lato.appare();
        lato.scompare();
        QVERIFY(tutti.wait(20000));
        QTest::qWait(50);
        QVERIFY(!q.aperto());
        qunsetenv("LUMETTO_APRI");
    }
};

QTEST_GUILESS_MAIN(TstLatoAulario)
#include "tst_lato_aulario.moc"
