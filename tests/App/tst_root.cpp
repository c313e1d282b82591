// The main window's content: docked sidebar, menu button and slide-over by width and settings; the
// selected tab, tint and sky; the notebook hooks; the human-check sheet; lessons off and on.
#include "App/LumettoApp.h"
#include "App/RootLayout.h"
#include "Aulario/Quaderno.h"
#include "Aulario/Verde.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "Core/QmlModule.h"
#include "FakeServer.h"
#include "Kit/Ink.h"
#include "Lezione/Lezione.h"
#include "Scene.h"
#include "ViewTest.h"
#include "WebTest.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickView>
#include <QRegularExpression>
#include <QtWebEngineQuick/QtWebEngineQuick>

using namespace ViewTest;

using Answer = std::optional<std::optional<QString>>; // nothing until the parked caller resumes

// A caller parked on the human check, as the chat's send is.
static QCoro::Task<> park(Answer *answer) { *answer = co_await Chat::shared().chiediUmano(); }

class TstRoot : public QObject {
    Q_OBJECT

    FakeServer server;
    std::unique_ptr<QQuickView> view;
    RootLayout *frame = nullptr;

    QQuickItem *root() const { return view->rootObject(); }
    QQuickItem *docked() const { return item(root(), "dockedSide"); }
    QQuickItem *menuButton() const { return item(root(), "menuButton"); }
    QQuickItem *slideOver() const { return item(root(), "slideOver"); }
    QQuickItem *scrim() const { return item(root(), "scrim"); }
    QQuickItem *sky() const { return item(root(), "sky"); }
    QObject *sheet() const { return root()->findChild<QObject *>("sheet"); }

    void resize(int width) {
        view->resize(width, 700);
        QTRY_COMPARE(root()->width(), qreal(width));
    }
    void openSlideOver() {
        resize(600);
        click(menuButton());
        QTRY_VERIFY(frame->menu());
        QTRY_VERIFY(shown(slideOver()));
    }

private slots:
    void initTestCase() {
        server.setDefault("GET", "/api/state", {200, QByteArray::fromStdString(Scene::stato)});
        server.setDefault("GET", "/lezione", {404});
        qputenv("LUMETTO_SERVER", server.base().toUtf8());
        qunsetenv("LUMETTO_LAB");
        Defaults::shared().set("lingua", "en");
        Defaults::shared().set("aspetto", "chiaro");
        Chat::shared().open(std::nullopt);
        QTRY_VERIFY(Chat::shared().loaded());

        view = std::make_unique<QQuickView>();
        Finestre::shared().usa(*view->engine());
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(qmlFile("App/Root.qml"));
        QVERIFY2(view->status() == QQuickView::Ready, qPrintable(view->errors().value(0).toString()));
        view->resize(1000, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        frame = root()->findChild<RootLayout *>("frame");
        QVERIFY(frame);
    }

    void init() {
        failOnUnexpectedWarnings(); // the human-check sheet holds a web view
        Defaults::shared().set("scheda", "chat");
        Defaults::shared().remove("latoChiuso");
        frame->chiudiMenu();
        if (Chat::shared().c()) {
            Chat::shared().open(std::nullopt);
            QTRY_VERIFY(Chat::shared().loaded());
        }
        resize(1000);
    }

    void cleanupTestCase() { view.reset(); }

    // 760 points is wide; the menu stays open while the window is wide, hidden.
    void layoutTable_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("latoChiuso");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("dockedShown");
        QTest::addColumn<bool>("buttonShown");
        QTest::addColumn<bool>("slideOverShown");
        for (bool chiuso : {false, true})
            for (bool menu : {false, true}) {
                const QString tail = QStringLiteral(" latoChiuso=%1 menu=%2").arg(chiuso).arg(menu);
                QTest::newRow(qPrintable("760" + tail))
                    << 760 << chiuso << menu << !chiuso << chiuso << false;
                QTest::newRow(qPrintable("759" + tail)) << 759 << chiuso << menu << false << true << menu;
            }
    }
    void layoutTable() {
        QFETCH(int, width);
        QFETCH(bool, latoChiuso);
        QFETCH(bool, menu);
        QFETCH(bool, dockedShown);
        QFETCH(bool, buttonShown);
        QFETCH(bool, slideOverShown);
        if (menu) openSlideOver(); // the menu opens only from a narrow window
        Defaults::shared().set("latoChiuso", latoChiuso);
        resize(width);
        QCOMPARE(frame->menu(), menu);
        QCOMPARE(shown(docked()), dockedShown);
        QCOMPARE(shown(menuButton()), buttonShown);
        QTRY_COMPARE(shown(slideOver()), slideOverShown);
        QTRY_COMPARE(shown(scrim()), slideOverShown);
        if (dockedShown) QCOMPARE(docked()->width(), 280.0);
        if (buttonShown) QCOMPARE(menuButton()->size(), QSizeF(42, 42));
    }

