// The human-check sheet in a real web engine against the stand-in's widget script: a click on the check
// box hands the token to the chat session, and Escape ends the check like Cancel.
#include "Buddy/BuddyScheme.h"
#include "Chat/Chat.h"
#include "StandinFixture.h"
#include "WebTest.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtWebEngineQuick/QtWebEngineQuick>

#include <memory>

namespace {

// Parks a caller on the session's check and keeps what it is resumed with.
QCoro::Task<> ask(Chat &chat, std::optional<std::optional<QString>> &answer) {
    answer = co_await chat.chiediUmano();
}

struct SheetWindow {
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;
    QQuickItem *widget = nullptr;

    bool load(const QString &base) {
        QQmlComponent component(&engine);
        component.setData(
            QStringLiteral("import QtQuick\nimport Lumetto\n"
                           "Window { width: 420; height: 220; visible: true; color: \"white\"\n"
                           "  TurnstileSheet { objectName: \"sheet\"; anchors.centerIn: parent\n"
                           "    base: \"%1\"; onDone: token => Chat.humanDone(token) } }")
                .arg(base)
                .toUtf8(),
            QUrl());
        root.reset(component.create());
        if (!root) qWarning() << component.errorString();
        window = qobject_cast<QQuickWindow *>(root.get());
        widget = root ? root->findChild<QQuickItem *>(QStringLiteral("widget")) : nullptr;
        return window && widget && QTest::qWaitForWindowExposed(window);
    }
};

} // namespace

class TstTurnstileSheet : public QObject {
    Q_OBJECT

private slots:
    void init() { failOnUnexpectedWarnings(); }

    void clickOnTheBoxHandsTheTokenToTheSession() {
        Standin standin({"--human-check", "1"});
        QVERIFY(standin.start());
        qputenv("LUMETTO_TURNSTILE_HOST", standin.base().toUtf8());
        Chat &chat = Chat::shared();
        std::optional<std::optional<QString>> answer;
        ask(chat, answer);
        QVERIFY(chat.needsHuman());

        SheetWindow sheet;
        QVERIFY(sheet.load(standin.base()));
        // The widget draws its box once its script has loaded and called the page's go().
        const QPointF box = sheet.widget->mapToScene(QPointF(10 + 1 + 14 + 12, 40));
        const QPoint frame = sheet.widget->mapToScene(QPointF(160, 1)).toPoint(); // the box's top edge
        QTRY_VERIFY_WITH_TIMEOUT(sheet.window->grabWindow().pixelColor(frame) != QColor(Qt::white), 15000);
        QTest::mouseClick(sheet.window, Qt::LeftButton, {}, box.toPoint());

        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 15000);
        QVERIFY(answer->has_value());
        QVERIFY(!chat.needsHuman());
        // The token is one the stand-in issued: a send carrying it passes the check.
        const QUrl send = standin.url(QStringLiteral("/api/send"));
        const HttpResult passed = httpPost(send, {{"text", "hi"}, {"turnstile", **answer}});
        QCOMPARE(passed.status.value_or(-1), 200);
        QVERIFY(!passed.json().contains(QLatin1String("code")));
    }

    // Wherever the focus is: solving the check means clicking into the widget, which takes the focus.
    void escapeEndsTheCheckLikeCancel_data() {
        QTest::addColumn<bool>("focusInWidget");
        QTest::newRow("focus on the sheet") << false;
        QTest::newRow("focus in the widget") << true;
    }
    void escapeEndsTheCheckLikeCancel() {
        QFETCH(bool, focusInWidget);
        Chat &chat = Chat::shared();
        std::optional<std::optional<QString>> answer;
        ask(chat, answer);
        SheetWindow sheet;
        QVERIFY(sheet.load(QStringLiteral("http://127.0.0.1:9")));
        auto *item = sheet.root->findChild<QQuickItem *>(QStringLiteral("sheet"));
        item->forceActiveFocus();
        if (focusInWidget) {
            const QPoint inWidget = sheet.widget->mapToScene(QPointF(160, 40)).toPoint();
            QTest::mouseClick(sheet.window, Qt::LeftButton, {}, inWidget);
            QTRY_VERIFY(sheet.window->activeFocusItem() && sheet.window->activeFocusItem() != item);
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QGuiApplication::sendEvent(sheet.window, &press);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::nullopt);
        QVERIFY(!chat.needsHuman());
    }
};

LUMETTO_WEB_TEST_MAIN(TstTurnstileSheet)

#include "tst_turnstile_sheet.moc"
