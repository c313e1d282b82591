// The files panel: its groups and menus as tables; under openbox its window beside the main window, shown
// without taking the keyboard, closed for good by the user until the sidebar's row, hidden while the
// application is inactive, its frame kept; and its list against the stand-in, driven with the X server's
// own pointer: a right click's menu, a drag of the background, the panel's close button (these also run
// without a window manager).
#include "Aulario/Quaderno.h"
#include "Cartelle/Cartelle.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "ModelCheck.h"
#include "StandinFixture.h"
#include "ViewTest.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList disposti(const QList<Cartelle::Gruppo> &gruppi) {
    QStringList out;
    for (const Cartelle::Gruppo &g : gruppi) {
        QStringList titoli;
        for (const Cartelle::Riga &r : g.righe)
            titoli << r.titolo;
        out << g.chiave + u':' + titoli.join(u',');
    }
    return out;
}

QList<FileQ> file(const QStringList &nomi) {
    QList<FileQ> out;
    for (const QString &n : nomi)
        out << FileQ{n, u"1"_s, 0};
    return out;
}

// The file row titled `titolo`, when it is on screen.
QQuickItem *riga(QQuickWindow *w, const QString &titolo) {
    for (QQuickItem *r : ViewTest::named(w->contentItem(), u"riga"_s))
        if (r->isVisible() && r->property("titolo").toString() == titolo) return r;
    return nullptr;
}

// An entry of the open context menu.
QQuickItem *voce(QQuickWindow *w, const char *azione) {
    for (QQuickItem *v : ViewTest::named(w->contentItem(), QString::fromLatin1(azione)))
        if (ViewTest::shown(v) && v->width() > 0) return v;
    return nullptr;
}

} // namespace

class TstCartelle : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow principale;
    Quaderno &q = Quaderno::shared();

    // A panel of a fresh session (as after a launch), placed from the test's main window.
    std::unique_ptr<Cartelle> nuove() {
        auto c = std::make_unique<Cartelle>(q);
        c->principale = [this] { return std::optional(principale.frameGeometry()); };
        return c;
    }
    static void via(Cartelle &c) { delete c.pannello(); }