    void narrowingAgainShowsTheSlideOver() {
        openSlideOver();
        resize(900);
        QTRY_VERIFY(!shown(slideOver()));
        resize(500);
        QTRY_VERIFY(shown(slideOver()));
    }

    void menuButtonAndHideButtonInAWideWindow() {
        click(item(docked(), "hide"));
        QCOMPARE(Defaults::shared().boolean("latoChiuso"), std::optional(true));
        QVERIFY(!shown(docked()));
        click(menuButton());
        QCOMPARE(Defaults::shared().boolean("latoChiuso"), std::optional(false));
        QVERIFY(shown(docked()));
        QVERIFY(!frame->menu());
        // The slide-over has no hide button.
        QVERIFY(!item(slideOver(), "hide")->isVisible());
    }

    void scrimClickCloses() {
        openSlideOver();
        click(scrim(), QPointF(scrim()->width() - 20, scrim()->height() / 2)); // beside the panel
        QVERIFY(!frame->menu());
        click(menuButton()); // the scrim still fading out takes no clicks
        QVERIFY(frame->menu());
        click(scrim(), QPointF(scrim()->width() - 20, scrim()->height() / 2));
        QTRY_VERIFY(!shown(slideOver()));
        QTRY_VERIFY(!shown(scrim()));
    }

    // Opening a file or switching the workspace screen closes the slide-over; writing the value it
    // already holds is no change and leaves it open.
    void notebookChangesCloseTheSlideOver() {
        Quaderno &q = Quaderno::shared();
        openSlideOver();
        q.setVista(q.vista());
        q.setAperto(q.aperto());
        QVERIFY(frame->menu());
        q.setVista(QStringLiteral("libreria"));
        QVERIFY(!frame->menu());

        openSlideOver();
        q.setAperto(QStringLiteral("storia/appunti.md"));
        QVERIFY(!frame->menu());
        openSlideOver();
        q.setAperto(QStringLiteral("storia/appunti.md"));
        QVERIFY(frame->menu());
        q.setAperto(std::nullopt);
        QVERIFY(!frame->menu());
        q.setVista(QStringLiteral("benvenuto"));
    }

    // A notebook change takes the slide-over and its scrim away at once; the scrim slides it out.
    void notebookChangesCloseWithoutAnimation() {
        Quaderno &q = Quaderno::shared();
        openSlideOver();
        QTRY_VERIFY(shown(scrim()));
        q.setVista(QStringLiteral("libreria"));
        QVERIFY(!shown(slideOver()));
        QVERIFY(!shown(scrim()));
        q.setVista(QStringLiteral("benvenuto"));

        openSlideOver();
        click(scrim(), QPointF(scrim()->width() - 20, scrim()->height() / 2));
        QVERIFY(!frame->menu());
        QVERIFY(shown(slideOver())); // still on its way out
        QTRY_VERIFY(!shown(slideOver()));
        QTRY_VERIFY(!shown(scrim()));

        openSlideOver(); // and the menu button slides it in again
        QVERIFY(slideOver()->x() < 10);
        QTRY_COMPARE(slideOver()->x(), 10.0);
    }

