// Layout of element lists into panels: panels and pieces, merged and based sketches, one random stream
// across panels, finished sheets (labels apart, boxes), keys for views, and the layout that continues
// from its last list giving exactly what a full layout gives.
#include "Schizzo/Dump.h"
#include "board/Impagina.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// The text must be a JSON object: anything else, or a typo, gives an empty object without a
// failure here and shows up only as a wrong layout.
El el(const char *json) { return {QJsonDocument::fromJson(json).object()}; }

std::vector<El> els(std::initializer_list<const char *> list) {
    std::vector<El> out;
    for (const char *json : list)
        out.push_back(el(json));
    return out;
}

// The markup is pasted into a JSON string unescaped, so it must hold no double quotes or
// backslashes; the sketches below quote their attributes with single quotes for this. `extra`
// lands after the last field and so has to start with a comma. The three-argument arg() fills all
// places in one pass, so a percent sign in the markup is left alone.
El schizzo(const QString &id, const QString &svg, const QString &extra = {}) {
    return {QJsonDocument::fromJson(
                QStringLiteral(R"({"tipo":"schizzo","id":"%1","svg":"%2"%3})").arg(id, svg, extra).toUtf8())
                .object()};
}

El testo(const QString &id) { return {QJsonObject{{"tipo", "testo"}, {"id", id}, {"text", "t " + id}}}; }

El vignetta(const QString &id) { return {QJsonObject{{"tipo", "vignetta"}, {"id", id}, {"titolo", id}}}; }

const QString forma = QStringLiteral("<svg viewBox='0 0 200 100'><rect x='10' y='10' width='80' height='40'/>"
                                     "<text x='20' y='80'>uno</text></svg>");
const QString altra = QStringLiteral("<svg viewBox='0 0 200 100'><circle cx='150' cy='50' r='30'/>"
                                     "<text x='20' y='80'>due</text></svg>");

// Everything a layout gives, sheets as stroke dumps.
QByteArray tutto(const std::vector<Vignetta> &vignette) {
    QByteArray out;
    for (const Vignetta &v : vignette) {
        out += "vignetta " + v.id.toUtf8() + ' ' + v.chiave.toUtf8() + ' ' + QByteArray::number(v.numero) +
               ' ' + v.titolo.value_or("-").toUtf8() + ' ' + QByteArray::number(v.primo) + '\n';
        for (const Pezzo &p : v.pezzi) {
            out += "pezzo " + QByteArray::number(int(p.tipo)) + ' ' + p.id.toUtf8() + ' ' +
                   p.chiave.toUtf8() + ' ' + p.testo.toUtf8() + ' ' + p.didascalia.value_or("-").toUtf8() +
                   '\n';
            // Only a sketch has strokes to dump; without them two layouts that differ just in the
            // random stream would give the same bytes.
            if (p.tipo == Pezzo::Tipo::Schizzo) out += dump(p.foglio);
        }
    }
    return out;
}

// A stroke that is nothing but a label. With the default text all labels have the same size, so
// whether two collide depends on their points alone.
Tratto etichetta(QPointF at, const QString &text = QStringLiteral("parola")) {
    Tratto t;
    t.testo = Etichetta{text, at};
    return t;
}

} // namespace

// Lets the rows of prefix_data() carry element lists. The macro specialises a Qt template, so it
// has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(std::vector<El>)

