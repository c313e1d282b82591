// The study workspace in the real main window against the real stand-in, with the mouse: the sidebar
// lists the notebook; a code file opens in the lab's editor page, an edit in the page reaches the stand-in
// through the autosave and a run shows the page's output; a .PY file opens in the notes editor; the
// library page shows with the application's cookies; the files panel groups the files and a name dropped
// on the column (also over the code editor) becomes the lesson's source; notes are never rewritten for
// being shown. With LUMETTO_SHOTS set to a folder, the window and the panel are saved there, light and
// dark, at each of those moments.
#include "Aulario/Quaderno.h"
#include "Aulario/TestoMostrato.h"
#include "Cartelle/Cartelle.h"
#include "Core/Defaults.h"
#include "Lezione/Lezione.h"
#include "MainWindowTest.h"
#include "StandinFixture.h"
#include "Studio/Codice.h"
#include "Studio/LabWeb.h"
#include "ViewTest.h"
#include "WebTest.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;
using ViewTest::click;
using ViewTest::named;
using ViewTest::shown;

namespace {

// The buttons under `root` whose text is `text`, on screen.
QList<QQuickItem *> buttons(QQuickItem *root, const QString &text) {
    QList<QQuickItem *> out;
    if (!root) return out;
    for (QQuickItem *child : root->childItems()) {
        if (child->inherits("QQuickAbstractButton") && child->property("text").toString() == text &&
            shown(child))
            out << child;
        out << buttons(child, text);
    }
    return out;
}

QQuickWindow *finder() {
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->objectName() == u"finder") return qobject_cast<QQuickWindow *>(w);
    return nullptr;
}

} // namespace

class TstStudioWebE2e : public QObject {
    Q_OBJECT

    Standin standin;
    MainWindowTest mainWindow;
    QQuickWindow *window = nullptr;