    void unknownTabValuesCountAsStudy_data() {
        QTest::addColumn<QVariant>("scheda");
        QTest::addColumn<bool>("chat");
        QTest::newRow("chat") << QVariant("chat") << true;
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("aulario") << QVariant("aulario") << false;
        QTest::newRow("lezioni (demo lesson)") << QVariant("lezioni") << false;
        QTest::newRow("Chat") << QVariant("Chat") << false;
        QTest::newRow("empty") << QVariant("") << false;
    }
    void unknownTabValuesCountAsStudy() {
        QFETCH(QVariant, scheda);
        QFETCH(bool, chat);
        if (scheda.isValid())
            Defaults::shared().set("scheda", scheda);
        else
            Defaults::shared().remove("scheda");
        QCOMPARE(frame->chatTab(), chat);
        QCOMPARE(sky()->property("verde").toBool(), !chat);
        QCOMPARE(frame->tint(), chat ? Ink::shared().blue() : Verde::verde());
        QCOMPARE(shown(item(root(), "chatView")), chat);
        QCOMPARE(shown(item(root(), "nonDisponibile")), !chat); // lessons are off here
        QCOMPARE(item(item(docked(), "tabAulario"), nullptr) == nullptr, false);
        QCOMPARE(item(docked(), "tabAulario")->property("selezionata").toBool(), !chat);
        resize(600);
        QCOMPARE(menuButton()->y(), chat ? 22.0 : 10.0);
    }

    void tintAndSkyFollowTabAndDeepDive() {
        QCOMPARE(sky()->property("deep").toBool(), false);
        QCOMPARE(item(docked(), "beta")->property("tint").value<QColor>(), Ink::shared().blue());

        Chat::shared().open(QString::number(Scene::primoRamo));
        QTRY_VERIFY(Chat::shared().loaded());
        QCOMPARE(frame->tint(), Ink::shared().violet());
        QCOMPARE(sky()->property("deep").toBool(), true);
        QCOMPARE(sky()->property("verde").toBool(), false);
        QCOMPARE(item(docked(), "beta")->property("tint").value<QColor>(), Ink::shared().violet());

        // On the study tab an open deep dive changes neither.
        Defaults::shared().set("scheda", "aulario");
        QCOMPARE(frame->tint(), Verde::verde());
        QCOMPARE(sky()->property("deep").toBool(), false);
        QCOMPARE(sky()->property("verde").toBool(), true);
    }

    // The accent tint reaches every selection and highlight inside the window, not only the badge: the
    // field's selection, a memory's selection, the popups' highlight.
    void tintReachesSelections_data() {
        QTest::addColumn<QString>("scheda");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("main chat") << "chat" << false << Ink::shared().blue();
        QTest::newRow("deep dive") << "chat" << true << Ink::shared().violet();
        QTest::newRow("study tab") << "aulario" << false << Verde::verde();
    }
    void tintReachesSelections() {
        QFETCH(QString, scheda);
        QFETCH(bool, deep);
        QFETCH(QColor, tint);
        if (deep) {
            Chat::shared().open(QString::number(Scene::primoRamo));
            QTRY_VERIFY(Chat::shared().loaded());
        }
        Defaults::shared().set("scheda", scheda);
        QCOMPARE(frame->tint(), tint);
        QCOMPARE(item(root(), "field")->property("selectionColor").value<QColor>(), tint);
        const QList<QQuickItem *> memories = named(docked(), "memory");
        QVERIFY(!memories.isEmpty());
        for (QQuickItem *memory : memories)
            QCOMPARE(memory->property("selectionColor").value<QColor>(), Ink::fade(tint, 0.3));
        QCOMPARE(item(docked(), "beta")->property("tint").value<QColor>(), tint);
        const auto highlight = [](QObject *o) {
            return o->property("palette").value<QObject *>()->property("highlight").value<QColor>();
        };
        QCOMPARE(highlight(sheet()), tint);
        QCOMPARE(highlight(docked()->findChild<QObject *>("confirm")), tint);
    }

    // A filler from the server is plain text: its markup shows as written, and an image in it is never
    // fetched.
    void fillerIsPlainText() {
        QVERIFY(server.waitForStreams(1));
        const QString markup =
            QStringLiteral("<img src=\"%1/pixel.png\" width=40 height=40><b>hmm</b>").arg(server.base());
        const QJsonObject filler{{"t", "filler"}, {"text", markup}};
        server.push("data: " + QJsonDocument(filler).toJson(QJsonDocument::Compact) + "\n\n");
        // The filler is a row of the thread: looked up again as rows come and go.
        const auto fillerLine = [this] {
            const QList<QQuickItem *> lines = named(root(), "stateLine");
            return lines.isEmpty() ? nullptr : lines.first();
        };
        QTRY_VERIFY(shown(fillerLine()));
        QQuickItem *line = fillerLine();
        QCOMPARE(line->property("text").toString(), markup);
        QCOMPARE(line->property("textFormat").toInt(), int(Qt::PlainText));
        const QFontMetricsF metrics(line->property("font").value<QFont>());
        QVERIFY(qAbs(line->property("contentWidth").toReal() - metrics.horizontalAdvance(markup)) < 2);
        QVERIFY(!server.waitFor("/pixel.png", 1, 2000));

        server.push("data: {\"t\": \"state\", \"s\": \"idle\"}\n\n");
        QTRY_VERIFY(!shown(fillerLine()));
    }