class TstImpagina : public QObject {
    Q_OBJECT

private slots:
    void panels() {
        // No elements give no panels, not one blank panel.
        QVERIFY(impagina({}).empty());

        // The text before the first heading gets an untitled panel of its own, "v0". `primo` is an
        // index into the element list and points at the heading itself: panel A has 1, though its
        // first piece is element 2.
        const std::vector<Vignetta> a =
            impagina(els({R"({"tipo":"testo","text":"x"})", R"({"tipo":"vignetta","id":"A","titolo":"T"})",
                          R"({"tipo":"testo","id":"t","text":"y"})"}));
        QCOMPARE(a.size(), std::size_t(2));
        QCOMPARE(a[0].id, "v0");
        QCOMPARE(a[0].numero, 1);
        QCOMPARE(a[0].primo, 0);
        QVERIFY(!a[0].titolo);
        QCOMPARE(a[0].pezzi.size(), std::size_t(1));
        QCOMPARE(a[1].id, "A");
        QCOMPARE(a[1].numero, 2);
        QCOMPARE(a[1].primo, 1);
        QCOMPARE(a[1].titolo.value(), "T");
        QCOMPARE(a[1].pezzi[0].testo, "y");
        QVERIFY(!a[1].foglioBianco);

        // Two other types open a panel too. Headings in a row each keep their empty panel, and no
        // implicit panel comes before the first.
        const std::vector<Vignetta> b = impagina(els({R"({"tipo":"slide"})", R"({"tipo":"diapositiva"})"}));
        QCOMPARE(b.size(), std::size_t(2));
        QCOMPARE(b[1].numero, 2);
        QVERIFY(b[0].pezzi.empty() && b[1].pezzi.empty());
    }

