// The notebook's records, its requests to a real server, the refresh of its lists, the lesson source's
// identifier, the workspace title, the file kinds and the study colours.
#include "Aulario/FileTipo.h"
#include "Aulario/Quaderno.h"
#include "Aulario/RecordsQuaderno.h"
#include "Aulario/Verde.h"
#include "FakeServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Turns every single quote into a double quote, so {'a':1} becomes {"a":1} and JSON can be written
// in a C string without backslashes. The swap is blind: a body that goes through here cannot hold
// a real apostrophe, and text without one comes out unchanged.
QByteArray quoted(const char *text) { return QByteArray(text).replace('\'', '"'); }

// Wraps a literal as the QJsonValue the record readers take. Text that does not parse gives a null
// document, whose object() is empty, so a typing slip in a literal reaches the reader as {} and
// shows up only as a failed read.
QJsonValue json(const char *text) {
    const QJsonDocument doc = QJsonDocument::fromJson(quoted(text));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The body passes through quoted(), so tests that compare raw bytes, such as statusRule, build
// their {status, body} reply directly instead.
FakeServer::Reply reply(int status, const char *body) { return {status, quoted(body)}; }

// Shared by fileList and aggiorna, which both count two entries. The second has byte 0 and a name
// inside a folder, so a zero size has to count as a valid value and not as a missing one.
const char *dueFile = "[{'nome':'a.md','modificato':'2024-01-02','byte':3},"
                      "{'nome':'b/c.py','modificato':'2024-01-01','byte':0}]";
// The two lists hold different concepts, so aggiorna can tell from "Napoleone" that the oggi list
// was not filled from tutti.
const char *ripasso = "{'oggi':[{'concetto':'Napoleone','argomento':'storia','viste':2,'giuste':1}],"
                      "'tutti':[{'concetto':'x','argomento':'y','viste':0,'giuste':0}]}";

} // namespace