    void tabSwitchWritesTheSetting() {
        click(item(docked(), "tabAulario"));
        QCOMPARE(Defaults::shared().string("scheda"),
                 std::optional<QString>("aulario")); // even with lessons off
        QVERIFY(shown(item(root(), "nonDisponibile")));
        click(item(docked(), "tabChat"));
        QCOMPARE(Defaults::shared().string("scheda"), std::optional<QString>("chat"));
        QVERIFY(shown(item(root(), "chatView")));
    }

    // The sheet is up exactly while the chat waits for a human check; only its own Cancel, a token,
    // or the check ending elsewhere takes it down.
    void humanCheckSheet() {
        Chat &chat = Chat::shared();
        QVERIFY(!sheet()->property("visible").toBool());
        Answer first, second, third, fourth;
        park(&first);
        QTRY_VERIFY(sheet()->property("opened").toBool());

        click(scrim(), QPointF(scrim()->width() - 10, scrim()->height() - 10)); // outside the sheet
        QVERIFY(chat.needsHuman());
        QVERIFY(sheet()->property("visible").toBool());

        auto widget = [&] { return item(sheet()->property("contentItem").value<QObject *>(), "turnstile"); };
        QVERIFY(widget());
        QCOMPARE(widget()->property("base").toUrl(), QUrl(chat.server()));
        click(item(widget(), "cancel"));
        QVERIFY(!chat.needsHuman());
        QTRY_VERIFY(!sheet()->property("visible").toBool());
        QTRY_VERIFY(first.has_value());
        QCOMPARE(*first, std::nullopt);

        // A token from the widget resumes every parked caller with it.
        park(&second);
        park(&third);
        QTRY_VERIFY(sheet()->property("opened").toBool());
        QVERIFY(QMetaObject::invokeMethod(widget(), "done", Q_ARG(QVariant, QVariant("tok-1"))));
        QTRY_VERIFY(!sheet()->property("visible").toBool());
        QTRY_VERIFY(second.has_value() && third.has_value());
        QCOMPARE(*second, std::optional<QString>("tok-1"));
        QCOMPARE(*third, std::optional<QString>("tok-1"));

        // Ended from elsewhere (the screen-helper panel shows the same check).
        park(&fourth);
        QTRY_VERIFY(sheet()->property("opened").toBool());
        chat.humanDone(std::nullopt);
        QTRY_VERIFY(!sheet()->property("visible").toBool());
        QTRY_VERIFY(fourth.has_value());
    }

    // Last: nothing turns lessons off again within the process.
    void lessonsOnShowTheWorkspaceAndTheStudySidebar() {
        Defaults::shared().set("scheda", "aulario");
        QVERIFY(shown(item(root(), "nonDisponibile")));
        QVERIFY(!frame->studio()); // lessons off: the sidebar keeps the chat facts
        QVERIFY(shown(item(docked(), "beta")));
        QVERIFY(shown(item(docked(), "deleteAll")));

        server.setDefault("GET", "/lezione", {200});
        QCoro::Task<> probe = Lezione::shared().controlla();
        QTRY_VERIFY(Lezione::shared().acceso());
        QVERIFY(frame->studio());
        QTRY_VERIFY(shown(item(root(), "aularioView")));
        QVERIFY(!shown(item(root(), "nonDisponibile")));
        QVERIFY(shown(item(docked(), "alpha")));
        QVERIFY(!shown(item(docked(), "beta")));
        QVERIFY(!shown(item(docked(), "deleteAll")));
        QVERIFY(shown(item(docked(), "settings")));
        QVERIFY(shown(item(docked(), "aularioLato")));

        // Back on the chat tab the sidebar shows the chat facts again.
        Defaults::shared().set("scheda", "chat");
        QVERIFY(!frame->studio());
        QVERIFY(shown(item(docked(), "deleteAll")));
        QTRY_VERIFY(!root()->findChild<QQuickItem *>("aularioLato"));
    }
};

LUMETTO_WEB_TEST_MAIN(TstRoot)

#include "tst_root.moc"