    void pieces() {
        // With no heading among them, the eight elements share one implicit panel and give one
        // piece each, in order, so p[i] below is the i-th element.
        const std::vector<Vignetta> v = impagina(els({
            R"({"tipo":"punti","id":"p","voci":["a",3,"b"]})",
            R"({"tipo":"tabella","id":"t","righe":[["h",1,1.5,true,null,[1,2],{"a":1}],"x"],
                "evidenzia":[[1,2],"x",[0],[1.0,1.5]]})",
            R"({"tipo":"immagine","id":"i","url":"https://example.org/a.png","cerca":"gatto","didascalia":"c"})",
            R"({"tipo":"ricalco","id":"r","url":"http://exa mple.org/%zz"})",
            R"({"tipo":"formula","id":"f","latex":"x^2"})",
            R"({"tipo":"video","id":"w"})",
            R"({"id":"n"})",
            R"({"tipo":"paragrafo","id":"q","text":"abc"})",
        }));
        QCOMPARE(v.size(), std::size_t(1));
        const std::vector<Pezzo> &p = v[0].pezzi;
        QCOMPARE(p.size(), std::size_t(8));
        // The 3 is dropped, not turned into text: only strings count as items here, unlike in
        // table cells.
        QCOMPARE(p[0].voci, QStringList({"a", "b"}));
        QCOMPARE(p[1].tipo, Pezzo::Tipo::Tabella);
        QCOMPARE(p[1].righe.size(), 2);
        QCOMPARE(p[1].righe[0], QStringList({"h", "1", "1.5", "true", "", "[1,2]", "{\"a\":1}"}));
        // The row "x" is no array, yet it stays as an empty row, so any rows after it would keep
        // their index.
        QVERIFY(p[1].righe[1].isEmpty());
        // The entry "x" is skipped whole, while a bad number inside an entry is dropped alone:
        // [1.0,1.5] becomes {1}, since 1.0 is a whole number and 1.5 is not.
        QCOMPARE(p[1].accese, (std::set<std::vector<int>>{{1, 2}, {0}, {1}}));
        QCOMPARE(p[2].url.value(), QUrl("https://example.org/a.png"));
        QCOMPARE(p[2].cerca, "gatto");
        QCOMPARE(p[2].didascalia.value(), "c");
        QCOMPARE(p[3].tipo, Pezzo::Tipo::Immagine);
        // An address that does not parse (a space in the host, a broken percent escape) leaves the
        // piece without a url instead of dropping the piece.
        QVERIFY(!p[3].url);
        QVERIFY(!p[3].didascalia);
        QCOMPARE(p[4].testo, "x^2");
        // An unknown type still gives a piece, with the type's name as its text; an element with
        // no type at all gives an empty text.
        QCOMPARE(p[5].tipo, Pezzo::Tipo::Altro);
        QCOMPARE(p[5].testo, "video");
        QCOMPARE(p[6].tipo, Pezzo::Tipo::Altro);
        QCOMPARE(p[6].testo, "");
        // The piece carries its source element, so fields can still be read from it.
        QCOMPARE(p[7].elemento.s("text").value(), "abc");
    }

    void cells_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << "[3]"
                                 << "3";
        QTest::newRow("whole double") << "[3.0]"
                                      << "3";
        QTest::newRow("negative") << "[-12]"
                                  << "-12";
        QTest::newRow("fraction") << "[0.1]"
                                  << "0.1";
        // Whole, but far beyond any integer type: it must be printed as a double, not cast to an
        // integer first.
        QTest::newRow("huge") << "[1e300]"
                              << "1e+300";
        QTest::newRow("true") << "[true]"
                              << "true";
        QTest::newRow("false") << "[false]"
                               << "false";
        QTest::newRow("null") << "[null]"
                              << "";
        // A null inside a nested array is written out as JSON, while a cell that is itself null is
        // empty.
        QTest::newRow("nested") << R"([[1,"a",null]])"
                                << R"([1,"a",null])";
    }
    // Each value sits in a one-element array because fromJson() takes only an array or an object
    // at the top level; at(0) unwraps it.
    void cells() {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(Pezzo::cella(QJsonDocument::fromJson(json.toUtf8()).array().at(0)), text);
    }

    void mergedSketches() {
        const std::vector<Vignetta> uno = impagina({schizzo("a", forma)});
        // Sketches next to each other become one piece, which keeps the first one's id, by which
        // later elements know it, and takes the caption that the second brings.
        const std::vector<Vignetta> due =
            impagina({schizzo("a", forma), schizzo("b", altra, R"(,"didascalia":"B")")});
        QCOMPARE(due[0].pezzi.size(), std::size_t(1));
        const Pezzo &unito = due[0].pezzi[0];
        QCOMPARE(unito.id, "a");
        QCOMPARE(unito.didascalia.value(), "B");
        QVERIFY(unito.foglio.tratti.size() > uno[0].pezzi[0].foglio.tratti.size());

        // Any piece in between ends the merging: the text leaves three pieces, and "b" keeps its
        // own id.
        const std::vector<Vignetta> separati =
            impagina({schizzo("a", forma), testo("t"), schizzo("b", altra)});
        QCOMPARE(separati[0].pezzi.size(), std::size_t(3));
        QCOMPARE(separati[0].pezzi[2].id, "b");
        // A sketch that opens the next panel starts a new sheet.
        const std::vector<Vignetta> nuova =
            impagina({schizzo("a", forma), vignetta("V"), schizzo("b", altra)});
        QCOMPARE(nuova[1].pezzi.size(), std::size_t(1));
        QCOMPARE(nuova[1].pezzi[0].id, "b");
    }

    void baseCopies() {
        // The texts keep the sketches from merging, so whatever "b" has beyond its own strokes
        // comes from its base.
        const std::vector<Vignetta> v =
            impagina({schizzo("a", forma), testo("t"), schizzo("b", altra, R"(,"base":"a")"), testo("u"),
                      schizzo("c", altra, R"(,"base":"nessuno")")});
        const Foglio &a = v[0].pezzi[0].foglio, &b = v[0].pezzi[2].foglio, &c = v[0].pezzi[4].foglio;
        QVERIFY(b.tratti.size() > a.tratti.size());
        // The copied strokes come first and are the only ones marked as base: if "a" has n
        // strokes, 0 to n - 1 of "b" are marked and the rest are its own.
        for (std::size_t i = 0; i < b.tratti.size(); ++i)
            QCOMPARE(b.tratti[i].base, i < a.tratti.size());
        // A base that names no sketch copies nothing, and the sketch is drawn as if it had none.
        QVERIFY(std::none_of(c.tratti.begin(), c.tratti.end(), [](const Tratto &t) { return t.base; }));
    }

    void unreadableMarkup() {
        // The bare < inside the text breaks the XML. The piece stays, with no strokes and a 400 by
        // 300 box, so the pieces after it keep their places.
        const std::vector<Vignetta> v = impagina({schizzo("a", "<svg><text>a < b</text></svg>")});
        QCOMPARE(v[0].pezzi.size(), std::size_t(1));
        QVERIFY(v[0].pezzi[0].foglio.tratti.empty());
        QCOMPARE(v[0].pezzi[0].foglio.box, QRectF(0, 0, 400, 300));
    }

    // One random stream across panels: a sketch's strokes depend on every sketch before it.
    void oneStream() {
        // The same panel V with the same sketch "b" in both; the only difference is that "a" is
        // drawn before it in the first.
        const auto con = impagina({schizzo("a", forma), vignetta("V"), schizzo("b", altra)});
        const auto senza = impagina({vignetta("V"), schizzo("b", altra)});
        // Equal input gives equal bytes, so each call of the free function starts the stream from
        // the same point.
        QCOMPARE(tutto(con), tutto(impagina({schizzo("a", forma), vignetta("V"), schizzo("b", altra)})));
        QVERIFY(dump(con[1].pezzi[0].foglio) != dump(senza[0].pezzi[0].foglio));
    }

    void labelsApart() {
        Foglio foglio;
        // Three labels of one size on one point, the last of them a base label, which must neither
        // move nor push the others.
        foglio.tratti = {etichetta({10, 50}), etichetta({10, 50}), etichetta({10, 50})};
        foglio.tratti[2].base = true;
        sciogliTesti(foglio);
        const QRectF a = *riquadro(foglio.tratti[0]), b = *riquadro(foglio.tratti[1]);
        // Exactly 3 between the boxes. With a label height of 17, say, the two move 10 each way,
        // from 50 to 40 and 60, which keeps their middle at 50 as checked below.
        QCOMPARE(b.top() - a.bottom(), 3.0);
        // Symmetric about where they were; the base label never moves.
        QCOMPARE(foglio.tratti[2].testo->punto, QPointF(10, 50));
        QCOMPARE((foglio.tratti[0].testo->punto.y() + foglio.tratti[1].testo->punto.y()) / 2, 50.0);

        // Labels side by side that overlap by 1 pt or less are left alone.
        Foglio accanto;
        accanto.tratti = {etichetta({0, 50}, "a")};
        // Measured, not written as a number, because the width depends on the font at hand.
        const double w = riquadro(accanto.tratti[0])->width();
        accanto.tratti.push_back(etichetta({w - 1, 50}, "b"));
        sciogliTesti(accanto);
        QCOMPARE(accanto.tratti[1].testo->punto, QPointF(w - 1, 50));
        // Now the overlap is 1.5, over the limit. Labels part up and down, so a changed y is what
        // shows the move.
        accanto.tratti[1].testo->punto.rx() = w - 1.5;
        sciogliTesti(accanto);
        QVERIFY(accanto.tratti[1].testo->punto.y() != 50);
    }

    // Every pass compares every pair of labels: past the cap, labels stay where they were traced.
    void labelsOverTheCap() {
        Foglio foglio;
        // All on one point, so each label within the cap has a reason to move, and the two beyond
        // it stay only because of the cap. The checks take the first and last label inside it and
        // both outside.
        for (std::size_t i = 0; i < maxEtichetteSciolte + 2; ++i)
            foglio.tratti.push_back(etichetta({10, 50}));
        sciogliTesti(foglio);
        QVERIFY(foglio.tratti[0].testo->punto != QPointF(10, 50));
        QVERIFY(foglio.tratti[maxEtichetteSciolte - 1].testo->punto != QPointF(10, 50));
        QCOMPARE(foglio.tratti[maxEtichetteSciolte].testo->punto, QPointF(10, 50));
        QCOMPARE(foglio.tratti.back().testo->punto, QPointF(10, 50));
    }

    void keys() {
        // The four texts fall into the implicit panel, so v[0] is that one, v[1] and v[2] have
        // empty ids, v[3] is "v0", and v[4] and v[5] are both "A".
        const std::vector<Vignetta> v =
            impagina({testo(""), testo(""), testo("x"), testo("x"), vignetta(""), vignetta(""),
                      vignetta("v0"), vignetta("A"), vignetta("A")});
        QSet<QString> panels;
        for (const Vignetta &p : v)
            panels.insert(p.chiave);
        // The set drops duplicates, so equal sizes mean that no two panels share a key.
        QCOMPARE(panels.size(), qsizetype(v.size()));
        QCOMPARE(v[0].chiave, "v0");
        QCOMPARE(v[3].id, "v0");
        // The implicit panel already holds the key "v0", so the later panel gets another one; its
        // id stays as written, since only the key has to be unique.
        QVERIFY(v[3].chiave != "v0");
        QCOMPARE(v[4].chiave, "A");
        QCOMPARE(v[5].id, "A");
        QSet<QString> pieces;
        for (const Pezzo &p : v[0].pezzi)
            pieces.insert(p.chiave);
        QCOMPARE(pieces.size(), qsizetype(4));
        // As with panels, the first piece with an id has it as its key; the second keeps the id
        // and gets another key.
        QCOMPARE(v[0].pezzi[2].chiave, "x");
        QCOMPARE(v[0].pezzi[3].id, "x");
    }

    // Appending elements leaves every earlier sheet as it was, except the sheet that a first appended
    // sketch merges into; the layout that continues from its last list gives exactly the full layout.
    void prefix_data() {
        QTest::addColumn<std::vector<El>>("prima");
        QTest::addColumn<std::vector<El>>("dopo");
        QTest::addColumn<int>("cambiati"); // earlier sketch pieces that may change
        // Ends with a text, so the sketch "c" appended after it opens a sheet of its own and no
        // earlier one changes.
        const std::vector<El> base{schizzo("a", forma), vignetta("V"), schizzo("b", altra), testo("t")};
        const std::vector<El> piu{schizzo("c", forma, R"(,"base":"b")"), vignetta("W"), schizzo("d", altra)};
        std::vector<El> l1 = base, l1piu = base;
        l1piu.insert(l1piu.end(), piu.begin(), piu.end());
        QTest::newRow("ends with a text") << l1 << l1piu << 0;
        // Without the closing text the list ends with sketch "b", so the appended "c" merges into
        // that sheet: one changed.
        std::vector<El> l2(base.begin(), base.end() - 1), l2piu = l2;
        l2piu.insert(l2piu.end(), piu.begin(), piu.end());
        QTest::newRow("ends with a sketch") << l2 << l2piu << 1;
        // The same start, but the heading comes first and closes the panel, so the sheet of "b"
        // stays as it was.
        std::vector<El> l3 = l2, l3piu = l2;
        l3piu.push_back(vignetta("X"));
        l3piu.push_back(schizzo("e", forma));
        QTest::newRow("sketch then a panel") << l3 << l3piu << 0;
    }
    void prefix() {
        QFETCH(std::vector<El>, prima);
        QFETCH(std::vector<El>, dopo);
        QFETCH(int, cambiati);
        const std::vector<Vignetta> corta = impagina(prima), lunga = impagina(dopo);
        const auto fc = fogliDi(corta), fl = fogliDi(lunga);
        QVERIFY(fl.size() >= fc.size());
        // The sum stands on the left so that the unsigned size cannot wrap. For the list ending
        // with a sketch, 2 sheets and 1 changed, only i = 0 is compared, and the next check wants
        // the last sheet to differ.
        for (std::size_t i = 0; i + std::size_t(cambiati) < fc.size(); ++i)
            QCOMPARE(dump(*fl[i].second), dump(*fc[i].second));
        if (cambiati) QVERIFY(dump(*fl[fc.size() - 1].second) != dump(*fc.back().second));

        Impaginatore impaginatore;
        // One object lays out the short list and then the long one, so the second call is the one
        // that continues from the first.
        QCOMPARE(tutto(impaginatore.impagina(prima)), tutto(corta));
        QCOMPARE(tutto(impaginatore.impagina(dopo)), tutto(lunga));
        Impaginatore intero;
        intero.impagina(dopo);
        // The stream has to end in the same state too, or the next sketch appended would come out
        // different from a full layout.
        QCOMPARE(impaginatore.seme(), intero.seme());
        // A list that is not a continuation is laid out again from the start.
        QCOMPARE(tutto(impaginatore.impagina(prima)), tutto(corta));
        // Without its first sketch the list no longer starts like the last one laid out, and the
        // stream reaches every later sketch in another state, so nothing may be reused.
        std::vector<El> senzaPrimo(dopo.begin() + 1, dopo.end());
        QCOMPARE(tutto(impaginatore.impagina(senzaPrimo)), tutto(impagina(senzaPrimo)));
    }
};

QTEST_MAIN(TstImpagina)
#include "tst_impagina.moc"
