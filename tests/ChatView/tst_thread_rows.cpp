// The thread's rows are put away when they scroll out and come back for other entries. Paged through a
// long conversation of days and messages of many heights, up and down again, every row in view shows its
// own entry, in the view of its kind.
#include "Chat/Chat.h"
#include "ChatView/ThreadModel.h"
#include "Core/Defaults.h"
#include "Core/QmlModule.h"
#include "FakeServer.h"
#include "TestSupport.h"
#include "ThreadFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <memory>

class TstThreadRows : public QObject {
    Q_OBJECT

    FakeServer server;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *list = nullptr;
    ThreadModel *model = nullptr;

    // 300 messages over 30 days, one, two or five lines long, from either side; every fourth says the
    // same words.
    static QByteArray conversation() {
        QJsonArray items;
        for (int i = 0; i < 300; ++i) {
            QString text = i % 4 == 0 ? QStringLiteral("thanks!") : QStringLiteral("message %1").arg(i);
            for (int line = 1; line < (i % 3 == 0 ? 5 : i % 3); ++line)
                text += QStringLiteral("\nline %1 of message %2").arg(line).arg(i);
            items.append(QJsonObject{{"at", ThreadFixture::at(30 - i / 10, 8 + i % 10)},
                                     {"from", i % 2 ? "ai" : "me"},
                                     {"ev", QJsonObject{{"type", "bubble"}, {"text", text}}}});
        }
        return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
    }

    // The rows in view: the list's delegates within its visible part (a row put away keeps the place it
    // left, which lies beyond the rows kept ready around the view), but for a removed one fading out.
    QList<QQuickItem *> rowsInView() const {
        QList<QQuickItem *> out;
        const QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        const qreal top = list->property("contentY").toReal(), bottom = top + list->height();
        for (QQuickItem *row : content->childItems())
            if (row->isVisible() && row->property("shown").isValid() &&
                row->property("model").value<QObject *>()->property("index").toInt() >= 0 &&
                row->y() + row->height() > top && row->y() < bottom)
                out << row;
        return out;
    }

    // What is wrong with the rows in view, or nothing.
    QString wrongRow() const {
        for (QQuickItem *row : rowsInView()) {
            const int index = row->property("model").value<QObject *>()->property("index").toInt();
            const QString kind = ThreadFixture::kind(*model, index);
            const QString at = QStringLiteral("row %1 (%2)").arg(index).arg(kind);
            if (row->opacity() < 1) return at + QStringLiteral(": faded to %1").arg(row->opacity());
            if (row->property("kind").toInt() != ThreadFixture::value(*model, index, "kind").toInt())
                return at + QStringLiteral(": the row has another kind");
            auto *view = row->childItems().value(0)->property("item").value<QQuickItem *>();
            if (!view) return at + QStringLiteral(": no view");
            const QString name = view->objectName();
            if ((kind == u"bubble" || kind == u"day") != (name == kind))
                return at + QStringLiteral(": shown as \"%1\"").arg(name);
            if (kind != u"bubble") continue;
            const QString shown = view->findChild<QQuickItem *>("body")->property("markup").toString();
            if (shown != ThreadFixture::value(*model, index, "text").toString())
                return at + QStringLiteral(": shows \"%1\"").arg(shown.left(40));
        }
        return {};
    }

    // Puts row `index` at the top of the view and lets the frame that shows it pass.
    void showAtTop(int index) {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
        QTest::qWait(0);
    }

private slots:
    void initTestCase() {
        qputenv("LUMETTO_SERVER", server.base().toUtf8());
        Defaults::shared().set("lingua", "en");
        QVERIFY(TestSupport::openListening(Chat::shared(), server, conversation()));
        QQmlComponent component(&engine, qmlFile("ChatView/Thread.qml"));
        list = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(list, qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        window->resize(600, 500);
        list->setParentItem(window->contentItem());
        list->setSize(window->size());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        model = qvariant_cast<ThreadModel *>(list->property("model"));
        QVERIFY(model);
        QCOMPARE(ThreadFixture::kinds(*model).count(u"bubble"), 300);
    }
    void cleanupTestCase() {
        delete list;
        window.reset();
    }

    void rowsShowTheirOwnEntries() {
        // The assistant types and answers a few times: each time the typing dots fade out, and their
        // row, put away faded, comes back for other entries.
        for (int i = 0; i < 5; ++i) {
            Chat::shared().applyLine(R"(data: {"t": "writing"})");
            QTRY_VERIFY(ThreadFixture::kinds(*model).endsWith(u"dots"));
            const QByteArray item =
                QJsonDocument(QJsonObject{{"at", ThreadFixture::at(0, 20, i)},
                                          {"from", "ai"},
                                          {"ev", QJsonObject{{"type", "bubble"}, {"text", "ok"}}}})
                    .toJson(QJsonDocument::Compact);
            Chat::shared().applyLine(R"(data: {"t": "item", "item": )" + item + "}");
            QTRY_VERIFY(!ThreadFixture::kinds(*model).contains(u"dots"));
        }
        // The new rows' arrival ends once they are in view.
        const int rows = model->rowCount();
        showAtTop(rows - 1);
        QTRY_VERIFY(std::ranges::all_of(rowsInView(), [](QQuickItem *row) { return row->opacity() == 1; }));
        int checked = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (int step = 0; step < rows; step += 3) {
                showAtTop(pass == 0 ? rows - 1 - step : step); // up from the end, then down again
                const QString wrong = wrongRow();
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
                checked += int(rowsInView().size());
            }
        QVERIFY(checked > rows); // the rows in view were there to be checked
    }
};

QTEST_MAIN(TstThreadRows)
#include "tst_thread_rows.moc"