private slots:
    void raggruppa_data() {
        QTest::addColumn<QStringList>("nomi");
        QTest::addColumn<QStringList>("gruppi");
        QTest::newRow("empty") << QStringList{} << QStringList{};
        QTest::newRow("top level first, server order inside a folder")
            << QStringList{"a.md", "lezioni/x.lezione.json", "c/b.py", "c/a.py"}
            << QStringList{":a.md", "c:b.py,a.py", "lezioni:x"};
        QTest::newRow("the folder is all before the last slash")
            << QStringList{"a/b/c.md", "a/d.md"} << QStringList{"a:d.md", "a/b:c.md"};
        QTest::newRow("meta files listed like any other")
            << QStringList{"n.meta.json"} << QStringList{":n.meta.json"};
    }
    void raggruppa() {
        QFETCH(QStringList, nomi);
        QFETCH(QStringList, gruppi);
        QCOMPARE(disposti(Cartelle::raggruppa(file(nomi), std::nullopt, std::nullopt)), gruppi);
    }

    // The open file and the lesson source may be the same row.
    void apertoEFonte() {
        const auto g = Cartelle::raggruppa(file({"a.md", "b.py"}), u"a.md"_s, u"a.md"_s);
        QCOMPARE(g.size(), 1);
        QCOMPARE(g[0].righe[0], (Cartelle::Riga{"a.md", "appunti", "a.md", true, true}));
        QCOMPARE(g[0].righe[1], (Cartelle::Riga{"b.py", "codice", "b.py", false, false}));
    }

    void voci_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("azioni");
        QTest::newRow("notes") << "appunti" << QStringList{"apri", "base", "allega"};
        QTest::newRow("code") << "codice" << QStringList{"apri", "allega"};
        QTest::newRow("saved lesson") << "lezione" << QStringList{"apri"};
    }
    void voci() {
        QFETCH(QString, tipo);
        QFETCH(QStringList, azioni);
        QStringList viste;
        for (const QVariant &v : Cartelle::voci(tipo)) {
            viste << v.toMap().value("azione").toString();
            QVERIFY(!v.toMap().value("testo").toString().isEmpty());
        }
        QCOMPARE(viste, azioni);
    }

    void posizione_data() {
        QTest::addColumn<QRect>("principale");
        QTest::addColumn<QPoint>("angolo");
        QTest::newRow("900 by 700 at 100,100") << QRect(100, 100, 900, 700) << QPoint(730, 160);
        QTest::newRow("at the origin") << QRect(0, 0, 400, 300) << QPoint(130, 60);
    }
    void posizione() {
        QFETCH(QRect, principale);
        QFETCH(QPoint, angolo);
        QCOMPARE(Cartelle::posizione(principale), angolo);
    }

    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        Defaults::shared().set("lingua", "en");
        Finestre::shared().usa(engine);
        principale.setGeometry(100, 100, 900, 700);
        principale.show();
        QVERIFY(QTest::qWaitForWindowExposed(&principale));
        principale.requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(principale.isActive(), 15000);
    }
    void init() {
        Defaults::shared().remove(Cartelle::chiaveChiuso);
        Defaults::shared().remove(Cartelle::chiaveCornice);
    }

    // Shown beside the main window's top right; the keyboard stays with the main window.
    void mostra() {
        auto c = nuove();
        c->mostra(false);
        QQuickWindow *w = c->pannello();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_COMPARE(w->framePosition(), Cartelle::posizione(principale.frameGeometry()));
        QCOMPARE(w->size(), QSize(Cartelle::larghezza, Cartelle::altezza));
        QCOMPARE(w->title(), u"Your files"_s);
        QVERIFY(principale.isActive());
        QVERIFY(!w->isActive());
        QCOMPARE(QGuiApplication::focusWindow(), &principale);
        via(*c);
    }

    // The user's close holds against the sidebar and a relaunch; only the row brings it back.
    void chiusoDaTe() {
        auto c = nuove();
        c->mostra(false);
        QQuickWindow *w = c->pannello();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->close();
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(Defaults::shared().boolean(Cartelle::chiaveChiuso), std::optional(true));
        c->nascondi();
        c->mostra(false); // the chat tab and back
        QVERIFY(!w->isVisible());
        auto dopo = nuove(); // a relaunch
        dopo->mostra(false);
        QVERIFY(!dopo->pannello());
        c->mostra(true); // "Show the files panel"
        QCOMPARE(Defaults::shared().boolean(Cartelle::chiaveChiuso), std::optional(false));
        QTRY_VERIFY(w->isVisible());
        QVERIFY(!w->isActive());
        via(*c);
    }

    // Hidden while the application is inactive; back when active, unless the study space has gone.
    void attivazione() {
        auto c = nuove();
        c->mostra(false);
        QQuickWindow *w = c->pannello();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        c->statoApplicazione(Qt::ApplicationInactive);
        QVERIFY(!w->isVisible());
        c->statoApplicazione(Qt::ApplicationActive);
        QVERIFY(w->isVisible());
        c->nascondi();
        QVERIFY(!w->isVisible());
        c->statoApplicazione(Qt::ApplicationInactive);
        c->statoApplicazione(Qt::ApplicationActive);
        QVERIFY(!w->isVisible());
        via(*c);
    }

    // A moved panel is kept where the user left it, across a relaunch.
    void cornice() {
        auto c = nuove();
        c->mostra(false);
        QQuickWindow *w = c->pannello();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->setFramePosition({300, 250});
        QTRY_COMPARE(w->framePosition(), QPoint(300, 250));
        QTRY_VERIFY(
            Defaults::shared().string(Cartelle::chiaveCornice).value_or(QString()).startsWith(u"300 250 "_s));
        via(*c);
        auto dopo = nuove();
        dopo->mostra(false);
        QVERIFY(QTest::qWaitForWindowExposed(dopo->pannello()));
        QTRY_COMPARE(dopo->pannello()->framePosition(), QPoint(300, 250));
        via(*dopo);
    }

    // The open file and the lesson source: a change of either tells only the rows it touches.
    void twoRowsChange() {
        FinderRighe righe;
        checkModel(&righe);
        QStringList nomi;
        for (int i = 0; i < 50; ++i)
            nomi << u"c%1/f%2.md"_s.arg(i % 5).arg(i);
        righe.setFile(file(nomi));
        QSignalSpy cambiate(&righe, &QAbstractItemModel::dataChanged);
        QSignalSpy rifatte(&righe, &QAbstractItemModel::modelReset);
        const auto riga = [&](const QString &nome) {
            for (int i = 0; i < righe.rowCount(); ++i)
                if (righe.index(i).data(FinderRighe::Nome) == nome) return i;
            return -1;
        };
        righe.setAperto(u"c1/f6.md"_s);
        righe.setAperto(u"c3/f8.md"_s);
        righe.setFonte(u"c3/f8.md"_s);
        QCOMPARE(rifatte.size(), 0);
        QList<int> toccate;
        for (const QList<QVariant> &c : cambiate)
            toccate << c[0].toModelIndex().row();
        QCOMPARE(toccate, (QList<int>{riga(u"c1/f6.md"_s), riga(u"c1/f6.md"_s), riga(u"c3/f8.md"_s),
                                      riga(u"c3/f8.md"_s)}));
        QVERIFY(!righe.index(riga(u"c1/f6.md"_s)).data(FinderRighe::Aperto).toBool());
        QVERIFY(righe.index(riga(u"c3/f8.md"_s)).data(FinderRighe::Aperto).toBool());
        QVERIFY(righe.index(riga(u"c3/f8.md"_s)).data(FinderRighe::Fonte).toBool());
        righe.setFile(file(nomi)); // the same list again: nothing to redo
        QCOMPARE(rifatte.size(), 0);
    }

    // A real right click on a notes file (through the X server, as a user's): its menu's entries can be
    // chosen, and "Use as base for a lesson" makes the file the lesson's source.
    void rightClickMenu() {
        Standin standin;
        for (const char *n : {"a.md", "c/b.py", "storia/roma.md", "storia/mappa.py"})
            standin.writeData(u"quaderno/"_s + QString::fromLatin1(n), "testo");
        QVERIFY(standin.start());
        q.setLab(standin.base());
        auto c = nuove();
        c->mostra(false);
        QQuickWindow *w = c->pannello();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_COMPARE_WITH_TIMEOUT(q.file().size(), 4, 20000);
        QQuickItem *roma = nullptr;
        QTRY_VERIFY((roma = riga(w, u"roma.md"_s)));
        QSignalSpy nuova(&q, &Quaderno::nuovaLezione);
        QVERIFY(QQuickTest::qWaitForPolish(w));
        ViewTest::pointer(roma, {"click", "3"});
        QQuickItem *base = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((base = voce(w, "base")), 10000);
        QTest::qWait(300); // a second look: the menu stays open after the release that opened it
        QVERIFY(voce(w, "base"));
        if (const QString cartella = qEnvironmentVariable("LUMETTO_SHOTS"); !cartella.isEmpty())
            w->grabWindow().save(cartella + u"/finder-menu.png"_s);
        QVERIFY(!q.aperto());
        ViewTest::pointer(base, {"click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(q.fonte() && q.fonte()->nome == u"storia/roma.md"_s, 20000);
        QCOMPARE(q.vista(), u"base"_s);
        QCOMPARE(q.aperto(), std::optional<QString>(u"storia/roma.md"_s));
        QCOMPARE(nuova.size(), 1);
        q.setFonte(std::nullopt);
        q.setVista(u"benvenuto"_s);
        q.setAperto(std::nullopt);
        via(*c);
    }

    // Dragging the background moves the panel and keeps its frame, with or without a window manager (the
    // manager moves it when there is one); the panel's own button closes it for good.
    void dragAndClose() {
        auto c = nuove();
        c->mostra(false);
        QQuickWindow *w = c->pannello();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(QQuickTest::qWaitForPolish(w));
        const QPoint prima = w->framePosition();
        const QPoint da = w->mapToGlobal(QPoint(60, 12)); // the strip above the list
        ViewTest::xdotool({"mousemove", QString::number(da.x()), QString::number(da.y()), "mousedown", "1"});
        for (int passo = 1; passo <= 8; ++passo)
            ViewTest::xdotool(
                {"mousemove", QString::number(da.x() + 10 * passo), QString::number(da.y() + 6 * passo)});
        ViewTest::xdotool({"mouseup", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(w->framePosition(), prima + QPoint(80, 48), 10000);
        const QString cornice = u"%1 %2 "_s.arg(prima.x() + 80).arg(prima.y() + 48);
        QTRY_VERIFY(
            Defaults::shared().string(Cartelle::chiaveCornice).value_or(QString()).startsWith(cornice));
        QQuickItem *chiudi = ViewTest::item(w, "chiudiFinder");
        ViewTest::pointer(chiudi, {"click", "1"});
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(Defaults::shared().boolean(Cartelle::chiaveChiuso), std::optional(true));
        via(*c);
    }

    // The list against the stand-in: refreshed when shown, grouped, a click opens the file.
    void lista() {
        Standin standin;
        for (const char *n : {"a.md", "c/b.py", "lezioni/x.lezione.json"})
            standin.writeData(u"quaderno/"_s + QString::fromLatin1(n), "testo");
        QVERIFY(standin.start());
        q.setLab(standin.base());
        Cartelle &c = Cartelle::shared();
        checkModel(c.righe());
        c.principale = [this] { return std::optional(principale.frameGeometry()); };
        c.mostra(false);
        QQuickWindow *w = c.pannello();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_COMPARE_WITH_TIMEOUT(q.file().size(), 3, 20000);
        const auto righe = [w] { return ViewTest::named(w->contentItem(), u"riga"_s); };
        QTRY_COMPARE(righe().size(), 3);
        // Laid out: each row below the one before.
        QTRY_VERIFY(righe().size() == 3 &&
                    righe()[1]->mapToScene({}).y() >= righe()[0]->mapToScene({}).y() + 30);
        QStringList titoli;
        for (QQuickItem *r : righe())
            titoli << r->property("titolo").toString();
        QCOMPARE(titoli, (QStringList{"a.md", "b.py", "x"}));
        ViewTest::click(righe()[1]);
        QTRY_COMPARE_WITH_TIMEOUT(q.aperto(), std::optional<QString>(u"c/b.py"_s), 20000);
        QTRY_VERIFY(righe().size() == 3 && righe()[1]->property("aperto").toBool());
        c.nascondi();
        QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TstCartelle)
#include "tst_cartelle.moc"