// Qt Test runs each private slot as a test. Where a slot has a partner ending in _data, it runs
// once for each row there, and QFETCH picks the row's cells by column name, so names and types
// must agree on both sides. Tests that talk to a server make their own FakeServer and Quaderno, so
// no request or reply leaks from one test or row to the next. QCoro::waitFor runs an event loop
// until the coroutine ends, which makes the asynchronous calls read as plain ones.
class TstQuadernoRete : public QObject {
    Q_OBJECT

private slots:
    // Space, &, =, +, % and # must be escaped because each would change how a query is split or
    // decoded: & would end the value, # would start the fragment and a bare % would be read as the
    // start of an escape. Slash and question mark are legal inside a query and stay readable.
    void esc_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("fields kept apart") << "a b&c=d+e"
                                           << "a%20b%26c%3Dd%2Be";
        QTest::newRow("folders and question mark stay") << "storia/rivoluzione.md?"
                                                        << "storia/rivoluzione.md?";
        QTest::newRow("percent and number sign") << "50%#1"
                                                 << "50%25%231";
        // Escaping works on UTF-8 bytes, not characters, so the single letter é (U+00E9) becomes
        // the two escapes %C3 and %A9.
        QTest::newRow("accented letter, UTF-8 bytes") << u"é"_s << "%C3%A9";
        QTest::newRow("query characters stay") << "-._~!$'()*,;:@"
                                               << "-._~!$'()*,;:@";
    }
    void esc() {
        QFETCH(QString, value);
        QFETCH(QString, escaped);
        QCOMPARE(Quaderno::esc(value), escaped);
    }

    // The escaped name reaches the server as the name, whatever the user typed.
    void escapedNameArrives_data() {
        QTest::addColumn<QString>("nome");
        QTest::newRow("separators and signs") << u"storia/a b&c=d+e é%#.md"_s;
        QTest::newRow("question marks") << u"perché?/chi? io?.md"_s;
        QTest::newRow("plus alone") << "+";
        QTest::newRow("emoji") << u"🎉/📚 ?.md"_s;
    }
    // Sends the escaped name through a real request and decodes it on the other side. With & left
    // bare, the first row would arrive cut down to "storia/a b". The reply is registered under the
    // path alone, without the query.
    void escapedNameArrives() {
        QFETCH(QString, nome);
        FakeServer server;
        server.setDefault("GET", "/api/quaderno", reply(200, "ciao"));
        Quaderno q(server.base());
        const auto esito = QCoro::waitFor(q.get(u"/api/quaderno?nome="_s + Quaderno::esc(nome)));
        QVERIFY(esito);
        QCOMPARE(*esito.valore, "ciao");
        // FullyDecoded is needed to compare with the typed name, since the default decoding leaves
        // some escapes such as %25 in place. QUrlQuery does not turn + into a space, so the lone
        // plus must come back as a plus.
        QCOMPARE(server.requests().first().query.queryItemValue("nome", QUrl::FullyDecoded), nome);
    }

    // The status alone decides: 399 and below succeed, 400 and above fail, whatever the body says.
    // On failure the message is the body's "error" member if it is text. A number there, a page
    // that is not JSON or an empty body all fall back to "errore del lab".
    void statusRule_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: success
        QTest::newRow("399 succeeds") << 399 << "{}"_ba
                                      << "";
        QTest::newRow("200 with an error member succeeds") << 200 << quoted("{'error':'no'}") << "";
        QTest::newRow("400 fails") << 400 << "{}"_ba
                                   << "errore del lab";
        QTest::newRow("error text") << 500 << quoted("{'error':'disco pieno'}") << "disco pieno";
        QTest::newRow("error number") << 404 << quoted("{'error':5}") << "errore del lab";
        QTest::newRow("HTML page") << 502 << "<html><body>Bad gateway</body></html>"_ba
                                   << "errore del lab";
        QTest::newRow("empty body") << 500 << QByteArray() << "errore del lab";
    }
    // Runs the same status and body through get, post and put, so the three cannot drift apart in
    // what they call a failure or in the text they report.
    void statusRule() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        FakeServer server;
        server.setDefault("GET", "/api/ripasso", {status, body});
        server.setDefault("POST", "/api/fonte", {status, body});
        server.setDefault("PUT", "/api/quaderno", {status, body});
        Quaderno q(server.base());
        const auto get = QCoro::waitFor(q.get(u"/api/ripasso"_s));
        const auto post = QCoro::waitFor(q.post(u"/api/fonte"_s, QJsonObject{{"a", 1}}));
        const auto put = QCoro::waitFor(q.put(u"x.md"_s, u"testo"_s));
        QCOMPARE(bool(get), failure.isEmpty());
        QCOMPARE(bool(post), failure.isEmpty());
        QCOMPARE(bool(put), failure.isEmpty());
        if (!failure.isEmpty()) {
            QCOMPARE(get.errore.testo, failure);
            QCOMPARE(post.errore.testo, failure);
            QCOMPARE(put.errore.testo, failure);
            // The error keeps the exchange it stands for.
            for (const Http::Errore &e : {get.errore, post.errore, put.errore}) {
                QCOMPARE(e.status(), std::optional(status));
                // The raw body is kept byte for byte even when no message could be read from it,
                // as with the HTML page.
                QCOMPARE(e.risposta.body, body);
            }
        } else {
            QCOMPARE(*get.valore, body);
        }
    }

    // A post that succeeds gives an object whatever came back: a list, plain text or nothing
    // becomes an empty object, not a failure. Callers must therefore check for the members they
    // need, and an "error" member under status 200 is theirs to notice.
    void postReply_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonObject>("object");
        QTest::newRow("list") << "[1,2]"_ba << QJsonObject();
        QTest::newRow("plain text") << "ok"_ba << QJsonObject();
        QTest::newRow("empty") << QByteArray() << QJsonObject();
        QTest::newRow("error member handed on")
            << quoted("{'error':'x','id':'7'}") << QJsonObject{{"error", "x"}, {"id", "7"}};
    }
    void postReply() {
        QFETCH(QByteArray, body);
        QFETCH(QJsonObject, object);
        FakeServer server;
        server.setDefault("POST", "/api/fonte", {200, body});
        Quaderno q(server.base());
        const auto esito = QCoro::waitFor(q.post(u"/api/fonte"_s, QJsonObject{{"nome", "n"}}));
        QVERIFY(esito);
        QCOMPARE(*esito.valore, object);
        const FakeServer::Request sent = server.requests().first();
        QCOMPARE(sent.header("content-type"), "application/json");
        // The extra parentheses around the expected object are required: the preprocessor does not
        // treat braces as grouping, so the comma inside them would split the macro's arguments.
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(), (QJsonObject{{"nome", "n"}}));
    }

    // The name travels in the JSON body as "nome" and not in the query, so put takes it unescaped.
    // The line break and the accented letter check that the text survives the JSON encoding.
    void putBody() {
        FakeServer server;
        server.setDefault("PUT", "/api/quaderno", reply(200, "{}"));
        Quaderno q(server.base());
        QVERIFY(QCoro::waitFor(q.put(u"storia/r.md"_s, u"riga\nè"_s)));
        const FakeServer::Request sent = server.requests().first();
        QCOMPARE(sent.method, "PUT");
        QCOMPARE(sent.header("content-type"), "application/json");
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(),
                 (QJsonObject{{"nome", "storia/r.md"}, {"contenuto", u"riga\nè"_s}}));
    }

    // No usable address sends nothing.
    void addresses() {
        FakeServer server;
        // Four ways to be unusable: empty, no scheme, only a path, and a scheme that is not HTTP.
        // Each must come back as an ordinary failed result with the general message, not as a
        // crash or a call that never ends.
        for (const QString &lab : {u""_s, u"lab.example"_s, u"/relative"_s, u"ftp://127.0.0.1"_s}) {
            Quaderno q(lab);
            const auto esito = QCoro::waitFor(q.get(u"/api/ripasso"_s));
            QVERIFY(!esito);
            QCOMPARE(esito.errore.testo, u"errore del lab"_s);
        }
        QCOMPARE(server.requests().size(), 0);
    }

    void transportFailure() {
        QString base;
        {
            // The server lives only inside this block. Its address is copied out before it is
            // destroyed, which leaves a well-formed URL where nobody answers.
            FakeServer gone;
            base = gone.base();
        }
        Quaderno q(base);
        const auto esito = QCoro::waitFor(q.get(u"/api/quaderno"_s));
        QVERIFY(!esito);
        // The wording comes from the network layer and can vary, so the test asks only for some
        // text other than the general message used for failed statuses.
        QVERIFY(!esito.errore.testo.isEmpty());
        QVERIFY(esito.errore.testo != u"errore del lab"_s);
    }

    // Decoding is all or nothing: one entry with a missing or wrongly typed member fails the whole
    // list, even when its neighbours are good. Unknown members are ignored, and "byte" must be a
    // whole number, so 1.5 is refused. An empty list is a valid result and stays distinct from a
    // failure.
    void fileList_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count"); // -1: undecodable
        QTest::newRow("two files") << quoted(dueFile) << 2;
        QTest::newRow("empty") << "[]"_ba << 0;
        QTest::newRow("extra keys ignored") << quoted("[{'nome':'a','modificato':'m','byte':1,'x':2}]") << 1;
        QTest::newRow("no byte fails the list")
            << quoted("[{'nome':'a','modificato':'m','byte':1},{'nome':'b','modificato':'m'}]") << -1;
        QTest::newRow("modificato a number") << quoted("[{'nome':'a','modificato':5,'byte':1}]") << -1;
        QTest::newRow("byte a fraction") << quoted("[{'nome':'a','modificato':'m','byte':1.5}]") << -1;
        QTest::newRow("an object, not a list") << quoted("{'nome':'a'}") << -1;
    }
    void fileList() {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        // A body that is an object goes in as an object, so the reader itself has to refuse what
        // is not a list.
        const auto list = FileQ::readList(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
        QCOMPARE(list ? int(list->size()) : -1, count);
    }

    // The two members are treated differently: "oggi" is required, while a missing or null "tutti"
    // reads as an empty list. A concept whose "viste" is the text '1' instead of a number fails
    // the whole record.
    void ripassi_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("oggi"); // -1: undecodable
        QTest::addColumn<int>("tutti");
        QTest::newRow("both") << quoted(ripasso) << 1 << 1;
        QTest::newRow("no tutti") << quoted("{'oggi':[]}") << 0 << 0;
        QTest::newRow("null tutti") << quoted("{'oggi':[],'tutti':null}") << 0 << 0;
        QTest::newRow("no oggi") << quoted("{'tutti':[]}") << -1 << -1;
        QTest::newRow("a bad concept")
            << quoted("{'oggi':[{'concetto':'a','argomento':'b','viste':'1','giuste':0}]}") << -1 << -1;
    }
    void ripassi() {
        QFETCH(QByteArray, body);
        QFETCH(int, oggi);
        QFETCH(int, tutti);
        const auto r = Ripassi::read(QJsonDocument::fromJson(body).object());
        QCOMPARE(r ? int(r->oggi.size()) : -1, oggi);
        QCOMPARE(r ? int(r->tutti.size()) : -1, tutti);
    }

    // The ids are built from content, so they change when the text does: a note joins frase and
    // nota ("f" and "n" give "fn"), a card uses its front, and a concept joins argomento and
    // concetto with a bar.
    void proposta() {
        const auto p = Proposta::read(json("{'note':[{'frase':'f','nota':'n'}],'aggiunta':'A',"
                                           "'carte':[{'fronte':'F','retro':'R'}]}"));
        QVERIFY(p);
        QCOMPARE(p->note.first().id(), u"fn"_s);
        QCOMPARE(p->carte.first().id(), u"F"_s);
        // Here "carte" is missing. Unlike "tutti" in Ripassi, it has no default, so the whole
        // proposal is refused.
        QVERIFY(!Proposta::read(json("{'note':[],'aggiunta':''}")));
        QVERIFY(!Proposta::read(json("[]")));
        // One note without its "nota" is enough to refuse the proposal.
        QVERIFY(!Proposta::read(json("{'note':[{'frase':'f'}],'aggiunta':'','carte':[]}")));
        QCOMPARE(
            Concetto::read(json("{'concetto':'Napoleone','argomento':'storia','viste':1,'giuste':1}"))->id(),
            u"storia|Napoleone"_s);
    }

    // The share is giuste over viste, with a result of 0 and no division by zero when both are 0.
    // The last row fixes the odd case: 0 seen and 3 right gives 3.0, as if divided by 1, so code
    // that uses the share must not assume it stops at 1.
    void quota_data() {
        QTest::addColumn<int>("viste");
        QTest::addColumn<int>("giuste");
        QTest::addColumn<double>("quota");
        QTest::newRow("none") << 0 << 0 << 0.0;
        QTest::newRow("all") << 1 << 1 << 1.0;
        QTest::newRow("a quarter") << 4 << 1 << 0.25;
        QTest::newRow("not clamped") << 0 << 3 << 3.0;
    }
    void quota() {
        QFETCH(int, viste);
        QFETCH(int, giuste);
        QFETCH(double, quota);
        QCOMPARE(Concetto({"c", "a", viste, giuste}).quota(), quota);
    }

    // The entries are out of order and contain ties on purpose, so the expected lists fix both the
    // sort key and what happens between equals.
    void orderings() {
        const QList<FileQ> file{{"b/x.md", "1", 0}, {"a.md", "3", 0},  {"a/y.md", "2", 0},
                                {"B/z.md", "2", 0}, {"/c.md", "0", 0}, {"a/w.md", "2", 0}};
        QStringList gruppi;
        for (const Ordina::Gruppo &g : Ordina::perCartella(file)) {
            QStringList nomi;
            for (const FileQ &f : g.file)
                nomi << f.nome;
            gruppi << g.chiave + u':' + nomi.join(u',');
        }
        // Groups are sorted by folder with capitals first, so "B" precedes "a". A file with no
        // folder and one with only a leading slash share the group with the empty key. Inside a
        // group the input order stays: a/y.md comes before a/w.md.
        QCOMPARE(gruppi, (QStringList{":a.md,/c.md", "B:B/z.md", "a:a/y.md,a/w.md", "b:b/x.md"}));
        QStringList recenti;
        for (const FileQ &f : Ordina::recenti(file))
            recenti << f.nome;
        // Newest first by the modificato text. The three files marked "2" keep their input order,
        // so the sort must be stable.
        QCOMPARE(recenti, (QStringList{"a.md", "a/y.md", "B/z.md", "a/w.md", "b/x.md", "/c.md"}));
        // The folder is everything before the last slash, not just the first part of the path.
        QCOMPARE(Ordina::cartella("a/b/c.md"), u"a/b"_s);

        const QList<Concetto> concetti{
            {"1", "t", 2, 2}, {"2", "s", 4, 1}, {"3", "t", 2, 1}, {"4", "s", 4, 2}};
        QStringList deboli;
        for (const Concetto &c : Ordina::perQuota(concetti))
            deboli << c.concetto;
        // Weakest first. The shares are 1.0, 0.25, 0.5 and 0.5 for concepts 1 to 4, so 2 leads, 3
        // and 4 tie and keep their input order, and 1 comes last.
        QCOMPARE(deboli, (QStringList{"2", "3", "4", "1"}));
        const auto argomenti = Ordina::perArgomento(concetti);
        QCOMPARE(argomenti.size(), 2);
        // The first concept in the input belongs to "t", so finding "s" here shows that the groups
        // are sorted by argomento and not by first appearance.
        QCOMPARE(argomenti[0].argomento, u"s"_s);
        QCOMPARE(argomenti[0].concetti.first().concetto, u"2"_s);
        // Code point order, not UTF-16 unit order: U+1F600 sorts after U+FF01.
        const QList<FileQ> astrali{{u"😀/a"_s, "", 0}, {u"！/b"_s, "", 0}};
        // In UTF-16 the emoji starts with the surrogate D83D, which is below FF01, so a plain
        // QString comparison would put it first. By code point, 1F600 is above FF01 and it goes
        // last.
        QCOMPARE(Ordina::perCartella(astrali).first().chiave, u"！"_s);
    }

    // A failed or undecodable list keeps the old one; an equal list notifies nobody; the review lists
    // notify every time; the second request is made whatever the first gave.
    void aggiorna() {
        FakeServer server;
        Quaderno q(server.base());
        // The spies are attached before the first refresh so that their counts include its
        // signals. The counts are never reset and add up over the four rounds below.
        QSignalSpy file(&q, &Quaderno::fileChanged), oggi(&q, &Quaderno::oggiChanged),
            tutti(&q, &Quaderno::tuttiChanged);
        // Each round queues one reply for each of the two requests that a refresh makes.
        server.queue("GET", "/api/quaderno", reply(200, dueFile));
        server.queue("GET", "/api/ripasso", reply(200, ripasso));
        QCoro::waitFor(q.aggiorna());
        QCOMPARE(q.file().size(), 2);
        QCOMPARE(q.oggi().first().concetto, u"Napoleone"_s);
        QCOMPARE(q.tutti().size(), 1);
        QCOMPARE(file.count(), 1);

        server.queue("GET", "/api/quaderno", reply(200, dueFile));
        server.queue("GET", "/api/ripasso", reply(200, ripasso));
        QCoro::waitFor(q.aggiorna());
        QCOMPARE(file.count(), 1);
        QCOMPARE(oggi.count(), 2);
        QCOMPARE(tutti.count(), 2);

        // The entry has no "byte", so the file list cannot be decoded and the two old files stay.
        // The review reply is valid, and its missing "tutti" empties that list instead of keeping
        // the old one.
        server.queue("GET", "/api/quaderno", reply(200, "[{'nome':'a.md','modificato':'x'}]"));
        server.queue("GET", "/api/ripasso", reply(200, "{'oggi':[]}"));
        QCoro::waitFor(q.aggiorna());
        QCOMPARE(q.file().size(), 2);
        QCOMPARE(q.oggi().size(), 0);
        QCOMPARE(q.tutti().size(), 0);

        server.queue("GET", "/api/quaderno", reply(500, "{}"));
        // Without "oggi" this reply cannot be decoded. Both review lists are already empty by now,
        // so their sizes could not show whether it was ignored. The signal count does: it stays at
        // 3, from the first three rounds.
        server.queue("GET", "/api/ripasso", reply(200, "{'tutti':[]}"));
        QCoro::waitFor(q.aggiorna());
        QCOMPARE(q.file().size(), 2);
        QCOMPARE(oggi.count(), 3);
        // One request for each of the four rounds, including those where the file list was
        // undecodable or failed.
        QCOMPARE(server.count("/api/ripasso"), 4);
    }

    // The steps build on one another: the same Quaderno carries its source, view and text forward,
    // so moving or removing a step changes what the later ones check.
    void fonteId() {
        FakeServer server;
        Quaderno q(server.base());
        QCOMPARE(QCoro::waitFor(q.fonteId()), std::nullopt);

        // Attached: the stored id, nothing sent.
        q.setFonte(Quaderno::Fonte{"storia/r.md", "id1"});
        q.setVista("lezione");
        QCOMPARE(QCoro::waitFor(q.fonteId()), u"id1"_s);

        // The base file is registered again with its text as edited.
        server.queue("POST", "/api/fonte", reply(200, "{'id':'id2'}"));
        q.setVista("base");
        q.setAperto(u"storia/r.md"_s);
        q.scritto(u"  appunti \n"_s);
        QCOMPARE(QCoro::waitFor(q.fonteId()), u"id2"_s);
        // The name sent is only the last part of the path, and the text goes out exactly as
        // written, with its outer spaces and line break. Trimming serves only to decide whether
        // there is anything to send.
        QCOMPARE(QJsonDocument::fromJson(server.requests("/api/fonte").last().body).object(),
                 (QJsonObject{{"nome", "r.md"}, {"testo", "  appunti \n"}}));
        // A reply without a text id, or a failure, keeps the earlier one.
        server.queue("POST", "/api/fonte", reply(200, "{'id':3}"));
        QCOMPARE(QCoro::waitFor(q.fonteId()), u"id2"_s);
        server.queue("POST", "/api/fonte", reply(500, "{}"));
        QCOMPARE(QCoro::waitFor(q.fonteId()), u"id2"_s);
        // Only white space: nothing sent.
        q.scritto(u" \n\t"_s);
        QCOMPARE(QCoro::waitFor(q.fonteId()), u"id2"_s);
        // Three posts so far: the one that gave id2, the one with a numeric id and the one that
        // failed. The attached lesson and the blank text added none.
        QCOMPARE(server.count("/api/fonte"), 3);
        // Never registered: nothing.
        server.queue("POST", "/api/fonte", reply(500, "{}"));
        q.setFonte(Quaderno::Fonte{"storia/r.md", ""});
        q.scritto(u"testo"_s);
        // The registration fails as it did above, but this time there is no earlier id to fall
        // back on.
        QCOMPARE(QCoro::waitFor(q.fonteId()), std::nullopt);
    }

    // In the lesson view the title is the open file's short name, then the question, then
    // "Lezione", whichever is found first. The notes view shows the full path, and the welcome
    // view has no title even when a question is set.
    void titolo_data() {
        QTest::addColumn<QString>("vista");
        QTest::addColumn<QString>("aperto"); // empty: none
        QTest::addColumn<QString>("domanda");
        QTest::addColumn<QString>("titolo");
        QTest::newRow("lesson file") << "lezione"
                                     << "lezioni/cuore.lezione.json"
                                     << ""
                                     << "cuore";
        QTest::newRow("lesson, no file, no question") << "lezione"
                                                      << ""
                                                      << ""
                                                      << "Lezione";
        QTest::newRow("lesson, no file, a question") << "lezione"
                                                     << ""
                                                     << "Perché?"
                                                     << "Perché?";
        QTest::newRow("notes: the whole path") << "appunti"
                                               << "storia/rivoluzione.md"
                                               << ""
                                               << "storia/rivoluzione.md";
        QTest::newRow("welcome") << "benvenuto"
                                 << ""
                                 << "x"
                                 << "";
    }
    void titolo() {
        QFETCH(QString, vista);
        QFETCH(QString, aperto);
        QFETCH(QString, domanda);
        QFETCH(QString, titolo);
        // No request is made here, so no address is needed. The braces matter: with round
        // brackets, this line would declare a function that returns a Quaderno.
        Quaderno q{QString()};
        q.setVista(vista);
        // The column holds a plain QString, so an empty cell stands for "no file open" and is
        // turned into nullopt here.
        q.setAperto(aperto.isEmpty() ? std::nullopt : std::optional(aperto));
        q.setDomandaLezione(domanda);
        QCOMPARE(q.titolo(), titolo);
    }

    // The lesson suffix is checked as a whole, since a plain .json file counts as notes. Otherwise
    // the text after the last dot of the file name decides, with case respected, so x.PY is notes.
    // A dot in a folder name does not count, nor does one that starts the name, as in ".py".
    void tipoFile_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("lesson") << "lezioni/cuore.lezione.json"
                                << "lezione";
        QTest::newRow("lesson, upper case") << "x.LEZIONE.JSON"
                                            << "appunti";
        QTest::newRow("json") << "x.json"
                              << "appunti";
        QTest::newRow("py") << "x.py"
                            << "codice";
        QTest::newRow("sql") << "x.sql"
                             << "codice";
        QTest::newRow("sh in a folder") << "folder/x.sh"
                                        << "codice";
        QTest::newRow("PY") << "x.PY"
                            << "appunti";
        QTest::newRow("tar.sql") << "x.tar.sql"
                                 << "codice";
        QTest::newRow("no dot") << "Makefile"
                                << "appunti";
        QTest::newRow("md") << "x.md"
                            << "appunti";
        QTest::newRow("txt") << "x.txt"
                             << "appunti";
        QTest::newRow("h, hpp, jsx") << "x.jsx"
                                     << "appunti";
        QTest::newRow("dot in a folder only") << "v1.py/notes"
                                              << "appunti";
        QTest::newRow("hidden file") << "cartella/.py"
                                     << "appunti";
    }
    void tipoFile() {
        QFETCH(QString, nome);
        QFETCH(QString, tipo);
        // The leading :: is required: inside the class, the plain name finds this test slot and
        // hides the free function.
        QCOMPARE(::tipoFile(nome), tipo);
    }

    // The title is the last non-empty part of the path, so "a/b/" gives "b". The lesson suffix is
    // removed wherever it stands in the name, not just at the end, which is why x.lezione.json.bak
    // becomes x.bak. Other extensions stay.
    void titoloFile_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("titolo");
        QTest::newRow("lesson") << "lezioni/cuore.lezione.json"
                                << "cuore";
        QTest::newRow("notes") << "storia/rivoluzione.md"
                               << "rivoluzione.md";
        QTest::newRow("trailing slash") << "a/b/"
                                        << "b";
        QTest::newRow("slash") << "/"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("inside the name") << "x.lezione.json.bak"
                                         << "x.bak";
        QTest::newRow("only the suffix") << "lezioni/.lezione.json"
                                         << "";
    }
    void titoloFile() {
        QFETCH(QString, nome);
        QFETCH(QString, titolo);
        QCOMPARE(::titoloFile(nome), titolo);
    }

    void lingue() {
        // The exact size fixes the table: adding or removing a language means changing this number
        // too.
        QCOMPARE(LINGUE().size(), 11);
        QCOMPARE(LINGUE().value("sh"), u"bash"_s);
        QVERIFY(!LINGUE().contains("h") && !LINGUE().contains("tsx") && !LINGUE().contains("PY"));
    }

    void badge_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("primo");
        QTest::addColumn<QColor>("colore");
        QTest::addColumn<QString>("simbolo");
        // Must be the same grey that badge() passes in, because the "library" and "unknown" rows
        // expect the caller's colour back unchanged.
        const QColor altro(Qt::gray);
        QTest::newRow("lesson") << "lezione" << false << QColor(0x4A3FB5) << "book";
        QTest::newRow("code") << "codice" << false << QColor(0x1F6FE0)
                              << "chevron.left.forwardslash.chevron.right";
        QTest::newRow("notes") << "appunti" << false << QColor(0xC9580C) << "doc.text";
        QTest::newRow("review") << "ripasso" << false << QColor(0xB4580A) << "arrow.counterclockwise";
        QTest::newRow("library") << "libreria" << false << altro << "folder";
        QTest::newRow("unknown") << "xyz" << false << altro << "doc.text";
        // For the first row the colour is white whatever the kind, while the symbol still follows
        // the kind.
        QTest::newRow("first row") << "codice" << true << QColor(Qt::white)
                                   << "chevron.left.forwardslash.chevron.right";
    }
    void badge() {
        QFETCH(QString, tipo);
        QFETCH(bool, primo);
        QFETCH(QColor, colore);
        QFETCH(QString, simbolo);
        QCOMPARE(Verde::coloreBadge(tipo, primo, QColor(Qt::gray)), colore);
        QCOMPARE(Verde::simboloBadge(tipo), simbolo);
        // The background is the badge colour made faint, a little stronger on the first row. Alpha
        // is stored as an integer, so it cannot be compared exactly: in 8 bits, 0.12 becomes
        // 31/255, about 0.1216. The tolerance covers that and still keeps 0.12 and 0.18 apart.
        QVERIFY(qAbs(Verde::fondoBadge(tipo, primo, QColor(Qt::gray)).alphaF() - (primo ? 0.18 : 0.12)) <
                0.005);
        QCOMPARE(Verde::verde(), QColor(0x4A3FB5));
        QCOMPARE(Verde::arancio(), QColor(0xD9620F));
    }
};

// Creates a QCoreApplication, which gives the network code its event loop without needing a
// display; QColor works without a GUI application. The moc include below is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstQuadernoRete)
#include "tst_quaderno_rete.moc"
