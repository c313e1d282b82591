// Lesson sources against the real stand-in: attaching a file registers its text and tells the lesson,
// a saved lesson is reopened instead, a failure alerts and changes nothing; a notes file as the base of
// a lesson is registered when the lesson starts and its edits stay in the notes file.
#include "Aulario/Quaderno.h"
#include "Core/L.h"
#include "Orologio.h"
#include "StandinFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Banco {
    Standin standin;
    std::optional<Quaderno> q;
    Orologio orologio;
    QStringList avvisi, notizie;
    int nuove = 0;
    bool inCorso = false;

    bool avvia() {
        standin.writeData(u"quaderno/storia/roma.md"_s, "Roma fu fondata nel 753 a.C.");
        standin.writeData(u"quaderno/lezioni/cuore.lezione.json"_s, R"({"domanda":"il cuore"})");
        if (!standin.start()) return false;
        q.emplace(standin.base());
        q->dormi = orologio.dormi();
        q->avvisa = [this](QString testo) -> QCoro::Task<> {
            avvisi << testo;
            co_return;
        };
        q->lezioneInCorso = [this] { return inCorso; };
        QObject::connect(&*q, &Quaderno::avvisoLezione, [this](const QString &t) { notizie << t; });
        QObject::connect(&*q, &Quaderno::nuovaLezione, [this] { ++nuove; });
        return true;
    }
    // What the server was given as sources: title and text of each.
    QStringList fonti() const {
        QStringList out;
        const QDir dir(standin.dataFolder() + u"/fonti"_s);
        for (const QString &f : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(f));
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
            out << o.value("nome").toString() + u'|' + o.value("testo").toString();
        }
        return out;
    }
    QByteArray file(const QString &nome) const {
        QFile f(standin.dataFolder() + u"/quaderno/"_s + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

class TstFonte : public QObject {
    Q_OBJECT

private slots:
    // The notice depends on the lesson's state when the registration answers; the screen changes only
    // from the welcome and base screens.
    void allega_data() {
        QTest::addColumn<QString>("vista");
        QTest::addColumn<bool>("inCorso");
        QTest::addColumn<QString>("vistaDopo");
        QTest::addColumn<QString>("notizia");
        QTest::newRow("welcome, no lesson") << "benvenuto" << false << "lezione"
                                            << "la lezione parte da «roma.md»";
        QTest::newRow("lesson under way") << "lezione" << true << "lezione"
                                          << "«roma.md» vale dalla prossima lezione";
        QTest::newRow("code screen, lesson under way") << "codice" << true << "codice"
                                                       << "«roma.md» vale dalla prossima lezione";
    }
    void allega() {
        QFETCH(QString, vista);
        QFETCH(bool, inCorso);
        QFETCH(QString, vistaDopo);
        QFETCH(QString, notizia);
        Banco b;
        QVERIFY(b.avvia());
        b.q->setVista(vista);
        if (vista == u"codice") b.q->setAperto(u"c/x.py"_s);
        b.inCorso = inCorso;
        QCoro::waitFor(b.q->allega(u"storia/roma.md"_s));
        QCOMPARE(b.avvisi, QStringList());
        QCOMPARE(b.fonti(), QStringList{u"roma.md|Roma fu fondata nel 753 a.C."_s});
        QVERIFY(b.q->fonte());
        QCOMPARE(b.q->fonte()->nome, u"storia/roma.md"_s);
        QVERIFY(!b.q->fonte()->id.isEmpty());
        QCOMPARE(b.q->vista(), vistaDopo);
        QCOMPARE(b.q->aperto().has_value(), vista == u"codice");
        QCOMPARE(b.notizie, QStringList{notizia});
        // The next lesson start carries the registered id, sending nothing more.
        QCOMPARE(QCoro::waitFor(b.q->fonteId()), std::optional<QString>(b.q->fonte()->id));
        QCOMPARE(b.fonti().size(), 1);
    }

    // A saved lesson goes back on the board and is no source.
    void allegaLezione() {
        Banco b;
        QVERIFY(b.avvia());
        QSignalSpy riapri(&*b.q, &Quaderno::riapriLezione);
        QCoro::waitFor(b.q->allega(u"lezioni/cuore.lezione.json"_s));
        QCOMPARE(riapri.size(), 1);
        QCOMPARE(b.q->vista(), u"lezione"_s);
        QCOMPARE(b.q->aperto(), std::optional<QString>(u"lezioni/cuore.lezione.json"_s));
        QVERIFY(!b.q->fonte());
        QCOMPARE(b.fonti(), QStringList());
        QCOMPARE(b.notizie, QStringList());
    }

    // A file that is not there: one alert with the server's words; source, screen and lesson unchanged.
    void allegaFallito() {
        Banco b;
        QVERIFY(b.avvia());
        QCoro::waitFor(b.q->allega(u"non/esiste.md"_s));
        QCOMPARE(b.avvisi.size(), 1);
        QVERIFY2(b.avvisi.first().startsWith(L::nonSiAllega()), qPrintable(b.avvisi.first()));
        QVERIFY(b.avvisi.first().size() > L::nonSiAllega().size());
        QVERIFY(!b.q->fonte());
        QCOMPARE(b.q->vista(), u"benvenuto"_s);
        QCOMPARE(b.notizie, QStringList());
        QCOMPARE(b.fonti(), QStringList());
    }

    // Notes as the base: open beside a fresh lesson, registered with their edited text at the lesson
    // start, and their autosave writes the notes file only.
    void base() {
        Banco b;
        QVERIFY(b.avvia());
        QCoro::waitFor(b.q->base(u"storia/roma.md"_s));
        QCOMPARE(b.q->vista(), u"base"_s);
        QCOMPARE(b.q->aperto(), std::optional<QString>(u"storia/roma.md"_s));
        QCOMPARE(b.nuove, 1);
        QVERIFY(b.q->fonte());
        QCOMPARE(b.q->fonte()->id, QString());
        QCOMPARE(b.fonti(), QStringList());
        b.q->scritto(u"Roma e Cartagine"_s);
        b.orologio.avanza(600);
        QTRY_COMPARE_WITH_TIMEOUT(b.q->stato(), u"salvato"_s, 20000);
        QCOMPARE(b.file(u"storia/roma.md"_s), "Roma e Cartagine");
        QCOMPARE(b.file(u"lezioni/cuore.lezione.json"_s), R"({"domanda":"il cuore"})");
        const std::optional<QString> id = QCoro::waitFor(b.q->fonteId());
        QVERIFY(id && !id->isEmpty());
        QCOMPARE(b.fonti(), QStringList{u"roma.md|Roma e Cartagine"_s});
    }

    // A file that does not open leaves source, screen and lesson alone.
    void baseFallita() {
        Banco b;
        QVERIFY(b.avvia());
        QCoro::waitFor(b.q->base(u"non/esiste.md"_s));
        QCOMPARE(b.q->vista(), u"benvenuto"_s);
        QVERIFY(!b.q->fonte());
        QCOMPARE(b.nuove, 0);
    }

    // Opening another file from the base screen gives up the source before the request: a file that then
    // fails to open loses it too.
    void openingFromBaseDropsTheSource_data() {
        QTest::addColumn<QString>("altro");
        QTest::newRow("opens") << "lezioni/cuore.lezione.json";
        QTest::newRow("fails") << "non/esiste.md";
    }
    void openingFromBaseDropsTheSource() {
        QFETCH(QString, altro);
        Banco b;
        QVERIFY(b.avvia());
        QCoro::waitFor(b.q->base(u"storia/roma.md"_s));
        QVERIFY(b.q->fonte());
        QSignalSpy fonte(&*b.q, &Quaderno::fonteChanged);
        QCoro::Task<> apertura = b.q->apri(altro);
        QCOMPARE(fonte.size(), 1); // before the server answered
        QVERIFY(!b.q->fonte());
        QCoro::waitFor(std::move(apertura));
        QVERIFY(!b.q->fonte());
    }

    // A lesson from the sidebar: the open file closed, a trimmed question asked, a blank one a fresh lesson.
    void lezione_data() {
        QTest::addColumn<QString>("domanda");
        QTest::addColumn<QString>("chiesta"); // empty: a fresh lesson
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("spaces and line breaks") << " \n \t"
                                                << "";
        QTest::newRow("trimmed") << "\n  il cuore \n"
                                 << "il cuore";
    }
    void lezione() {
        QFETCH(QString, domanda);
        QFETCH(QString, chiesta);
        Quaderno q(u"http://127.0.0.1:1"_s);
        q.setAperto(u"a.md"_s);
        q.setVista(u"appunti"_s);
        QSignalSpy chiedi(&q, &Quaderno::chiediLezione);
        QSignalSpy nuova(&q, &Quaderno::nuovaLezione);
        q.lezione(domanda);
        QCOMPARE(q.vista(), u"lezione"_s);
        QVERIFY(!q.aperto());
        QCOMPARE(nuova.size(), chiesta.isEmpty() ? 1 : 0);
        QCOMPARE(chiedi.size(), chiesta.isEmpty() ? 0 : 1);
        if (!chiesta.isEmpty()) QCOMPARE(chiedi.first().first().toString(), chiesta);
    }
};

QTEST_GUILESS_MAIN(TstFonte)
#include "tst_fonte.moc"
