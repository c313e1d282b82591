// The notes editor under a real X server: typing hands the whole text to the notebook once per key and
// keeps the caret; another file's text replaces the editor's without an edit; the margin notes' chips
// select their phrase (in UTF-16 units); misspelt words are underlined and a word with exactly one
// suggestion is corrected when it is closed, which one undo takes back; the proposals apply. With
// LUMETTO_SHOTS set to a folder, the editor is saved there as PNG in light and dark appearance. A file
// whose line breaks or spaces the area shows in its own form (CR LF, U+2028, no-break spaces) is never
// written back for being shown, shown again or underlined, and an edit keeps its line endings.
#include "Aulario/Quaderno.h"
#include "Aulario/TestoMostrato.h"
#include "Core/Defaults.h"
#include "Core/QmlModule.h"
#include "FakeServer.h"
#include "Kit/Ink.h"
#include "ViewTest.h"

#include <QDir>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

using namespace Qt::StringLiterals;

class TstAppunti : public QObject {
    Q_OBJECT

    FakeServer server;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> view;
    Quaderno &q = Quaderno::shared();

    QQuickItem *area() const { return ViewTest::item(view.get(), "area"); }
    QString areaText() const { return area()->property("text").toString(); }
    void apri(const QString &nome, const QByteArray &body) {
        server.queue("GET", "/api/quaderno", {200, body, "text/plain; charset=utf-8"});
        QCoro::waitFor(q.apri(nome));
        QTRY_COMPARE(areaText(), TestoMostrato::mostrato(QString::fromUtf8(body)));
    }
    // The editor made afresh, as when the study tab or the notes screen comes back.
    void make() {
        view.reset();
        QQmlComponent component(&engine, qmlFile("Aulario/Appunti.qml"));
        view.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(view, qPrintable(component.errorString()));
        view->setParentItem(window->contentItem());
        view->setSize(window->size());
    }
    bool underlined() const {
        QTextDocument *doc = area()->property("textDocument").value<QQuickTextDocument *>()->textDocument();
        for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
            for (const QTextLayout::FormatRange &r : b.layout()->formats())
                if (r.format.fontUnderline()) return true;
        return false;
    }
    qsizetype writes() const {
        qsizetype n = 0;
        for (const FakeServer::Request &r : server.requests("/api/quaderno"))
            n += r.method == "PUT";
        return n;
    }
    void focus() {
        window->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 15000);
        area()->forceActiveFocus();
        QTRY_VERIFY(area()->hasActiveFocus());
    }
    void type(const QString &text) {
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(window.get(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void shot(const QString &name) {
        const QString folder = qEnvironmentVariable("LUMETTO_SHOTS");
        if (folder.isEmpty()) return;
        QTest::qWait(200);
        window->grabWindow().save(QDir(folder).filePath(name + ".png"));
    }

private slots:
    void initTestCase() {
        Defaults::shared().set("lingua", "en");
        q.setLab(server.base());
        server.setDefault("PUT", "/api/quaderno", {200, "{}"});
        window = std::make_unique<QQuickWindow>();
        window->resize(900, 620);
        window->setColor(Ink::shared().backdrop());
        make();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // One key, one edit carrying the whole text; the caret stays where the key left it.
    void typing() {
        apri(u"storia/a.md"_s, "uno tre");
        focus();
        area()->setProperty("cursorPosition", 4);
        QSignalSpy edits(&q, &Quaderno::testoChanged);
        QTest::keyClick(window.get(), 'd');
        QCOMPARE(edits.count(), 1);
        QCOMPARE(q.testo(), u"uno dtre"_s);
        QCOMPARE(q.stato(), u"…"_s);
        QTest::keyClick(window.get(), 'u');
        QTest::keyClick(window.get(), 'e');
        QTest::keyClick(window.get(), ' ');
        QCOMPARE(edits.count(), 4);
        QCOMPARE(q.testo(), u"uno due tre"_s);
        QCOMPARE(area()->property("cursorPosition").toInt(), 8);
        QTRY_COMPARE_WITH_TIMEOUT(q.stato(), u"salvato"_s, 10000);
        QCOMPARE(
            QJsonDocument::fromJson(server.requests("/api/quaderno").last().body)["contenuto"].toString(),
            u"uno due tre"_s);
        // Undo takes back the typing in the editor, and that too is an edit.
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(q.testo() != u"uno due tre"_s);
        QCOMPARE(q.testo(), areaText());
    }

    // Opening another file replaces the text and is not an edit.
    void openingReplaces() {
        apri(u"storia/a.md"_s, "primo");
        apri(u"storia/b.md"_s, "secondo file");
        QCOMPARE(areaText(), u"secondo file"_s);
        QCOMPARE(q.stato(), QString());
        QTest::qWait(800); // past the autosave's pause: nothing was written
        for (const FakeServer::Request &r : server.requests("/api/quaderno"))
            QVERIFY(!r.body.contains("secondo file"));
    }

    // Opened, made again and underlined: no edit, no write, the session's text byte for byte the file's.
    void shownFilesAreNotRewritten_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("crlf") << QByteArray("La goverment:\r\n14 luglio 1789\r\n\r\nfine\r\n");
        QTest::newRow("line separator") << QByteArray("uno goverment\xE2\x80\xA8"
                                                      "due");
        QTest::newRow("no-break spaces") << QByteArray("14\xC2\xA0luglio\xC2\xA0"
                                                       "goverment");
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\xE2\x80\xA8"
                                             "e\xC2\xA0"
                                             "goverment\r\n");
    }
    void shownFilesAreNotRewritten() {
        QFETCH(QByteArray, body);
        const QString file = QString::fromUtf8(body);
        const qsizetype before = writes();
        QSignalSpy edits(&q, &Quaderno::statoChanged);
        apri(u"a.md"_s, body);
        QTRY_VERIFY(underlined());
        make();
        QTRY_COMPARE(areaText(), TestoMostrato::mostrato(file));
        QTRY_VERIFY(underlined());
        QCOMPARE(edits.count(), 0); // an edit says "…" at once
        QCOMPARE(q.testo(), file);
        QCOMPARE(writes(), before);
    }

    // Return and a key typed in a CR LF file: the file keeps CR LF, and only the typed stretch changes.
    void anEditKeepsTheLineEndings() {
        apri(u"a.md"_s, "uno\xC2\xA0"
                        "due\r\ntre\r\n");
        focus();
        area()->setProperty("cursorPosition", 7);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTest::keyClick(window.get(), 'x');
        const QString expected = u"uno\u00A0due\r\nx\r\ntre\r\n"_s;
        QCOMPARE(q.testo(), expected);
        QTRY_COMPARE_WITH_TIMEOUT(q.stato(), u"salvato"_s, 10000);
        QCOMPARE(
            QJsonDocument::fromJson(server.requests("/api/quaderno").last().body)["contenuto"].toString(),
            expected);
    }

    void scopeLine() {
        apri(u"a.md"_s, "xx abc yy");
        auto *ambito = ViewTest::item(view.get(), "ambito");
        QCOMPARE(ambito->property("text").toString(), u"on all your notes"_s);
        QMetaObject::invokeMethod(area(), "select", Q_ARG(int, 3), Q_ARG(int, 4));
        QTRY_COMPARE(ambito->property("text").toString(), u"on the selection"_s);
        QMetaObject::invokeMethod(area(), "select", Q_ARG(int, 5), Q_ARG(int, 5));
        QTRY_COMPARE(ambito->property("text").toString(), u"on all your notes"_s);
    }

    // A margin note's chip selects the phrase's first exact occurrence, counted in UTF-16 units.
    void jumpToThePhrase() {
        apri(u"a.md"_s, "😀 ciao mondo, mondo");
        server.queue("POST", "/api/appunti/aiuta",
                     {200, R"({"note":[{"frase":"mondo","nota":"bella parola"},{"frase":"Ciao","nota":"x"}],
                               "aggiunta":"","carte":[]})"});
        ViewTest::click(ViewTest::item(view.get(), "correggi"));
        QTRY_COMPARE(q.property("pannello").toString(), u"correggi"_s);
        QTRY_COMPARE(ViewTest::named(view.get(), "frase").size(), 2);
        shot("appunti-note");
        Ink::shared().setScuro(true);
        window->setColor(Ink::shared().backdrop());
        shot("appunti-note-scuro");
        Ink::shared().setScuro(false);
        window->setColor(Ink::shared().backdrop());
        ViewTest::click(ViewTest::named(view.get(), "frase").value(0));
        QTRY_COMPARE(area()->property("selectedText").toString(), u"mondo"_s);
        QCOMPARE(area()->property("selectionStart").toInt(), 8);
        QVERIFY(area()->hasActiveFocus());
        QCOMPARE(q.property("pannello").toString(), u"correggi"_s); // the proposal stays open
        // A phrase that differs in case only: nothing happens.
        ViewTest::click(ViewTest::named(view.get(), "frase").value(1));
        QTest::qWait(100);
        QCOMPARE(area()->property("selectionStart").toInt(), 8);
        ViewTest::click(ViewTest::item(view.get(), "chiudi"));
        QTRY_COMPARE(q.property("pannello").toString(), QString());
    }

    // At 380 wide everything of the bar and of the margin notes stays inside the window: a long phrase
    // wraps in its chip, the note beside it, and the header's close button is in view.
    void fitsAt380() {
        window->resize(380, 560);
        view->setSize(window->size());
        apri(u"a.md"_s, "Il trattato di Versailles del 1919 pose fine alla guerra");
        server.queue("POST", "/api/appunti/aiuta",
                     {200, R"({"note":[{"frase":"Il trattato di Versailles del 1919 pose fine alla guerra",
                                         "nota":"una nota lunga che spiega con calma perché la frase va rivista"}],
                               "aggiunta":"","carte":[]})"});
        ViewTest::click(ViewTest::item(view.get(), "correggi"));
        QTRY_COMPARE(ViewTest::named(view.get(), "frase").size(), 1);
        QVERIFY(QQuickTest::qWaitForPolish(window.get()));
        shot("appunti-380");
        Ink::shared().setScuro(true);
        window->setColor(Ink::shared().backdrop());
        shot("appunti-380-scuro");
        Ink::shared().setScuro(false);
        window->setColor(Ink::shared().backdrop());
        const auto dentro = [this](QQuickItem *i) {
            const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
            return r.left() >= 0 && r.right() <= window->width() + 0.5 && r.width() > 0;
        };
        QVERIFY(dentro(ViewTest::item(view.get(), "chiudi")));
        QVERIFY(dentro(ViewTest::named(view.get(), "frase").value(0)));
        for (const char *nome : {"correggi", "completa", "flashcard", "ambito"})
            QVERIFY2(dentro(ViewTest::item(view.get(), nome)), nome);
        ViewTest::click(ViewTest::item(view.get(), "chiudi"));
        QTRY_COMPARE(q.property("pannello").toString(), QString());
        window->resize(900, 620);
        view->setSize(window->size());
    }

    // The notes at 17 and an addition at 15 pixels, as every other size of the app maps points.
    void fontSizes() {
        apri(u"a.md"_s, "testo");
        QCOMPARE(QFontInfo(area()->property("font").value<QFont>()).pixelSize(), 17);
        server.queue("POST", "/api/appunti/aiuta", {200, R"({"note":[],"aggiunta":"Z","carte":[]})"});
        ViewTest::click(ViewTest::item(view.get(), "completa"));
        QTRY_COMPARE(q.property("pannello").toString(), u"completa"_s);
        QCOMPARE(QFontInfo(ViewTest::item(view.get(), "aggiunta")->property("font").value<QFont>()).pixelSize(),
                 15);
        ViewTest::click(ViewTest::item(view.get(), "scarta"));
        QTRY_COMPARE(q.property("pannello").toString(), QString());
    }

    // "inserisci" puts the addition after the selection, "aggiungi" the cards at the end.
    void applyProposals() {
        apri(u"a.md"_s, "xx abc yy");
        QMetaObject::invokeMethod(area(), "select", Q_ARG(int, 3), Q_ARG(int, 6));
        server.queue("POST", "/api/appunti/aiuta", {200, R"({"note":[],"aggiunta":"Z <b>","carte":[]})"});
        ViewTest::click(ViewTest::item(view.get(), "completa"));
        QTRY_COMPARE(q.property("pannello").toString(), u"completa"_s);
        QCOMPARE(QJsonDocument::fromJson(server.requests("/api/appunti/aiuta").last().body)["selezione"]
                     .toString(),
                 u"abc"_s);
        shot("appunti-aggiunta");
        ViewTest::click(ViewTest::item(view.get(), "inserisci"));
        QTRY_COMPARE(areaText(), u"xx abc\nZ <b>\n yy"_s);
        QCOMPARE(q.testo(), areaText());

        server.queue("POST", "/api/appunti/aiuta",
                     {200, R"({"note":[],"aggiunta":"","carte":[{"fronte":"<i>A</i>","retro":"B"}]})"});
        ViewTest::click(ViewTest::item(view.get(), "flashcard"));
        QTRY_COMPARE(q.property("pannello").toString(), u"flashcard"_s);
        shot("appunti-carte");
        ViewTest::click(ViewTest::item(view.get(), "aggiungi"));
        QTRY_COMPARE(areaText(), u"xx abc\nZ <b>\n yy\n\n## Flashcard\n- **<i>A</i>** — B\n"_s);
    }

    // Misspelt words are underlined; known words in either language are not.
    void underlines() {
        apri(u"a.md"_s, "The goverment met in Parigi perchè era tardi.");
        auto *doc = area()->property("textDocument").value<QQuickTextDocument *>()->textDocument();
        QStringList sottolineate;
        QTRY_VERIFY(!doc->firstBlock().layout()->formats().isEmpty());
        for (const QTextLayout::FormatRange &r : doc->firstBlock().layout()->formats())
            if (r.format.fontUnderline()) sottolineate << doc->firstBlock().text().mid(r.start, r.length);
        QCOMPARE(sottolineate, (QStringList{"goverment", "perchè"}));
        shot("appunti-refusi");
        Ink::shared().setScuro(true);
        window->setColor(Ink::shared().backdrop());
        shot("appunti-refusi-scuro");
        Ink::shared().setScuro(false);
        window->setColor(Ink::shared().backdrop());
    }

    // Right click on a misspelt word offers hunspell's suggestions; taking one is one undoable edit.
    void suggestions() {
        apri(u"a.md"_s, "la goverment cade");
        QObject *testo = view->property("testo").value<QObject *>();
        QVariantMap parola;
        QMetaObject::invokeMethod(testo, "parolaA", Q_RETURN_ARG(QVariantMap, parola), Q_ARG(int, 5));
        QCOMPARE(parola.value("inizio").toInt(), 3);
        QCOMPARE(parola.value("fine").toInt(), 12);
        QVERIFY(parola.value("sbagliata").toBool());
        QCOMPARE(parola.value("suggerimenti").toStringList().value(0), u"government"_s);
        QMetaObject::invokeMethod(testo, "parolaA", Q_RETURN_ARG(QVariantMap, parola), Q_ARG(int, 14));
        QVERIFY(!parola.value("sbagliata").toBool());
        QMetaObject::invokeMethod(testo, "sostituisci", Q_ARG(int, 3), Q_ARG(int, 12),
                                  Q_ARG(QString, u"government"_s));
        QCOMPARE(areaText(), u"la government cade"_s);
        QCOMPARE(q.testo(), areaText());
        focus();
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(areaText(), u"la goverment cade"_s);
    }

    // The same through the window system's own pointer: a real right click on the misspelt word brings
    // up the suggestions, the menu stays up after the release that opened it, and the suggestion
    // chosen with a real click replaces the word.
    void rightClickSuggestion() {
        apri(u"a.md"_s, "la goverment cade");
        focus();
        area()->setProperty("cursorPosition", 17);
        QRectF parola;
        QMetaObject::invokeMethod(area(), "positionToRectangle", Q_RETURN_ARG(QRectF, parola), Q_ARG(int, 6));
        ViewTest::pointer(area(), {"click", "3"}, parola.center());
        QQuickItem *voce = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((voce = ViewTest::menuEntry(window.get(), u"government"_s)), 10000);
        QCOMPARE(areaText(), u"la goverment cade"_s);
        ViewTest::pointer(voce, {"click", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(areaText(), u"la government cade"_s, 10000);
        QCOMPARE(q.testo(), areaText());
    }

    void autocorrect_data() {
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QString>("scritto");
        QTest::addColumn<QString>("corretto");
        QTest::newRow("English, space") << "en"
                                        << "goverment "
                                        << "government ";
        QTest::newRow("English, comma") << "en"
                                        << "goverment,"
                                        << "government,";
        QTest::newRow("Italian") << "it"
                                 << "perchè "
                                 << "perché ";
        QTest::newRow("several suggestions: left") << "en"
                                                   << "teh "
                                                   << "teh ";
        QTest::newRow("a known word: left") << "en"
                                            << "govern "
                                            << "govern ";
    }
    void autocorrect() {
        QFETCH(QString, lingua);
        QFETCH(QString, scritto);
        QFETCH(QString, corretto);
        Defaults::shared().set("lingua", lingua);
        apri(u"a.md"_s, "");
        focus();
        type(scritto.chopped(1));
        QCOMPARE(areaText(), scritto.chopped(1));
        type(scritto.right(1));
        QTRY_COMPARE(areaText(), corretto);
        QCOMPARE(q.testo(), corretto);
        if (scritto != corretto) {
            QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
            QTRY_COMPARE(areaText(), scritto);
            QCOMPARE(q.testo(), scritto);
        }
        Defaults::shared().set("lingua", "en");
    }
};

QTEST_MAIN(TstAppunti)
#include "tst_appunti.moc"
