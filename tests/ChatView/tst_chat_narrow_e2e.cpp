// The chat window at its smallest size (380 by 560) in the real main window, under a window manager,
// against the real stand-in, with the mouse: a long conversation shows its first row once scrolled to
// the top, the hover buttons of both senders lie inside the window, a message's text can be selected
// and copied, every deep-dive entry point (the offer chip, the magnifier, the menu and the reply
// banner) opens the message's deep dive where a send gets its answer, and every chip of a three-chip
// question can be reached and tapped.
#include "Chat/Chat.h"
#include "ChatE2e.h"
#include "ChatView/ThreadModel.h"
#include "Core/L.h"
#include "MainWindowTest.h"
#include "StandinFixture.h"
#include "ViewTest.h"
#include "WebTest.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

using namespace ViewTest;
using ChatE2e::answered;
using ChatE2e::confirmedMine;

namespace {

// 60 messages of today, the user's and the assistant's in turn (29 of the user's): the user's next
// message is the 30th, after which the stand-in offers a deep dive.
QByteArray longConversation() {
    QJsonArray items;
    const qint64 start = QDateTime(QDate::currentDate(), QTime(0, 30)).toMSecsSinceEpoch();
    for (int i = 0; i < 60; ++i) {
        const bool mine = i % 2 == 1 && i < 58;
        const QString text = mine ? QStringLiteral("question number %1").arg(i)
                                  : QStringLiteral("answer number %1, with a few more words so that it wraps "
                                                   "onto a second line in a narrow window")
                                        .arg(i);
        items.append(QJsonObject{{"at", start + i * 1000},
                                 {"from", mine ? "me" : "ai"},
                                 {"ev", QJsonObject{{"type", "bubble"}, {"text", text}}}});
    }
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

// Wholly inside the area, give or take rounding.
bool inside(const QQuickItem *item, const QRectF &area) {
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r);
}

} // namespace

class TstChatNarrowE2e : public QObject {
    Q_OBJECT

    Standin standin;
    MainWindowTest mainWindow;
    QQuickWindow *window = nullptr;

    QQuickItem *thread() const { return window->findChild<QQuickItem *>("thread"); }
    QRectF windowRect() const { return QRectF(0, 0, window->width(), window->height()); }
    QRectF threadRect() const {
        return thread()->mapRectToScene(QRectF(0, 0, thread()->width(), thread()->height()));
    }

