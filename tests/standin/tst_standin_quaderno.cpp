// The stand-in's notebook as the app meets it: files written, listed, read and deleted under the data
// folder and kept across a restart, any typed name carried whole, hostile names refused, failed writes
// that leave nothing behind and tell no path of the server, sources, review cards and the notes assistant.
#include "Aulario/Quaderno.h"
#include "Platform/Http.h"
#include "StandinFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

int deleteStatus(const Standin &standin, const QString &nome) {
    QUrl url = standin.url(u"/api/quaderno?nome="_s + Quaderno::esc(nome));
    const Http::Reply r = QCoro::waitFor(Http::send(Http::manager().deleteResource(Http::request(url))));
    return r.status.value_or(-1);
}

// A PUT of the notebook as the app sends it, with the whole answer.
Http::Reply putFile(const Standin &standin, const QString &nome, const QByteArray &contenuto) {
    QNetworkRequest req = Http::request(standin.url(u"/api/quaderno"_s));
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    const QByteArray body =
        QJsonDocument(QJsonObject{{"nome", nome}, {"contenuto", QString::fromLatin1(contenuto)}})
            .toJson(QJsonDocument::Compact);
    return QCoro::waitFor(Http::send(Http::manager().sendCustomRequest(req, "PUT", body)));
}

