// The whole road in the real main window against the real stand-in: messages typed into the chat tab's
// field go out through the session, the human check appears in the window when the server asks for it
// and lets the message through once its box is clicked, and once the daily limit is reached the compose
// area sends nothing more. With LUMETTO_SHOTS set to a folder, the window is saved there as PNG at
// each of those moments.
#include "App/LumettoApp.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "StandinFixture.h"
#include "WebTest.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

QStringList texts(const QList<Item> &items, const QString &from) {
    QStringList out;
    for (const Item &item : items)
        if (item.from == from) out << item.ev.text;
    return out;
}

} // namespace

class TstAppE2e : public QObject {
    Q_OBJECT

    Standin standin{{"--human-check", "2", "--limit", "3"}};
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    QQuickItem *item(const char *name) const { return window->findChild<QQuickItem *>(name); }

    void shot(const QString &name) const {
        const QString folder = qEnvironmentVariable("LUMETTO_SHOTS");
        if (!folder.isEmpty()) window->grabWindow().save(QDir(folder).filePath(name + ".png"));
    }

    // Types a message into the chat tab's field and presses Enter.
    void type(const QString &text) const {
        QQuickItem *field = item("field");
        field->setProperty("text", text);
        QMetaObject::invokeMethod(field, "accepted");
    }

    // Waits until the server has taken `message` and the assistant has finished answering it.
    static bool answered(const QString &message) {
        return QTest::qWaitFor(
            [&] {
                const Chat &chat = Chat::shared();
                const QList<Item> items = chat.items();
                const bool taken = std::any_of(items.begin(), items.end(), [&](const Item &i) {
                    return i.mine() && !i.isLocal() && i.ev.text == message;
                });
                return taken && !items.last().mine() && !chat.typing() && chat.state() == u"idle";
            },
            20000);
    }

private slots:
    void initTestCase() {
        QVERIFY(standin.start());
        qputenv("LUMETTO_SERVER", standin.base().toUtf8());
        qputenv("LUMETTO_TURNSTILE_HOST", standin.base().toUtf8());
        Defaults::shared().set("benvenuto-visto", true);
        Defaults::shared().set("lingua", "en");
        engine = std::make_unique<QQmlApplicationEngine>();
        window = LumettoApp::shared().mostra(*engine);
        QVERIFY(window);
        window->resize(1000, 700);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(Chat::shared().loaded());
    }
    void init() { failOnUnexpectedWarnings(); }
    void cleanupTestCase() { engine.reset(); }

    void messageGoesOutAndTheAnswerArrives() {
        type("hello there");
        QVERIFY(answered("hello there"));
        QCOMPARE(texts(Chat::shared().items(), "me"), QStringList{"hello there"});
        QCOMPARE(item("field")->property("text").toString(), QString());
    }

    void humanCheckAppearsAndLetsTheMessageThrough() {
        type("second message");
        QTRY_VERIFY_WITH_TIMEOUT(Chat::shared().needsHuman(), 10000);
        QQuickItem *widget = nullptr;
        QTRY_VERIFY((widget = item("widget")) && widget->isVisible());
        // The stand-in's widget draws its box once its script has loaded.
        const QPoint frame = widget->mapToScene(QPointF(160, 1)).toPoint();
        const QColor before = window->grabWindow().pixelColor(frame);
        QTRY_VERIFY_WITH_TIMEOUT(window->grabWindow().pixelColor(frame) != before, 15000);
        shot("human-check");

        QTest::mouseClick(window, Qt::LeftButton, {}, widget->mapToScene(QPointF(37, 40)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(!Chat::shared().needsHuman(), 10000);
        QVERIFY(answered("second message"));
        QCOMPARE(texts(Chat::shared().items(), "me"), (QStringList{"hello there", "second message"}));
        QVERIFY(!Chat::shared().rows().last().asNotice()); // no notice: the retry went through
    }

    // Once the server reports no messages left, the compose area refuses: the field is disabled with
    // "Back tomorrow", the line says so, and text submitted anyway sends nothing.
    void overTheLimitNothingGoesOut() {
        type("third");
        QVERIFY(answered("third"));
        QTRY_COMPARE(Chat::shared().left(), std::optional<qint64>(0));
        QQuickItem *field = item("field");
        QVERIFY(!field->isEnabled());
        QCOMPARE(field->property("placeholderText").toString(), L::tomorrow());
        QCOMPARE(item("left")->property("text").toString(), L::left(0));
        QVERIFY(item("left")->isVisible());
        const qsizetype rows = Chat::shared().rows().size();
        type("fourth, one too many");
        QCOMPARE(Chat::shared().rows().size(), rows); // no echo: nothing went out
        QCOMPARE(texts(Chat::shared().items(), "me").size(), 3);
        QTest::qWait(300); // let the thread scroll to its end before the picture
        shot("limit");
    }
};

LUMETTO_WEB_TEST_MAIN(TstAppE2e)
#include "tst_app_e2e.moc"