    QList<QQuickItem *> shownNamed(QQuickItem *root, const QString &name) const {
        QList<QQuickItem *> out;
        for (QQuickItem *i : named(root, name))
            if (shown(i)) out << i;
        return out;
    }
    // The bubbles whose entries are still in the model, top to bottom.
    QList<QQuickItem *> bubbles() const {
        QList<QQuickItem *> out;
        for (QQuickItem *b : shownNamed(thread(), "bubble"))
            if (auto *entry = b->property("entry").value<QObject *>();
                entry && entry->property("kind").toInt() == int(ThreadModel::Kind::Bubble))
                out << b;
        std::sort(out.begin(), out.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        return out;
    }
    // A bubble of this sender lying wholly in the thread's visible part.
    QQuickItem *visibleBubble(bool mine) const {
        const QList<QQuickItem *> all = bubbles();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->property("mine").toBool() == mine && (*it)->property("entry").value<QObject *>() &&
                (*it)->property("entry").value<QObject *>()->property("actions").toBool() &&
                inside(*it, threadRect()))
                return *it;
        return nullptr;
    }
    // The thread shows its last row whole (the view's end leaves its bottom margin out).
    bool atEnd() const {
        QQuickItem *t = thread();
        return t->property("contentY").toReal() + t->height() >=
               t->property("originY").toReal() + t->property("contentHeight").toReal() - 1;
    }
    // Scrolls down with the wheel, as the user does to see what came in under the last row.
    bool wheelToEnd() {
        return QTest::qWaitFor(
            [&] {
                if (atEnd()) return true;
                wheel(threadRect().center(), Notch::Down, 4);
                return false;
            },
            10000);
    }
    // Every item in the visual tree under `root` whose type name holds `type`.
    static QList<QQuickItem *> ofType(QQuickItem *root, const char *type) {
        QList<QQuickItem *> out;
        for (QQuickItem *child : root->childItems()) {
            if (QByteArray(child->metaObject()->className()).contains(type)) out << child;
            out << ofType(child, type);
        }
        return out;
    }
    // Real wheel notches through the X server at `at` (window coordinates): up, down, left or right. A
    // long way is gone several notches to a call, since each call starts a process, slow on a busy machine.
    enum class Notch { Up = 4, Down = 5, Left = 6, Right = 7 };
    void wheel(QPointF at, Notch notch, int notches = 1) const {
        const QPoint global = window->mapToGlobal(at.toPoint());
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(global.x()),
                           QString::number(global.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                           QString::number(notches), QStringLiteral("--delay"), QStringLiteral("15"),
                           QString::number(int(notch))});
        QTest::qWait(30);
    }
    // Scrolls the thread with the wheel until the bubble whose text starts so lies wholly in view.
    QQuickItem *scrollTo(const QString &start) {
        QQuickItem *found = nullptr;
        wheelToEnd();
        (void)QTest::qWaitFor( // the caller checks what it returns
            [&] {
                for (QQuickItem *b : bubbles())
                    if (b->property("entry").value<QObject *>()->property("text").toString().startsWith(
                            start) &&
                        inside(b, threadRect()) && !thread()->property("moving").toBool())
                        found = b;
                if (!found && !thread()->property("moving").toBool()) wheel(threadRect().center(), Notch::Up);
                return found != nullptr;
            },
            15000);
        return found;
    }
    // Moves the pointer over an item, as the user does before the hover buttons show.
    void hover(QQuickItem *item) {
        QTest::mouseMove(window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    [[nodiscard]] bool typeAndReturn(const QString &text) const {
        return ChatE2e::typeAndReturn(window, text);
    }
    static QStringList notices() {
        QStringList out;
        for (const Row &row : Chat::shared().rows())
            if (const Notice *notice = row.asNotice()) out << notice->text;
        return out;
    }
    // The main chat, loaded, with no deep dive open.
    [[nodiscard]] bool backToMain() const {
        if (!Chat::shared().c()) return true;
        QQuickItem *back = window->findChild<QQuickItem *>("back");
        if (!back || !shown(back)) return false;
        click(back);
        return QTest::qWaitFor([] { return !Chat::shared().c() && Chat::shared().loaded(); }, 15000);
    }
    // The deep dive of the message at `at` is open: its banner shows, and a message sent there is answered
    // there.
    void deepDiveWorks(qint64 at) {
        QTRY_VERIFY_WITH_TIMEOUT(Chat::shared().c() == QString::number(at) && Chat::shared().loaded(), 15000);
        QVERIFY(Chat::shared().branch().has_value());
        QCOMPARE(Chat::shared().branch()->at, at);
        QTRY_VERIFY(shown(window->findChild<QQuickItem *>("deepBanner")));
        QCOMPARE(notices(), QStringList());
        QVERIFY(typeAndReturn(QStringLiteral("why is that")));
        QVERIFY(answered("why is that"));
        QCOMPARE(Chat::shared().c(), QString::number(at));
        QCOMPARE(notices(), QStringList());
        QVERIFY(backToMain());
    }
private slots:
    void initTestCase() {
        standin.writeData(QStringLiteral("conversations/main.json"), longConversation());
        QVERIFY(standin.start());
        QVERIFY(mainWindow.open(standin.base(), {380, 560}));
        window = mainWindow.window;
        QTRY_COMPARE(window->width(), 380);
    }
    // Any warning fails, but the item views' note when a row it was making ahead of the scroll has left
    // the model (a deep dive replaces the thread while the rows around the view are still being made).
    void init() { failOnUnexpectedWarnings({QStringLiteral("DelegateModel::cancel: index out range")}); }
    void cleanupTestCase() { mainWindow.close(); }

    // Scrolled to the top with the wheel, the first row of the loaded conversation (its day) shows.
    void firstRowShowsAtTheTop() {
        QCOMPARE(Chat::shared().items().size(), 60);
        QVERIFY(QTest::qWaitFor([this] { return atEnd(); }, 15000));
        const auto dayShown = [this] {
            for (QQuickItem *day : named(thread(), "day"))
                if (shown(day) && inside(day, threadRect()) &&
                    day->parentItem()->parentItem()->opacity() == 1 &&
                    day->parentItem()->parentItem()->scale() == 1)
                    return true;
            return false;
        };
        // What the day labels are like when they are not: on screen, inside the thread, their row's look.
        const auto days = [this] {
            QStringList out;
            for (QQuickItem *day : named(thread(), "day")) {
                const QQuickItem *row = day->parentItem()->parentItem();
                out << QStringLiteral("shown %1 inside %2 opacity %3 scale %4 y %5")
                           .arg(shown(day))
                           .arg(inside(day, threadRect()))
                           .arg(row->opacity())
                           .arg(row->scale())
                           .arg(day->mapToItem(thread(), QPointF()).y());
            }
            QQuickItem *t = thread();
            out << QStringLiteral("contentY %1 originY %2 topMargin %3 count %4")
                       .arg(t->property("contentY").toReal())
                       .arg(t->property("originY").toReal())
                       .arg(t->property("topMargin").toReal())
                       .arg(t->property("count").toInt());
            const auto *content = t->property("contentItem").value<QQuickItem *>();
            for (QQuickItem *row : content->childItems())
                if (row->isVisible() && !row->childItems().isEmpty() &&
                    !row->childItems().first()->childItems().isEmpty())
                    out << QStringLiteral("%1@%2(o%3)")
                               .arg(row->childItems().first()->childItems().first()->objectName())
                               .arg(row->y())
                               .arg(row->opacity());
            return out.join(u"; ");
        };
        // Up to the top by the wheel. The thread follows its newest row whenever a row or the typing dots
        // change, so an event the stand-in sends late takes it back to the end: scroll up again then.
        const QPointF middle = threadRect().center();
        const bool seen = QTest::qWaitFor(
            [&] {
                QQuickItem *t = thread();
                const bool atTop = t->property("contentY").toReal() <=
                                   t->property("originY").toReal() - t->property("topMargin").toReal() + 1;
                if (atTop) return dayShown();
                wheel(middle, Notch::Up, 4);
                return false;
            },
            30000);
        QVERIFY2(seen, qPrintable(days()));
    }

    // The hover buttons of the assistant's and of the user's own message lie inside the window, reply first
    // (leftmost); the reply banner that the reply button opens leaves the last row whole in view.
    void hoverButtonsInsideTheWindow_data() {
        QTest::addColumn<bool>("mine");
        QTest::newRow("assistant") << false;
        QTest::newRow("own") << true;
    }
    void hoverButtonsInsideTheWindow() {
        QFETCH(bool, mine);
        QVERIFY(backToMain());
        Chat::shared().setReplyTo(std::nullopt);
        QVERIFY(wheelToEnd());
        // The wheel's scroll may still be gliding: a bubble picked now would slide away from the pointer.
        QTRY_VERIFY(!thread()->property("moving").toBool());
        QQuickItem *bubble = nullptr;
        QTRY_VERIFY((bubble = visibleBubble(mine)));
        QQuickItem *reply = named(bubble, "replyButton").value(0);
        QQuickItem *deeper = named(bubble, "deeperButton").value(0);
        QVERIFY(reply && deeper);
        // The pointer is brought back over the bubble until its buttons show, in case a late layout pass
        // moved the row from under it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                hover(bubble);
                return shown(reply) && reply->parentItem()->opacity() == 1;
            },
            15000));
        QVERIFY2(inside(reply, windowRect()), "the reply button is cut off");
        QVERIFY2(inside(deeper, windowRect()), "the go-deeper button is cut off");
        QVERIFY(reply->mapToScene({}).x() < deeper->mapToScene({}).x());
        // Beside the bubble, not over it.
        const QRectF content = bubble->childItems().first()->mapRectToScene(
            QRectF(0, 0, bubble->childItems().first()->width(), bubble->childItems().first()->height()));
        const QRectF buttons = reply->parentItem()->mapRectToScene(
            QRectF(0, 0, reply->parentItem()->width(), reply->parentItem()->height()));
        QVERIFY(!content.intersects(buttons));

        click(reply);
        QTRY_VERIFY(Chat::shared().replyTo().has_value());
        QTRY_VERIFY(shown(window->findChild<QQuickItem *>("replyBanner")));
        // The thread got shorter under its last row, which stays whole in view.
        QTRY_VERIFY_WITH_TIMEOUT(atEnd(), 5000);
        Chat::shared().setReplyTo(std::nullopt);
    }

    // A message's text is selected by dragging over it and copied with Ctrl+C through the system
    // clipboard; a key typed then goes on in the compose field.
    void textSelectsAndCopies() {
        QVERIFY(backToMain());
        QQuickItem *bubble = scrollTo(QStringLiteral("answer number 56,"));
        QVERIFY(bubble);
        QQuickItem *body = named(bubble, "body").value(0);
        QVERIFY(body && shown(body));
        const QPointF from = body->mapToScene({2, 8}), to = body->mapToScene({body->width() - 2, 8});
        QTest::mousePress(window, Qt::LeftButton, {}, from.toPoint());
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(window, (from + (to - from) * step / 10).toPoint());
        QTest::mouseRelease(window, Qt::LeftButton, {}, to.toPoint());
        const QString selected = body->property("selectedText").toString();
        QVERIFY2(selected.startsWith(u"answer number 56"), qPrintable(selected));
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), selected);

        QTest::keyClick(window, 'k');
        QQuickItem *field = window->findChild<QQuickItem *>("field");
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), u"k");
        QTest::keyClick(window, Qt::Key_Backspace);
        QCOMPARE(field->property("text").toString(), QString());
    }

    // Each way into a message's deep dive opens it, made on first opening by the server.
    void deepDiveEntryPoints_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("offer chip") << "offer";
        QTest::newRow("magnifier") << "magnifier";
        QTest::newRow("menu") << "menu";
        QTest::newRow("reply banner") << "banner";
    }
    void deepDiveEntryPoints() {
        QFETCH(QString, way);
        QVERIFY(backToMain());
        Chat::shared().setReplyTo(std::nullopt);
        qint64 at = 0;
        if (way == u"offer") {
            // The user's 30th message: the answer comes with the offer to go deeper.
            QVERIFY(typeAndReturn(QStringLiteral("tell me about stars")));
            QVERIFY(answered("tell me about stars"));
            QTRY_VERIFY_WITH_TIMEOUT(!shownNamed(thread(), "deepChip").isEmpty(), 10000);
            at = Chat::shared().items().last().at;
            // The offer came after the answer, under it: the user scrolls down to it.
            QVERIFY(wheelToEnd());
            QQuickItem *chip = shownNamed(thread(), "deepChip").first();
            QVERIFY(inside(chip, threadRect()));
            click(chip);
        } else {
            // A different answer each time, none with a deep dive yet, so each opening makes its own.
            const QString target = way == u"magnifier" ? QStringLiteral("answer number 54,")
                                   : way == u"menu"    ? QStringLiteral("answer number 52,")
                                                       : QStringLiteral("answer number 50,");
            for (const Item &i : Chat::shared().items())
                if (i.ev.text.startsWith(target)) at = i.at;
            QQuickItem *bubble = scrollTo(target);
            QVERIFY(bubble);
            QVERIFY(at > 0);
            if (way == u"magnifier") {
                hover(bubble);
                QQuickItem *deeper = named(bubble, "deeperButton").value(0);
                QTRY_VERIFY(deeper && shown(deeper) && deeper->parentItem()->opacity() == 1);
                click(deeper);
            } else if (way == u"menu") {
                // A real right click and a real click on the entry, through the window manager.
                ViewTest::pointer(bubble, {"click", "3"}, {20, 10});
                QQuickItem *entry = nullptr;
                QTRY_VERIFY_WITH_TIMEOUT((entry = ViewTest::menuEntry(window, L::deep())), 10000);
                QVERIFY(inside(entry, windowRect()));
                ViewTest::pointer(entry, {"click", "1"});
            } else {
                hover(bubble);
                QQuickItem *reply = named(bubble, "replyButton").value(0);
                QTRY_VERIFY(reply && shown(reply) && reply->parentItem()->opacity() == 1);
                click(reply);
                QQuickItem *deeper = window->findChild<QQuickItem *>("replyDeeper");
                QTRY_VERIFY(deeper && shown(deeper));
                QVERIFY(inside(deeper, windowRect()));
                click(deeper);
            }
        }
        deepDiveWorks(at);
        // Back in the main chat, the deep dive is one of its branches.
        QVERIFY(std::any_of(Chat::shared().branches().cbegin(), Chat::shared().branches().cend(),
                            [&](const Branch &b) { return b.at == at; }));
    }

    // Every chip of a question's three can be brought into view in its row and tapped.
    void everyChipCanBeTapped_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
        QTest::newRow("third") << 2;
    }
    void everyChipCanBeTapped() {
        QFETCH(int, index);
        QVERIFY(backToMain());
        QVERIFY(typeAndReturn(QStringLiteral("help me decide something")));
        QVERIFY(answered("help me decide something"));
        QList<QQuickItem *> chips;
        QTRY_VERIFY_WITH_TIMEOUT((chips = shownNamed(thread(), "chip")).size() == 3, 10000);
        QVERIFY(wheelToEnd());
        std::sort(chips.begin(), chips.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).x() < b->mapToScene({}).x(); });
        QQuickItem *chip = chips.at(index);
        // The chip's row scrolls sideways when it is wider than the column: wheeled sideways over the row
        // as far as it takes, the chip is whole inside both.
        QQuickItem *row = chip->parentItem();
        while (row != thread() && !row->inherits("QQuickFlickable"))
            row = row->parentItem();
        const auto shownArea = [&] {
            return row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).intersected(threadRect());
        };
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (inside(chip, shownArea()) && !row->property("moving").toBool()) return true;
                wheel(QPointF(shownArea().center().x(), chip->mapToScene({0, chip->height() / 2}).y()),
                      Notch::Right);
                return false;
            },
            10000));
        const QString text = chip->property("text").toString();
        click(chip);
        QVERIFY(answered(text));
    }
};

LUMETTO_WEB_TEST_MAIN(TstChatNarrowE2e)
#include "tst_chat_narrow_e2e.moc"