// What is left in the folder that writes go through.
QStringList spareLeft(const Standin &standin) {
    return QDir(standin.dataFolder() + "/quaderno-spare")
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

QStringList listed(Quaderno &q) {
    QCoro::waitFor(q.aggiorna());
    QStringList nomi;
    for (const FileQ &f : q.file())
        nomi << f.nome;
    return nomi;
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
        QTest::newRow("a part too long") << QString(256, u'a');
        QTest::newRow("a folder too long") << QString(300, u'b') + "/x.md";
    }
    void hostileNames() {
        QFETCH(QString, nome);
        Quaderno q(standin.base());
        const auto read = QCoro::waitFor(q.get(u"/api/quaderno?nome="_s + Quaderno::esc(nome)));
        const auto write = QCoro::waitFor(q.put(nome, u"sovrascritto"_s));
        QVERIFY(!read && !write);
        QVERIFY(read.errore.testo.startsWith(u"nome non valido"_s));
        QVERIFY(write.errore.testo.startsWith(u"nome non valido"_s));
        QVERIFY(!write.errore.testo.contains(standin.dataFolder()));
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

    // Any text typed in the name prompt comes back as itself: written, read, listed and deleted with
    // the app's own requests, whose query carries it escaped with "/" and "?" as they are.
    void namesRoundTrip_data() {
        QTest::addColumn<QString>("nome");
        QTest::newRow("question mark") << "domanda?.md";
        QTest::newRow("question marks in folders") << u"perché?/come? e quando?.md"_s;
        QTest::newRow("only a question mark") << "?";
        QTest::newRow("number sign") << "#1 capitolo#2.md";
        QTest::newRow("plus is not a space") << "a+b = c.md";
        QTest::newRow("percent signs") << "100% e %41 e %2B e %u0041.md";
        QTest::newRow("query separators") << "x&nome=y&.md";
        QTest::newRow("spaces, also at the ends") << "  spazi  doppi  .md ";
        QTest::newRow("accents") << u"storia/età moderna/perché.md"_s;
        QTest::newRow("other scripts") << u"数学/Ελληνικά.md"_s;
        QTest::newRow("emoji") << u"🎉 festa/📚.md"_s;
        QTest::newRow("query characters") << "a;b,c@d:e!$'()*~-_.md";
    }
    void namesRoundTrip() {
        QFETCH(QString, nome);
        Quaderno q(standin.base());
        const QString testo = u"testo di "_s + nome;
        const auto written = QCoro::waitFor(q.put(nome, testo));
        QVERIFY2(written, qPrintable(written.errore.testo));
        const auto read = QCoro::waitFor(q.get(u"/api/quaderno?nome="_s + Quaderno::esc(nome)));
        QVERIFY2(read, qPrintable(read.errore.testo));
        QCOMPARE(QString::fromUtf8(*read.valore), testo);
        QVERIFY(listed(q).contains(nome));
        QCOMPARE(deleteStatus(standin, nome), 200);
        QCOMPARE(deleteStatus(standin, nome), 404);
        QVERIFY(!listed(q).contains(nome));
    }

    // A "?" in the query as it comes on the wire, whoever escapes the rest.
    void questionMarkOnTheWire() {
        QCOMPARE(putFile(standin, u"chi? io?.md"_s, "si").status.value_or(-1), 200);
        for (const QByteArray &target :
             {"/api/quaderno?nome=chi?%20io?.md"_ba, "/api/quaderno?nome=chi%3F%20io%3F.md"_ba}) {
            const HttpResult read = rawGet(standin.port(), target);
            QCOMPARE(read.status.value_or(-1), 200);
            QCOMPARE(read.body, "si"_ba);
        }
        QCOMPARE(deleteStatus(standin, u"chi? io?.md"_s), 200);
    }

    // A write that cannot be made is refused with a fixed text that names no path of the server, and
    // leaves nothing in the spare folder or the notebook (the content is large, as a long note is).
    void failedWrites_data() {
        QTest::addColumn<QString>("existing"); // a file written first (empty: none)
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("a folder of it is a file")
            << "testo.md"
            << "testo.md/dentro.md" << 409 << u"una cartella del nome è già un file"_s;
        QTest::newRow("a deeper folder is a file")
            << "a/b.md"
            << "a/b.md/c/d.md" << 409 << u"una cartella del nome è già un file"_s;
        QTest::newRow("it is a folder") << "cartella/x.md"
                                        << "cartella" << 409 << u"c'è già una cartella con questo nome"_s;
        QTest::newRow("a part too long")
            << "" << QString(300, u'a') + ".md" << 400 << "nome non valido: troppo lungo";
        QTest::newRow("a folder too long")
            << ""
            << "storia/" + QString(256, u'b') + "/x.md" << 400 << "nome non valido: troppo lungo";
    }
    void failedWrites() {
        QFETCH(QString, existing);
        QFETCH(QString, nome);
        QFETCH(int, status);
        QFETCH(QString, error);
        if (!existing.isEmpty()) QCOMPARE(putFile(standin, existing, "prima").status.value_or(-1), 200);
        const Http::Reply put = putFile(standin, nome, QByteArray(3 * 1024 * 1024, 'x'));
        QCOMPARE(put.status.value_or(-1), status);
        QCOMPARE(QJsonDocument::fromJson(put.body).object().value("error").toString(), error);
        QVERIFY(!put.body.contains(standin.dataFolder().toUtf8()));
        QCOMPARE(spareLeft(standin), QStringList());
        Quaderno q(standin.base());
        QVERIFY(!listed(q).contains(nome));
        // Reading and deleting it are refused in the same words.
        const auto read = QCoro::waitFor(q.get(u"/api/quaderno?nome="_s + Quaderno::esc(nome)));
        QVERIFY(!read);
        QVERIFY(!read.errore.testo.contains(standin.dataFolder()));
        if (status == 400) {
            QCOMPARE(read.errore.testo, error);
            QCOMPARE(deleteStatus(standin, nome), 400);
        }
        if (!existing.isEmpty()) QCOMPARE(deleteStatus(standin, existing), 200);
    }

    // The same for a lesson source whose write fails at its last step, the rename into place.
    void failedSourceWrite() {
        Quaderno q(standin.base());
        const QJsonObject fonte{{"nome", "sorgente.md"}, {"testo", QString(1024 * 1024, u'y')}};
        const auto first = QCoro::waitFor(q.post(u"/api/fonte"_s, fonte));
        QVERIFY(first);
        const QString kept =
            standin.dataFolder() + "/fonti/" + first.valore->value("id").toString() + ".json";
        QVERIFY(QFile::remove(kept));
        QVERIFY(QDir().mkpath(kept + "/dentro"));
        const auto again = QCoro::waitFor(q.post(u"/api/fonte"_s, fonte));
        QVERIFY(!again);
        QCOMPARE(again.errore.testo, u"non sono riuscito a tenerlo"_s);
        QCOMPARE(spareLeft(standin), QStringList());
        QVERIFY(QDir(kept).removeRecursively());
    }

    // What a process killed in the middle of a write left in the spare folder is gone at the next start.
    void leftoversClearedAtStart() {
        standin.kill();
        standin.writeData("quaderno-spare/w3", QByteArray(1024 * 1024, 'x'));
        standin.writeData("quaderno-spare/w4.tmp", "mezzo");
        QVERIFY(standin.restart());
        QCOMPARE(spareLeft(standin), QStringList());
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
