// A conversation in the real main window against the real stand-in, with the keyboard and the mouse:
// Return sends and the echo becomes the server's bubble, a question's chips appear and a tap sends the
// chip's text, a rating reaches the server, and a reply shows its quote and goes out with "reply".
#include "Chat/Chat.h"
#include "ChatE2e.h"
#include "ChatView/ThreadModel.h"
#include "Core/Defaults.h"
#include "Kit/Ink.h"
#include "Kit/SceltaFile.h"
#include "MainWindowTest.h"
#include "StandinFixture.h"
#include "ViewTest.h"
#include "WebTest.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace ViewTest;
using ChatE2e::answered;
using ChatE2e::confirmedMine;

class TstChatViewE2e : public QObject {
    Q_OBJECT

    Standin standin;
    MainWindowTest mainWindow;
    QQuickWindow *window = nullptr;

    QQuickItem *thread() const { return window->findChild<QQuickItem *>("thread"); }
    QList<QQuickItem *> shownNamed(const QString &name) const {
        QList<QQuickItem *> out;
        for (QQuickItem *i : named(thread(), name))
            if (shown(i)) out << i;
        return out;
    }

    static QList<QQuickItem *> descendants(QQuickItem *root) {
        QList<QQuickItem *> out;
        for (QQuickItem *child : root->childItems())
            out << child << descendants(child);
        return out;
    }
    static QQuickItem *highlightedRow(QQuickItem *root) {
        for (QQuickItem *i : descendants(root))
            if (i->property("highlighted").toBool() && i->property("fileName").isValid()) return i;
        return nullptr;
    }

    [[nodiscard]] bool typeAndReturn(const QString &text) const {
        return ChatE2e::typeAndReturn(window, text);
    }

private slots:
    void initTestCase() {
        QVERIFY(standin.start());
        QVERIFY(mainWindow.open(standin.base()));
        window = mainWindow.window;
    }
    void init() { failOnUnexpectedWarnings(); }
    void cleanupTestCase() { mainWindow.close(); }

    // Return sends; Shift+Return would have made a new line instead. The echo becomes the server's
    // bubble in place and the question's chips hang under the answer.
    void returnSendsAndChipsAppear() {
        QVERIFY(typeAndReturn(QStringLiteral("what is light?")));
        QTRY_VERIFY(!Chat::shared().items().isEmpty());
        QCOMPARE(window->findChild<QQuickItem *>("field")->property("text").toString(), QString());
        QVERIFY(answered("what is light?"));
        QTRY_VERIFY(!shownNamed("chip").isEmpty());
        const QString chipText = shownNamed("chip").first()->property("text").toString();
        click(shownNamed("chip").first());
        QVERIFY(answered(chipText));
    }

    // Thumbs up on the last answer: the server keeps the rating (it is there after a reload).
    void ratingReachesTheServer() {
        QTRY_VERIFY(!shownNamed("up").isEmpty());
        const qint64 at = Chat::shared().items().last().at;
        click(shownNamed("up").first());
        QTRY_VERIFY_WITH_TIMEOUT(Chat::shared().items().last().fb == 1, 10000);
        QCoro::waitFor(Chat::shared().open(std::nullopt));
        const QList<Item> items = Chat::shared().items();
        const auto rated =
            std::find_if(items.begin(), items.end(), [&](const Item &i) { return i.at == at; });
        QVERIFY(rated != items.end());
        QCOMPARE(rated->fb, std::optional<qint64>(1));
    }

    // The reply button beside a bubble shows the banner; the message goes out with "reply" and its
    // bubble shows the quote.
    void replyCarriesItsQuote() {
        // Rows of the thread before the reload may linger until deleted: only a bubble whose entry is
        // still in the model counts.
        const auto live = [this] {
            QList<QQuickItem *> out;
            for (QQuickItem *b : shownNamed("bubble"))
                if (auto *entry = b->property("entry").value<QObject *>();
                    entry && entry->property("kind").toInt() == int(ThreadModel::Kind::Bubble))
                    out << b;
            return out;
        };
        QTRY_VERIFY(!live().isEmpty());
        QQuickItem *bubble = live().last();
        // The reply button beside the bubble (shown while the pointer is over the row).
        QQuickItem *button = named(bubble, "replyButton").value(0);
        QVERIFY(button);
        QVERIFY(QMetaObject::invokeMethod(button, "tap"));
        QTRY_VERIFY(Chat::shared().replyTo().has_value());
        const qint64 target = Chat::shared().replyTo()->at;
        QVERIFY(shown(window->findChild<QQuickItem *>("replyBanner")));
        QVERIFY(typeAndReturn(QStringLiteral("tell me why")));
        QVERIFY(answered("tell me why"));
        const std::optional<Item> sent = confirmedMine("tell me why");
        QVERIFY(sent && sent->reply);
        QCOMPARE(sent->reply->at, target);
        QVERIFY(!shown(window->findChild<QQuickItem *>("replyBanner")));
        QTRY_VERIFY(!shownNamed("quote").isEmpty());
    }

