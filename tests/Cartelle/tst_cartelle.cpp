// The files panel: its groups and menus as tables; under openbox its window beside the main window, shown
// without taking the keyboard, closed for good by the user until the sidebar's row, hidden while the
// application is inactive, its frame kept; and its list against the stand-in.
#include "Aulario/Quaderno.h"
#include "Cartelle/Cartelle.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "StandinFixture.h"
#include "ViewTest.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

Q_IMPORT_QML_PLUGIN(LumettoPlugin)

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

    // The list against the stand-in: refreshed when shown, grouped, a click opens the file.
    void lista() {
        Standin standin;
        for (const char *n : {"a.md", "c/b.py", "lezioni/x.lezione.json"})
            standin.writeData(u"quaderno/"_s + QString::fromLatin1(n), "testo");
        QVERIFY(standin.start());
        q.setLab(standin.base());
        Cartelle &c = Cartelle::shared();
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
            titoli << r->property("file").toMap().value("titolo").toString();
        QCOMPARE(titoli, (QStringList{"a.md", "b.py", "x"}));
        ViewTest::click(righe()[1]);
        QTRY_COMPARE_WITH_TIMEOUT(q.aperto(), std::optional<QString>(u"c/b.py"_s), 20000);
        QTRY_VERIFY(righe().size() == 3 && righe()[1]->property("file").toMap().value("aperto").toBool());
        c.nascondi();
        QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TstCartelle)
#include "tst_cartelle.moc"