    QQuickItem *item(const char *name) const {
        return named(window->contentItem(), QString::fromLatin1(name)).value(0);
    }
    QQuickItem *lato() const { return item("aularioLato"); }
    // The sidebar's row for a file title, Home or Library.
    QQuickItem *row(const QString &text) const { return buttons(lato(), text).value(0); }
    // The row stands for the screen on show or the open file (rows are made again as the lists change).
    bool current(const QString &text) const {
        QQuickItem *r = row(text);
        return r && r->property("corrente").toBool();
    }
    QQuickItem *editor() const {
        QQuickItem *ide = item("ide");
        return ide ? named(ide, u"view"_s).value(0) : nullptr;
    }
    QByteArray storedBytes(const QString &name) const {
        QFile file(QDir(standin.dataFolder()).filePath(u"quaderno/"_s + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString stored(const QString &name) const { return QString::fromUtf8(storedBytes(name)); }

    // The window, and the files panel when it is on screen, light and dark.
    void shot(const QString &name) {
        const QString folder = qEnvironmentVariable("LUMETTO_SHOTS");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        for (const bool scuro : {false, true}) {
            Defaults::shared().set("aspetto", scuro ? "scuro" : "chiaro");
            QTest::qWait(600); // the look redrawn and the sky's blur settled, for the picture only
            const QString look = scuro ? u"dark"_s : u"light"_s;
            window->grabWindow().save(QDir(folder).filePath(u"%1-%2.png"_s.arg(name, look)));
            if (QQuickWindow *panel = finder(); panel && panel->isVisible())
                panel->grabWindow().save(QDir(folder).filePath(u"%1-panel-%2.png"_s.arg(name, look)));
        }
        Defaults::shared().set("aspetto", "chiaro");
    }

private slots:
    void initTestCase() {
        standin.writeData(u"quaderno/calcoli/conti.js"_s, "console.log(6 * 7)\n");
        // Its concepts make the stand-in's review lists.
        standin.writeData(
            u"quaderno/storia/roma.md"_s,
            "# Roma\n\n- **Romolo** la fonda nel 753 a.C.\n- **Senato** consiglio degli anziani\n"
            "- **consoli** due magistrati all'anno\n- **Repubblica** dal 509 a.C.\n");
        standin.writeData(u"quaderno/CALC.PY"_s, "print(1)\n");
        standin.writeData(u"quaderno/idee.md"_s, "idee\n");
        QVERIFY(standin.start());
        qputenv("LUMETTO_LAB", standin.base().toUtf8());
        qputenv("LUMETTO_ICONE", standin.base().toUtf8());
        Defaults::shared().set("scheda", "aulario");
        Defaults::shared().remove(Cartelle::chiaveChiuso);
        QVERIFY(mainWindow.open(standin.base(), {1200, 800}, true));
        window = mainWindow.window;
        Lezione::shared().controlla();
        QTRY_VERIFY_WITH_TIMEOUT(Lezione::shared().acceso(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(lato()), 15000);
    }
    void init() { failOnUnexpectedWarnings(); }
    void cleanupTestCase() { mainWindow.close(); }

    // The sidebar came on screen and refreshed the notebook: every file is a Recent row.
    void theSidebarListsTheNotebook() {
        for (const QString &title : {u"conti.js"_s, u"roma.md"_s, u"CALC.PY"_s, u"idee.md"_s})
            QTRY_VERIFY2_WITH_TIMEOUT(row(title), qPrintable(title), 20000);
        QVERIFY(current(u"Home"_s));
        shot(u"sidebar"_s);
    }

    // A tap on a code file opens it in the editor page; an edit in the page is saved to the stand-in by the
    // autosave; the bar's run button runs what the page shows and the pane shows its output.
    void aCodeFileOpensSavesAndRuns() {
        click(row(u"conti.js"_s));
        QTRY_COMPARE_WITH_TIMEOUT(Quaderno::shared().vista(), u"codice"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(editor() && shown(editor()), 15000);
        QTRY_VERIFY(current(u"conti.js"_s) && !current(u"Home"_s));
        QTRY_COMPARE_WITH_TIMEOUT(
            runScript(editor(), "(document.getElementById('testo') || {}).value").toString(),
            u"console.log(6 * 7)\n"_s, 30000);
        QCOMPARE(runScript(editor(), "document.getElementById('lingua').textContent").toString(),
                 u"javascript"_s);

        const QString edited = u"console.log('sei per sette', 6 * 7)\n"_s;
        runScript(editor(), u"var t = document.getElementById('testo'); t.value = %1;"
                            "t.dispatchEvent(new Event('input'));"_s.arg(
                                u"'console.log(\\'sei per sette\\', 6 * 7)\\n'"_s));
        QTRY_COMPARE_WITH_TIMEOUT(stored(u"calcoli/conti.js"_s), edited, 20000);
        QCOMPARE(Quaderno::shared().testo(), edited);

        QQuickItem *run = item("esegui");
        QVERIFY(shown(run));
        click(run);
        QTRY_VERIFY_WITH_TIMEOUT(!Codice::shared().eseguendo() && Codice::shared().output() != u"eseguo…",
                                 15000);
        QCOMPARE(Codice::shared().output(), u"sei per sette 42"_s);
        QCOMPARE(Codice::shared().errore(), QString());
        QTRY_VERIFY(shown(item("pannello")));
        QCOMPARE(item("output")->property("text").toString(), u"sei per sette 42"_s);
        shot(u"code"_s);
    }

    // A name dropped over the code editor is the column's: it becomes the lesson's source, and the code
    // (in the page, the session and the stand-in) stays as it was. A drop the column refuses reaches the
    // page neither, and the source is told nothing was done.
    void aDropOverTheCodeIsTheColumns() {
        QTRY_VERIFY(editor() && shown(editor()));
        const QString code = u"console.log('sei per sette', 6 * 7)\n"_s;
        const QByteArray onDisk = storedBytes(u"calcoli/conti.js"_s);
        const QPoint at = editor()->mapToScene({editor()->width() / 2, editor()->height() / 2}).toPoint();
        QMimeData name;
        name.setText(u"idee.md"_s);
        QCOMPARE(mainWindow.drop(at, name), Qt::CopyAction);
        QTRY_VERIFY_WITH_TIMEOUT(
            Quaderno::shared().fonte() && Quaderno::shared().fonte()->nome == u"idee.md"_s, 20000);
        QMimeData other;
        other.setText(u"while (true) {}"_s);
        QCOMPARE(mainWindow.drop(at, other), Qt::IgnoreAction);
        QCOMPARE(runScript(editor(), "document.getElementById('testo').value").toString(), code);
        QCOMPARE(Quaderno::shared().testo(), code);
        QCOMPARE(Quaderno::shared().vista(), u"codice"_s);
        QCOMPARE(storedBytes(u"calcoli/conti.js"_s), onDisk);
    }

    // An extension in capitals is no code file: it opens in the notes editor, with no run button.
    void upperCasePyOpensAsNotes() {
        click(row(u"CALC.PY"_s));
        QTRY_COMPARE_WITH_TIMEOUT(Quaderno::shared().vista(), u"appunti"_s, 20000);
        QTRY_VERIFY(!editor());
        QVERIFY(!shown(item("esegui")));
        QCOMPARE(Quaderno::shared().testo(), u"print(1)\n"_s);
    }

    // The Library row shows the lab's library page, which received the lab's session cookie that the
    // application's own requests hold.
    void theLibraryShows() {
        click(row(u"Library"_s));
        QTRY_COMPARE(Quaderno::shared().vista(), u"libreria"_s);
        QTRY_VERIFY_WITH_TIMEOUT(LabWeb::shared().madeWeb() && shown(LabWeb::shared().madeWeb()), 15000);
        QQuickItem *web = LabWeb::shared().madeWeb();
        QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool() &&
                                     runScript(web, "document.readyState").toString() == u"complete" &&
                                     runScript(web, "location.pathname").toString() == u"/libreria",
                                 30000);
        const QString cookies = runScript(web, "document.getElementById('cookie').textContent").toString();
        QVERIFY2(cookies.startsWith(u"lab="_s), qPrintable(cookies));
        QTRY_VERIFY(current(u"Library"_s));
        shot(u"library"_s);
    }

    // The files panel floats beside the window with the files grouped by folder, the top level first; a
    // name dragged onto the column becomes the lesson's source, and the panel marks it.
    void theFilesPanelGroupsAndADropAttaches() {
        QQuickWindow *panel = finder();
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(QGuiApplication::focusWindow() != panel); // shown without taking the keyboard
        // Folder headers in key order, the top level (no header) first, each folder's files under it.
        const auto headers = [panel] {
            QStringList out;
            for (QQuickItem *h : named(panel->contentItem(), u"cartella"_s))
                if (shown(h)) out << h->property("chiave").toString();
            return out;
        };
        const auto rows = [panel] {
            QStringList out;
            for (QQuickItem *r : named(panel->contentItem(), u"riga"_s))
                if (shown(r)) out << r->property("nome").toString();
            return out;
        };
        QTRY_COMPARE(headers(), (QStringList{"calcoli", "storia"}));
        QTRY_COMPARE(rows().size(), 4);
        const QStringList listed = rows();
        QCOMPARE(QSet<QString>(listed.begin(), listed.begin() + 2), (QSet<QString>{"CALC.PY", "idee.md"}));
        QCOMPARE(listed.mid(2), (QStringList{"calcoli/conti.js", "storia/roma.md"}));

        // Dropped on the notes editor, which takes no drops itself.
        click(row(u"idee.md"_s));
        QTRY_COMPARE_WITH_TIMEOUT(Quaderno::shared().vista(), u"appunti"_s, 20000);
        QQuickItem *column = item("aularioView");
        QMimeData data;
        data.setText(u"storia/roma.md"_s);
        const QPoint at = column->mapToScene({column->width() / 2, column->height() / 2}).toPoint();
        mainWindow.drop(at, data);
        QTRY_VERIFY_WITH_TIMEOUT(
            Quaderno::shared().fonte() && Quaderno::shared().fonte()->nome == u"storia/roma.md"_s, 20000);
        QCOMPARE(Quaderno::shared().vista(), u"appunti"_s);
        QTRY_VERIFY([&] {
            for (QQuickItem *clip : named(panel->contentItem(), u"fonte"_s))
                if (shown(clip)) return true;
            return false;
        }());
        shot(u"source"_s);
    }

    // The panel follows the sidebar: gone with the chat tab and back with the study tab; once the user has
    // closed it, it stays closed until the sidebar's "Show the files panel" row.
    void thePanelFollowsTheSidebar() {
        QQuickWindow *panel = finder();
        QVERIFY(panel && panel->isVisible());
        Defaults::shared().set("scheda", "chat");
        QTRY_VERIFY(!panel->isVisible());
        Defaults::shared().set("scheda", "aulario");
        QTRY_VERIFY(panel->isVisible());

        panel->close();
        QTRY_VERIFY(!panel->isVisible());
        Defaults::shared().set("scheda", "chat");
        QTRY_VERIFY(!shown(lato()));
        Defaults::shared().set("scheda", "aulario");
        QTRY_VERIFY(shown(lato()) && row(u"Show the files panel"_s));
        QVERIFY(!panel->isVisible());
        QCOMPARE(Defaults::shared().boolean(Cartelle::chiaveChiuso), std::optional(true));
        click(row(u"Show the files panel"_s));
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(Defaults::shared().boolean(Cartelle::chiaveChiuso), std::optional(false));
        QVERIFY(QGuiApplication::focusWindow() != panel);
    }

    // Notes whose line breaks and spaces the editor shows in a form of its own (CR LF, U+2028, U+2029,
    // no-break spaces): opened, shown again after the chat tab, none is written back; an edit typed into
    // one keeps its CR LF and its no-break space. The stand-in's copies are compared byte for byte.
    void notesKeepTheirBytes() {
        const QList<std::pair<QString, QByteArray>> notes{
            {u"righe/crlf.md"_s, "Bastiglia:\r\n14\xC2\xA0luglio 1789\r\n\r\nfine\r\n"},
            {u"righe/separatori.md"_s, "uno\xE2\x80\xA8"
                                       "due\xE2\x80\xA9"
                                       "tre"},
            {u"righe/spazi.md"_s, "14\xC2\xA0luglio\xC2\xA0"
                                  "1789\n"},
            {u"righe/misto.md"_s, "a\r\nb\nc\rd\xE2\x80\xA8"
                                  "e\xC2\xA0"
                                  "f\r\n"}};
        for (const auto &[name, bytes] : notes)
            standin.writeData(u"quaderno/"_s + name, bytes);
        QCoro::waitFor(Quaderno::shared().aggiorna());
        for (const auto &[name, bytes] : notes) {
            const QString title = name.section(u'/', -1);
            QTRY_VERIFY2_WITH_TIMEOUT(row(title), qPrintable(title), 20000);
            click(row(title));
            QTRY_COMPARE_WITH_TIMEOUT(Quaderno::shared().aperto().value_or(QString()), name, 20000);
            QTRY_VERIFY(item("area") && shown(item("area")));
            Defaults::shared().set("scheda", "chat");
            QTRY_VERIFY(!shown(lato()));
            Defaults::shared().set("scheda", "aulario");
            QTRY_VERIFY(shown(lato()) && item("area") && shown(item("area")));
            QTRY_COMPARE(item("area")->property("text").toString(),
                         TestoMostrato::mostrato(QString::fromUtf8(bytes)));
        }

        // A line typed at the start of the CR LF file; once it is saved, every write that showing the
        // files could have started has been made too.
        click(row(u"crlf.md"_s));
        QTRY_COMPARE_WITH_TIMEOUT(Quaderno::shared().aperto().value_or(QString()), u"righe/crlf.md"_s, 20000);
        QTRY_VERIFY(item("area") && shown(item("area")));
        window->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 15000);
        item("area")->setProperty("cursorPosition", 0);
        item("area")->forceActiveFocus();
        QTRY_VERIFY(item("area")->hasActiveFocus());
        QTest::keyClick(window, 'X');
        QTest::keyClick(window, Qt::Key_Return);
        const QByteArray edited = "X\r\nBastiglia:\r\n14\xC2\xA0luglio 1789\r\n\r\nfine\r\n";
        QTRY_COMPARE_WITH_TIMEOUT(storedBytes(u"righe/crlf.md"_s), edited, 20000);
        for (const auto &[name, bytes] : notes.mid(1))
            QCOMPARE(storedBytes(name), bytes);
    }
};

LUMETTO_WEB_TEST_MAIN(TstStudioWebE2e)
#include "tst_studio_web_e2e.moc"
