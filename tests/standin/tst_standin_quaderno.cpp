// The stand-in's notebook as the app meets it: files written, listed, read and deleted under the data
// folder and kept across a restart, hostile names refused, sources, review cards and the notes assistant.
#include "Aulario/Quaderno.h"
#include "Platform/Http.h"
#include "StandinFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

int deleteStatus(const Standin &standin, const QString &nome) {
    QUrl url = standin.url(u"/api/quaderno?nome="_s + Quaderno::esc(nome));
    const Http::Reply r = QCoro::waitFor(Http::send(Http::manager().deleteResource(Http::request(url))));
    return r.status.value_or(-1);
}

} // namespace

class TstStandinQuaderno : public QObject {
    Q_OBJECT

    Standin standin;
    QTemporaryDir outside;

private slots:
    void initTestCase() {
        QVERIFY(standin.start());
        // A folder outside the data folder, and links into it from the notebook.
        QVERIFY(outside.isValid());
        QFile secret(outside.filePath("segreto.md"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("segreto");
        secret.close();
        const QString root = standin.dataFolder() + "/quaderno/";
        QVERIFY(QFile::link(outside.path(), root + "fuori"));
        QVERIFY(QFile::link(outside.filePath("segreto.md"), root + "collegato.md"));
    }

    void hostileNames_data() {
        QTest::addColumn<QString>("nome");
        QTest::newRow("parent") << "../x.md";
        QTest::newRow("parent inside") << "a/../../x.md";
        QTest::newRow("parent at the end") << "a/..";
        QTest::newRow("current folder") << "a/./b.md";
        QTest::newRow("absolute") << "/tmp/x.md";
        QTest::newRow("empty segment") << "a//b.md";
        QTest::newRow("trailing slash") << "a/";
        QTest::newRow("empty") << "";
        QTest::newRow("back-slash") << "a\\..\\x.md";
        QTest::newRow("line break") << "a\nb.md";
        QTest::newRow("through a folder link") << "fuori/segreto.md";
        QTest::newRow("a file link") << "collegato.md";
        QTest::newRow("too long") << QString(600, u'a');
    }
    void hostileNames() {
        QFETCH(QString, nome);
        Quaderno q(standin.base());
        const auto read = QCoro::waitFor(q.get(u"/api/quaderno?nome="_s + Quaderno::esc(nome)));
        const auto write = QCoro::waitFor(q.put(nome, u"sovrascritto"_s));
        QVERIFY(!read && !write);
        QVERIFY(read.errore.descrizione.startsWith(u"nome non valido"_s));
        QVERIFY(write.errore.descrizione.startsWith(u"nome non valido"_s));
        QCOMPARE(deleteStatus(standin, nome), 400);
        // Nothing outside was read, changed or removed.
        QFile secret(outside.filePath("segreto.md"));
        QVERIFY(secret.open(QIODevice::ReadOnly));
        QCOMPARE(secret.readAll(), "segreto");
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{"segreto.md"});
    }

    // Written, listed, read back, kept across a kill and a restart, then deleted with its empty folder.
    void keptAcrossRestarts() {
        Quaderno q(standin.base());
        const QString nome = u"storia/età moderna/rivoluzione #1.md"_s,
                      testo = u"La presa della Bastiglia.\n"_s;
        QVERIFY(QCoro::waitFor(q.put(nome, testo)));
        QVERIFY(QCoro::waitFor(q.put(u"x.py"_s, u"print(1)"_s)));
        standin.kill();
        QVERIFY(standin.restart());
        const auto read = QCoro::waitFor(q.get(u"/api/quaderno?nome="_s + Quaderno::esc(nome)));
        QVERIFY(read);
        QCOMPARE(QString::fromUtf8(*read.valore), testo);
        QCoro::waitFor(q.aggiorna());
        QStringList nomi;
        for (const FileQ &f : q.file())
            nomi << f.nome;
        QCOMPARE(nomi, (QStringList{nome, "x.py"}));
        QCOMPARE(q.file().first().byte, testo.toUtf8().size());
        QVERIFY(
            !QFileInfo::exists(standin.dataFolder() + "/quaderno/storia/età moderna/rivoluzione #1.md.tmp"));

        QCOMPARE(deleteStatus(standin, nome), 200);
        QCOMPARE(deleteStatus(standin, nome), 404);
        QVERIFY(!QFileInfo::exists(standin.dataFolder() + "/quaderno/storia"));
        const auto gone = QCoro::waitFor(q.get(u"/api/quaderno?nome="_s + Quaderno::esc(nome)));
        QVERIFY(!gone);
        QCOMPARE(deleteStatus(standin, u"x.py"_s), 200);
    }

    // A note made, typed, saved on the stand-in's disk, then deleted, as the notebook does it.
    void noteLifecycle() {
        Quaderno q(standin.base());
        q.chiediNome = [](QString, QString, QString) -> QCoro::Task<std::optional<QString>> {
            co_return u"diario/oggi.md"_s;
        };
        q.conferma = [](QString, QString, QStringList) -> QCoro::Task<int> { co_return 0; };
        QCoro::waitFor(q.nuovo(u"appunti"_s));
        QCOMPARE(q.aperto(), u"diario/oggi.md"_s);
        QCOMPARE(q.vista(), u"appunti"_s);
        q.scritto(u"caro diario"_s);
        QTRY_COMPARE(q.stato(), u"salvato"_s);
        QFile disco(standin.dataFolder() + "/quaderno/diario/oggi.md");
        QVERIFY(disco.open(QIODevice::ReadOnly));
        QCOMPARE(disco.readAll(), "caro diario");
        // Asked again for the same name, it opens the note as it is.
        QCoro::waitFor(q.nuovo(u"appunti"_s));
        QCOMPARE(q.testo(), u"caro diario"_s);
        QCoro::waitFor(q.elimina());
        QCOMPARE(q.aperto(), std::nullopt);
        QVERIFY(!QFileInfo::exists(disco.fileName()));
        QVERIFY(q.file().isEmpty() || q.file().first().nome != u"diario/oggi.md"_s);
    }

    void sourcesAndReview() {
        Quaderno q(standin.base());
        const QJsonObject fonte{{"nome", "rivoluzione.md"}, {"testo", "appunti"}};
        const auto first = QCoro::waitFor(q.post(u"/api/fonte"_s, fonte));
        const auto again = QCoro::waitFor(q.post(u"/api/fonte"_s, fonte));
        QVERIFY(first && again);
        QVERIFY(first.valore->value("id").isString());
        QCOMPARE(first.valore->value("id"), again.valore->value("id"));
        QVERIFY(!QCoro::waitFor(q.post(u"/api/fonte"_s, QJsonObject{{"nome", 1}})));

        QVERIFY(QCoro::waitFor(
            q.put(u"storia/carte.md"_s,
                  Quaderno::conCarte(u"note"_s, {{"Napoleone", "imperatore"}, {"1789", "Bastiglia"}}))));
        QCoro::waitFor(q.aggiorna());
        QCOMPARE(q.tutti().size(), 2);
        QCOMPARE(q.tutti().first().argomento, u"storia"_s);
        QCOMPARE(q.tutti().first().concetto, u"Napoleone"_s);
        for (const Concetto &c : q.oggi())
            QVERIFY(c.quota() < 0.5);
        QCOMPARE(deleteStatus(standin, u"storia/carte.md"_s), 200);
    }

    void assistant() {
        Quaderno q(standin.base());
        const QString testo =
            u"La rivoluzione francese inizia nel 1789 a Parigi. perchè il popolo aveva fame.\n"
            "Bastiglia: la prigione presa il 14 luglio\nTerrore - il periodo di Robespierre\n"_s;
        auto ask = [&](const char *azione, const QString &selezione) {
            QJsonObject body{{"azione", azione}, {"testo", testo}, {"selezione", selezione}};
            const auto esito = QCoro::waitFor(q.post(u"/api/appunti/aiuta"_s, body));
            return esito ? Proposta::read(*esito.valore) : std::nullopt;
        };
        const auto note = ask("correggi", {});
        QVERIFY(note && !note->note.isEmpty());
        for (const NotaQ &n : note->note)
            QVERIFY2(testo.contains(n.frase), qPrintable(n.frase)); // every chip finds its phrase
        QCOMPARE(note->note.first().frase, u"perchè"_s);
        const auto aggiunta = ask("completa", u"La rivoluzione francese inizia nel 1789 a Parigi"_s);
        QVERIFY(aggiunta && aggiunta->aggiunta.contains(u"rivoluzione"_s));
        const auto carte = ask("flashcard", {});
        QVERIFY(carte && carte->carte.size() >= 2);
        QCOMPARE(carte->carte[0].fronte, u"Bastiglia"_s);
        QCOMPARE(carte->carte[1].retro, u"il periodo di Robespierre"_s);
        QCOMPARE(ask("flashcard", {}), carte); // the same notes, the same answer
        QVERIFY(!QCoro::waitFor(q.post(u"/api/appunti/aiuta"_s, QJsonObject{{"azione", "balla"}})));
    }
};

QTEST_MAIN(TstStandinQuaderno)
#include "tst_standin_quaderno.moc"