    // The file picker Qt Quick draws itself: the chosen file and the path bar read in either appearance,
    // also after a flip between two openings (rows made under the first appearance keep its palette
    // unless they are told).
    void thePickerReadsInEitherAppearance() {
        QTemporaryDir files;
        for (const char *name : {"chapter 4.pdf", "notes.txt", "photo.jpg"}) {
            QFile file(files.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        }
        QObject *picker = window->findChild<QObject *>("picker");
        QVERIFY(picker);
        const auto chiaro = qScopeGuard([] { Defaults::shared().set("aspetto", "chiaro"); });
        for (const bool scuro : {true, false, true}) {
            Defaults::shared().set("aspetto", scuro ? "scuro" : "chiaro");
            QTRY_COMPARE(Ink::shared().scuro(), scuro);
            picker->setProperty("currentFolder", QUrl::fromLocalFile(files.path()));
            picker->setProperty("selectedFile", QUrl::fromLocalFile(files.filePath("notes.txt")));
            click(item(window, "attach"));
            QObject *popup = nullptr;
            QTRY_VERIFY((popup = SceltaFile::finestra(picker)) && popup->property("opened").toBool());
            auto *inside = popup->property("contentItem").value<QQuickItem *>()->parentItem();
            // The picker lists its folder as it reads it: until then the highlight may lie on a row of the
            // folder it showed before. It highlights the selected file once the listing holds it, and the
            // first row when the listing came too late for the selection (Qt's own picker, on a busy
            // machine): either is a highlighted row of ours.
            const QStringList ours{u"chapter 4.pdf"_qs, u"notes.txt"_qs, u"photo.jpg"_qs};
            QQuickItem *row = nullptr;
            const auto onOurs = [&] {
                row = highlightedRow(inside);
                return row && ours.contains(row->property("fileName").toString());
            };
            QTRY_VERIFY2_WITH_TIMEOUT(
                onOurs(),
                qPrintable(QStringLiteral("%1 highlighted in %2, dark %3")
                               .arg(row ? row->property("fileName").toString() : "nothing",
                                    popup->property("currentFolder").toString())
                               .arg(scuro)),
                15000);
            const QColor text = QQmlProperty(row, "icon.color").read().value<QColor>();
            const QColor ground =
                row->property("background").value<QQuickItem *>()->property("color").value<QColor>();
            QVERIFY2(contrasto(text, ground) >= 4.5, qPrintable(text.name() + " on " + ground.name()));
            // The path bar's crumbs on its own ground: the crumb of the folder itself, whose name is the
            // temporary folder's own and so met once, wherever the temporary folders live.
            const QString folderName = QFileInfo(files.path()).fileName();
            QQuickItem *bar = nullptr;
            for (QQuickItem *i : descendants(inside))
                if (i->inherits("QQuickFolderBreadcrumbBar")) bar = i;
            QVERIFY(bar);
            const QColor barGround =
                bar->property("background").value<QQuickItem *>()->property("color").value<QColor>();
            int crumbs = 0;
            for (QQuickItem *i : descendants(bar))
                if (i->inherits("QQuickText") && shown(i) && i->property("text").toString() == folderName) {
                    const QColor crumb = i->property("color").value<QColor>();
                    QVERIFY2(contrasto(crumb, barGround) >= 4.5,
                             qPrintable(crumb.name() + " on " + barGround.name()));
                    ++crumbs;
                }
            QCOMPARE(crumbs, 1);
            QMetaObject::invokeMethod(picker, "close");
            QTRY_VERIFY(!popup->property("visible").toBool());
        }
    }

    // A send that fails (the server gone) puts the text back with the cursor at its end, so typing goes on
    // where it stopped. Last: the server comes back only for the end.
    void failedSendPutsTheCursorAtTheEnd() {
        standin.kill();
        QVERIFY(typeAndReturn(QStringLiteral("lost words")));
        QQuickItem *field = window->findChild<QQuickItem *>("field");
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), u"lost words", 20000);
        QCOMPARE(field->property("cursorPosition").toInt(), field->property("length").toInt());
        QTest::keyClick(window, '!');
        QCOMPARE(field->property("text").toString(), u"lost words!");
        QVERIFY(standin.restart());
    }
};

LUMETTO_WEB_TEST_MAIN(TstChatViewE2e)
#include "tst_chat_view_e2e.moc"
