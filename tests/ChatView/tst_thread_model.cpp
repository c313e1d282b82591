// The thread as the chat window draws it: separators, joined bubbles, the tail under the last message,
// the greeting, menus, hover buttons and badges, and how the session's changes reach the view (one change
// for an echo replaced in place, the exact row for a removal, scrolling only when rows come or go).
#include "Chat/Chat.h"
#include "ChatView/ApriFile.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "FakeServer.h"
#include "Kit/Collegamenti.h"
#include "ModelCheck.h"
#include "TestSupport.h"
#include "ThreadFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;
using namespace ThreadFixture;

namespace {

QByteArray stateWith(const QJsonArray &items, const QJsonObject &extra = {}) {
    QJsonObject state = extra;
    state.insert("items", items);
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

QStringList menuActions(const ThreadModel &model, int row) {
    QStringList out;
    for (const QVariant &entry : value(model, row, "menu").toList())
        out << entry.toMap().value("action").toString();
    return out;
}

// What the entries show, in order, without the identities a model hands out; with a check that each
// entry's identity leads back to its own message.
QStringList shown(const ThreadModel &model) {
    QStringList out;
    for (const ThreadModel::Entry &e : model.entries()) {
        const std::optional<Item> own = e.ident >= 0 ? model.itemOf(e.ident) : std::nullopt;
        static const Item none;
        const Item &drawn = model.itemOf(e) ? *model.itemOf(e) : none;
        const Branch *badge = model.badgeOf(e);
        const bool identOk =
            e.kind != ThreadModel::Kind::Bubble || e.ident < 0 || (own && own->at == drawn.at);
        out << QStringLiteral("%1 %2 at=%3 '%4' joined=%5 deep=%6 more=%7/%8 [%9] badge=%10 ident=%11")
                   .arg(int(e.kind))
                   .arg(e.text)
                   .arg(drawn.at)
                   .arg(drawn.ev.text)
                   .arg(e.joinedAbove)
                   .arg(e.deep)
                   .arg(e.more)
                   .arg(e.deepOffer)
                   .arg(model.optionsOf(e).join(u','))
                   .arg(badge ? badge->title : QString())
                   .arg(identOk ? "ok" : "wrong");
    }
    return out;
}

} // namespace

class TstThreadModel : public QObject {
    Q_OBJECT

private slots:
    void init() { Defaults::shared().set("lingua", "en"); }

    // Day change, sender change, a notice in between: which separator precedes each bubble and which
    // bubbles join the one above.
    void separatorsAndJoins() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ThreadModel model(chat);
        checkModel(&model);
        appendRow(chat, item(at(2, 10), "ai", "a"));
        appendRow(chat, item(at(2, 11), "ai", "b")); // same sender, same day: joined, nothing between
        appendRow(chat, item(at(2, 12), "me", "c")); // sender changes: a gap
        appendRow(chat, item(at(1, 9), "me", "d"));  // next day: a label, still joined
        chat.notice(QStringLiteral("careful"));
        appendRow(chat, item(at(1, 10), "me", "e")); // after a notice: a label, not joined
        appendRow(chat, item(at(1, 11), "ai", "f"));

        QCOMPARE(kinds(model),
                 QString("day bubble bubble gap bubble day bubble notice day bubble gap bubble rate"));
        QList<bool> joined;
        for (int i = 0; i < model.rowCount(); ++i)
            if (kind(model, i) == u"bubble") joined << value(model, i, "joinedAbove").toBool();
        QCOMPARE(joined, (QList<bool>{false, true, false, true, false, false}));
        QCOMPARE(value(model, 5, "text").toString(), "YESTERDAY");
        QCOMPARE(value(model, 0, "text").toString(), value(model, 0, "text").toString().toUpper());
        QVERIFY(!value(model, 0, "text").toString().isEmpty());
    }

    // Corners: the sender's bottom corner is the tail, its top corner joins the bubble above. An echo
    // is drawn faded.
    void radiiAndEcho_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QVariantList>("radii");
        QTest::newRow("mine") << "me" << false << QVariantList{20, 20, 7, 20};
        QTest::newRow("mine joined") << "me" << true << QVariantList{20, 7, 7, 20};
        QTest::newRow("theirs") << "ai" << false << QVariantList{20, 20, 20, 7};
        QTest::newRow("theirs joined") << "ai" << true << QVariantList{7, 20, 20, 7};
    }
    void radiiAndEcho() {
        QFETCH(QString, from);
        QFETCH(bool, joined);
        QFETCH(QVariantList, radii);
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ThreadModel model(chat);
        checkModel(&model);
        if (joined) appendRow(chat, item(at(0, 9), from, "above"));
        appendRow(chat, item(at(0, 10), from, "x"));
        const int last = find(model, "bubble", joined ? 2 : 0);
        QCOMPARE(value(model, last, "radii").toList(), radii);
        QCOMPARE(value(model, last, "bubbleOpacity").toDouble(), 1.0);
        appendRow(chat, echo(at(0, 11)));
        QCOMPARE(value(model, find(model, "bubble", last + 1), "bubbleOpacity").toDouble(), 0.85);
    }

    // What hangs under the last message, by its kind, the assistant's activity and the offers.
    void tail_data() {
        QTest::addColumn<QJsonObject>("last");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("deepChip");
        QJsonObject question = item(at(0, 10), "ai", "which?", "question");
        QJsonObject ev = question["ev"].toObject();
        ev.insert("quick_replies", QJsonArray{"yes", "no"});
        question.insert("ev", ev);
        QJsonObject rated = question;
        rated.insert("fb", 1);
        const QJsonObject bubble = item(at(0, 10), "ai", "sure");
        QJsonObject ratedBubble = bubble;
        ratedBubble.insert("fb", -1);
        const QString writing = R"(data: {"t": "writing"})";
        const QString offers = R"(data: {"t": "feel", "more": true, "deep": true})";
        const QString moreOnly = R"(data: {"t": "feel", "more": true})";
        QTest::newRow("question, quiet") << question << QStringList{} << false << "chips rate"
                                         << ""
                                         << "";
        QTest::newRow("question, typing") << question << QStringList{writing} << false << "chips dots"
                                          << ""
                                          << "";
        QTest::newRow("rated question, typing") << rated << QStringList{writing} << false << "chips rate dots"
                                                << ""
                                                << "";
        QTest::newRow("bubble, both offers") << bubble << QStringList{offers} << false << "offer rate"
                                             << "tell me more"
                                             << "🔎 go deeper";
        QTest::newRow("bubble, both offers, deep dive")
            << bubble << QStringList{offers} << true << "offer rate"
            << "tell me more"
            << "";
        QTest::newRow("bubble, deep offer only in a deep dive")
            << bubble << QStringList{R"(data: {"t": "feel", "deep": true})"} << true << "rate"
            << ""
            << "";
        QTest::newRow("bubble, more, typing") << bubble << QStringList{moreOnly, writing} << false << "dots"
                                              << ""
                                              << "";
        QTest::newRow("rated bubble, typing") << ratedBubble << QStringList{writing} << false << "rate dots"
                                              << ""
                                              << "";
        QTest::newRow("voice") << item(at(0, 10), "ai", "…", "voice") << QStringList{} << false << "rate"
                               << ""
                               << "";
        QTest::newRow("mine") << item(at(0, 10), "me", "hi") << QStringList{offers} << false << ""
                              << ""
                              << "";
    }
    void tail() {
        QFETCH(QJsonObject, last);
        QFETCH(QStringList, events);
        QFETCH(bool, deep);
        QFETCH(QString, tail);
        QFETCH(QString, more);
        QFETCH(QString, deepChip);
        FakeServer server;
        Chat chat(server.base());
        ThreadModel model(chat);
        checkModel(&model);
        const QJsonObject branch{{"branch", QJsonObject{{"at", 42}, {"title", "Deep"}}}};
        QVERIFY(openListening(chat, server, stateWith({last}, deep ? branch : QJsonObject{}),
                              deep ? std::optional<QString>("42") : std::nullopt));
        for (const QString &line : events)
            chat.applyLine(line.toUtf8());
        const int bubble = find(model, "bubble");
        QCOMPARE(kinds(model, bubble + 1), tail);
        if (const int offer = find(model, "offer"); offer >= 0) {
            QCOMPARE(value(model, offer, "more").toString(), more);
            QCOMPARE(value(model, offer, "deepChip").toString(), deepChip);
        }
        if (const int rate = find(model, "rate"); rate >= 0)
            QCOMPARE(value(model, rate, "star").isValid(), deep); // the star only in a deep dive
    }

    void noticeLastHasNoTail() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ThreadModel model(chat);
        checkModel(&model);
        chat.applyLine(R"(data: {"t": "feel", "more": true})");
        appendRow(chat, item(at(0, 10), "ai", "sure"));
        chat.notice(QStringLiteral("oops"));
        QCOMPARE(kinds(model), QString("day bubble notice"));
    }

    // The greeting of an empty conversation: today's label, the hello and the starters in the main
    // chat; the deep-dive hello with the title cut to 80 characters and no chips in a deep dive.
    void greeting() {
        FakeServer server;
        Chat chat(server.base());
        ThreadModel model(chat);
        checkModel(&model);
        QCOMPARE(model.rowCount(), 0); // not loaded yet: nothing
        QVERIFY(openListening(chat, server, stateWith({})));
        QCOMPARE(kinds(model), QString("day bubble chips"));
        QCOMPARE(value(model, 0, "text").toString(), "TODAY");
        QCOMPARE(value(model, 1, "text").toString(), L::hello().toHtmlEscaped());
        QVERIFY(!value(model, 1, "actions").toBool()); // time 0: no hover buttons
        QCOMPARE(value(model, 2, "options").toStringList(), L::starters());

        chat.notice(QStringLiteral("Can't reach"));
        QCOMPARE(kinds(model), QString("day bubble chips notice"));

        const QString title(100, u'x');
        const QJsonObject branch{{"branch", QJsonObject{{"at", 42}, {"title", title}}}};
        QVERIFY(openListening(chat, server, stateWith({}, branch), "42"));
        QCOMPARE(kinds(model), QString("day bubble"));
        QCOMPARE(value(model, 1, "text").toString(), L::deepHello(title.left(80)).toHtmlEscaped());
    }

    // Menus and hover buttons: go deeper only in the main chat and never on an echo; the star only on
    // the assistant's messages of a deep dive; no buttons on an echo.
    void menusAndButtons() {
        FakeServer server;
        Chat chat(server.base());
        ThreadModel model(chat);
        checkModel(&model);
        QVERIFY(
            openListening(chat, server, stateWith({item(at(0, 9), "ai", "a"), item(at(0, 10), "me", "b")})));
        appendRow(chat, echo(at(0, 11)));
        const int ai = find(model, "bubble"), me = find(model, "bubble", ai + 1),
                  local = find(model, "bubble", me + 1);
        QCOMPARE(menuActions(model, ai), (QStringList{"reply", "copy", "deep"}));
        QCOMPARE(menuActions(model, me), (QStringList{"reply", "copy", "deep"}));
        QCOMPARE(menuActions(model, local), (QStringList{"reply", "copy"}));
        QVERIFY(value(model, ai, "actions").toBool() && value(model, ai, "deeper").toBool());
        QVERIFY(!value(model, local, "actions").toBool());

        QVERIFY(openListening(chat, server,
                              stateWith({item(at(0, 9), "ai", "a"), item(at(0, 10), "me", "b")},
                                        {{"branch", QJsonObject{{"at", 42}, {"title", "t"}}}}),
                              "42"));
        const int ai2 = find(model, "bubble"), me2 = find(model, "bubble", ai2 + 1);
        QCOMPARE(menuActions(model, ai2), (QStringList{"reply", "copy", "star"}));
        QCOMPARE(menuActions(model, me2), (QStringList{"reply", "copy"}));
        QVERIFY(!value(model, ai2, "deeper").toBool());
    }

    // The badge names the first deep dive opened from a message, and only in the main chat.
    void badge() {
        FakeServer server;
        Chat chat(server.base());
        ThreadModel model(chat);
        checkModel(&model);
        const QJsonObject branches{{"branches", QJsonArray{QJsonObject{{"at", 5}, {"title", "first"}},
                                                           QJsonObject{{"at", 5}, {"title", "second"}}}}};
        QVERIFY(openListening(chat, server, stateWith({item(5, "ai", "a"), item(6, "ai", "b")}, branches)));
        const int first = find(model, "bubble"), second = find(model, "bubble", first + 1);
        QCOMPARE(value(model, first, "badgeTitle").toString(), "first");
        QCOMPARE(value(model, first, "badgeAt").toLongLong(), 5);
        QCOMPARE(value(model, second, "badgeTitle").toString(), QString());

        QVERIFY(openListening(chat, server, stateWith({item(5, "ai", "a")}, branches), "5"));
        QCOMPARE(value(model, find(model, "bubble"), "badgeTitle").toString(), QString());
    }

    // The server's copy replacing an echo is one change at the same position; nothing is inserted or
    // removed and nothing scrolls.
    void echoReplacedInPlace() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ThreadModel model(chat);
        checkModel(&model);
        appendRow(chat, item(at(0, 9), "ai", "hi"));
        appendRow(chat, echo(at(0, 10), "yo"));
        const int row = find(model, "bubble", find(model, "bubble") + 1);
        const qint64 ident = value(model, row, "ident").toLongLong();
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy toEnd(&model, &ThreadModel::toEnd);
        chat.rowModel()->replace(1, Row::item(*Item::read(item(at(0, 10) + 5, "me", "yo"))));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), row);
        QCOMPARE(value(model, row, "ident").toLongLong(), ident);
        QCOMPARE(value(model, row, "bubbleOpacity").toDouble(), 1.0);
        QCOMPARE(toEnd.count(), 0);
    }

    // Taking an echo out removes its own entries; the message after it keeps its identity.
    void echoRemovedExactly() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ThreadModel model(chat);
        checkModel(&model);
        appendRow(chat, item(at(0, 9), "ai", "a"));
        appendRow(chat, echo(at(0, 10), "mine"));
        appendRow(chat, item(at(0, 11), "ai", "c"));
        const int echoRow = find(model, "bubble", find(model, "bubble") + 1);
        const int after = find(model, "bubble", echoRow + 1);
        const qint64 afterIdent = value(model, after, "ident").toLongLong();
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy toEnd(&model, &ThreadModel::toEnd);
        chat.rowModel()->removeAt(1);
        QVERIFY(removed.count() >= 1);
        // The echo's gap and bubble went; the gap before "c" went with them (same sender again).
        QCOMPARE(removed.at(0).at(1).toInt(), echoRow - 1);
        QCOMPARE(removed.at(0).at(2).toInt(), after - 1);
        QCOMPARE(kinds(model), QString("day bubble bubble rate"));
        QCOMPARE(value(model, 2, "ident").toLongLong(), afterIdent);
        QVERIFY(value(model, 2, "joinedAbove").toBool());
        QCOMPARE(toEnd.count(), 1);
        QCOMPARE(toEnd.at(0).at(0).toBool(), true);
    }

    // A new row glides to the end, a load jumps there, a rating does not scroll.
    void scrolling() {
        FakeServer server;
        Chat chat(server.base());
        ThreadModel model(chat);
        checkModel(&model);
        QSignalSpy toEnd(&model, &ThreadModel::toEnd);
        QVERIFY(openListening(chat, server, stateWith({item(at(0, 9), "ai", "a")})));
        QVERIFY(!toEnd.isEmpty());
        QCOMPARE(toEnd.last().at(0).toBool(), false);
        toEnd.clear();
        server.setDefault("POST", "/api/feedback", {200, "{}"});
        model.rate(value(model, find(model, "bubble"), "ident").toLongLong(), 1);
        QTRY_VERIFY(chat.items().first().fb == 1);
        QCOMPARE(toEnd.count(), 0);
        appendRow(chat, item(at(0, 10), "ai", "b"));
        QCOMPARE(toEnd.count(), 1);
        QCOMPARE(toEnd.last().at(0).toBool(), true);
    }

    // Thumbs: a tap sends its rating, a tap on the lit thumb sends 0, the other thumb sends its own.
    void rating() {
        FakeServer server;
        Chat chat(server.base());
        ThreadModel model(chat);
        checkModel(&model);
        server.setDefault("POST", "/api/feedback", {200, "{}"});
        QVERIFY(openListening(chat, server, stateWith({item(at(0, 9), "ai", "a")})));
        const int rate = find(model, "rate");
        const qint64 ident = value(model, rate, "ident").toLongLong();
        QCOMPARE(value(model, rate, "up").toMap().value("icon").toString(), "hand.thumbsup");
        const auto lastV = [&] {
            return QJsonDocument::fromJson(server.requests("/api/feedback").last().body)["v"].toInt();
        };
        model.rate(ident, 1);
        QVERIFY(server.waitFor("/api/feedback", 1));
        QCOMPARE(lastV(), 1);
        QTRY_COMPARE(value(model, find(model, "rate"), "up").toMap().value("icon").toString(),
                     "hand.thumbsup.fill");
        QVERIFY(value(model, find(model, "rate"), "up").toMap().value("on").toBool());
        model.rate(ident, 1);
        QVERIFY(server.waitFor("/api/feedback", 2));
        QCOMPARE(lastV(), 0);
        QTRY_VERIFY(!chat.items().first().fb);
        model.rate(ident, -1);
        QVERIFY(server.waitFor("/api/feedback", 3));
        QCOMPARE(lastV(), -1);
    }

    // What a bubble's body holds: chips' captions, the file chip before the text, the voice row.
    void bodies() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ThreadModel model(chat);
        checkModel(&model);
        QJsonObject docItem = item(1000, "me", "see this");
        docItem.insert("doc", QJsonObject{{"name", "slides.pptx"}, {"kind", "PPTX"}, {"pages", 3}});
        QJsonObject plainDoc = item(1001, "me", "");
        plainDoc.insert("doc", QJsonObject{{"name", "a"}, {"kind", "LONGER"}, {"pages", 0}});
        QJsonObject file = item(1002, "ai", "one two  three", "file");
        QJsonObject fev = file["ev"].toObject();
        fev.insert("name", "report.final.PDF");
        file.insert("ev", fev);
        const QJsonObject unnamed = item(1003, "ai", "just text", "file");
        const QJsonObject voice = item(1004, "ai", "…", "voice");
        QJsonObject audio = voice;
        audio.insert("audio", "a/1.m4a");
        for (const QJsonObject &o : {docItem, plainDoc, file, unnamed, voice, audio})
            appendRow(chat, o);
        QList<int> bubbles;
        for (int i = 0; i < model.rowCount(); ++i)
            if (kind(model, i) == u"bubble") bubbles << i;
        QCOMPARE(value(model, bubbles[0], "doc").toMap(),
                 (QVariantMap{{"icon", "PPTX"}, {"title", "slides.pptx"}, {"sub", "3"}}));
        QCOMPARE(value(model, bubbles[1], "doc").toMap(),
                 (QVariantMap{{"icon", "LONG"}, {"title", "a"}, {"sub", ""}}));
        QCOMPARE(value(model, bubbles[2], "file").toMap(),
                 (QVariantMap{{"icon", "PDF"}, {"title", "report.final.PDF"}, {"sub", "3 words"}}));
        QVERIFY(!value(model, bubbles[2], "body").toBool());
        QVERIFY(!value(model, bubbles[3], "file").isValid());
        QVERIFY(value(model, bubbles[3], "body").toBool());
        QCOMPARE(value(model, bubbles[4], "voice").toString(), QString()); // "…" is no transcript
        QVERIFY(!value(model, bubbles[4], "playable").toBool());
        QVERIFY(value(model, bubbles[5], "playable").toBool());
        QCOMPARE(value(model, bubbles[5], "playIcon").toString(), "play.fill");
    }

    // A text too long to lay out shows cut, with a chip that saves and opens it whole as a text file; a
    // long quote is cut to what its two lines can show. Copy still takes the whole text.
    void longTextShownCut() {
        QTemporaryDir downloads;
        QList<QUrl> opened;
        ApriFile::shared().setFolder(downloads.path());
        ApriFile::shared().setOpener([&opened](const QUrl &url) { opened.append(url); });
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ThreadModel model(chat);
        checkModel(&model);
        const QString blob = QStringLiteral("QUJD").repeated(Collegamenti::mostShown);
        QJsonObject answer = item(at(0, 9), "ai", blob);
        answer.insert("reply", QJsonObject{{"at", at(0, 8)}, {"from", "me"}, {"text", blob}});
        appendRow(chat, item(at(0, 8), "me", "short"));
        appendRow(chat, answer);
        const int shortRow = find(model, "bubble"), longRow = find(model, "bubble", shortRow + 1);
        QVERIFY(!value(model, shortRow, "whole").isValid());
        QCOMPARE(value(model, longRow, "whole").toMap(),
                 (QVariantMap{{"icon", "TXT"}, {"title", "Whole message"}, {"sub", "1 words"}}));
        const QString shown = value(model, longRow, "text").toString().remove(QChar(0x200B));
        QCOMPARE(shown, blob.left(Collegamenti::mostShown) + u'…');
        QVERIFY(value(model, longRow, "quoteText").toString().size() < 1000);

        model.openWhole(value(model, longRow, "ident").toLongLong());
        const QString path = QDir(downloads.path()).filePath("Lumetto.txt");
        QTRY_COMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), blob);
        model.choose(value(model, longRow, "ident").toLongLong(), QStringLiteral("copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), blob);
        ApriFile::shared().setFolder(std::nullopt);
        ApriFile::shared().setOpener({});
    }

    // Copy puts the message text on the system clipboard; the menu's entries reach the same actions.
    void copyAndMenu() {
        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        ThreadModel model(chat);
        checkModel(&model);
        appendRow(chat, item(at(0, 9), "ai", "copy <me>"));
        const qint64 ident = value(model, find(model, "bubble"), "ident").toLongLong();
        model.choose(ident, QStringLiteral("copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), "copy <me>");
        model.choose(ident, QStringLiteral("reply"));
        QVERIFY(chat.replyTo());
        QCOMPARE(chat.replyTo()->ev.text, "copy <me>");
    }

    // Two quick taps on play fetch the voice note once.
    // The model follows each change with work on the rows around it alone: after every kind of change
    // it shows what a model built afresh on the same session shows.
    void changesMatchAFreshModel() {
        FakeServer server;
        Chat chat(server.base());
        ThreadModel model(chat);
        checkModel(&model);
        const auto same = [&] { return shown(model) == shown(ThreadModel(chat)); };

        // Long enough to come in several slices; messages every 7 minutes cross midnight and change
        // sender now and then.
        QJsonArray items;
        const qint64 first = at(14, 0);
        for (qint64 i = 0; i < 3000; ++i)
            items.append(item(first + i * 7 * 60000, i % 4 == 1 ? "me" : "ai", QStringLiteral("m%1").arg(i)));
        QVERIFY(openListening(chat, server,
                              stateWith(items, {{"branches", QJsonArray{QJsonObject{{"at", first + 7 * 60000},
                                                                                    {"title", "deep"}}}}})));
        QVERIFY(same());
        chat.notice(QStringLiteral("a notice"));
        QVERIFY(same());
        const qint64 last = first + 3000 * 7 * 60000;
        appendRow(chat, echo(last + 60000, "mine"));
        QVERIFY(same());
        // Rows put in above an echo, as the slices of an opening are when something was appended.
        chat.rowModel()->insert(chat.rows().size() - 1,
                                {Row::item(*Item::read(item(last, "ai", "above"))),
                                 Row::item(*Item::read(item(last + 1, "me", "above")))});
        QVERIFY(same());
        chat.rowModel()->replace(chat.rows().size() - 1,
                                 Row::item(*Item::read(item(last + 60001, "me", "mine"))));
        QVERIFY(same());
        chat.rowModel()->removeAt(1500);
        QVERIFY(same());
        chat.rowModel()->removeAt(0);
        QVERIFY(same());
        appendRow(chat, item(last + 120000, "ai", "reply"));
        chat.applyLine(dataLine({{"t", "feel"}, {"more", true}, {"deep", true}}));
        QVERIFY(same());
        chat.applyLine(dataLine({{"t", "writing"}}));
        chat.applyLine(dataLine({{"t", "filler"}, {"text", "hmm"}}));
        QVERIFY(same());
        chat.applyLine(dataLine({{"t", "state"}, {"s", "idle"}}));
        QVERIFY(same());
        chat.rowModel()->removeAt(chat.rows().size() - 1);
        QVERIFY(same());
        QVERIFY(openListening(chat, server,
                              stateWith(items, {{"branch", QJsonObject{{"at", 5}, {"title", "t"}}}}), "5"));
        QVERIFY(same());
    }

    void playFetchesOnce() {
        FakeServer server;
        Chat chat(server.base());
        ThreadModel model(chat);
        checkModel(&model);
        server.setDefault("GET", "/a/1.m4a", {200, "not audio", "audio/mp4", 300});
        QJsonObject voice = item(at(0, 9), "ai", "…", "voice");
        voice.insert("audio", "a/1.m4a");
        appendRow(chat, voice);
        const qint64 ident = value(model, find(model, "bubble"), "ident").toLongLong();
        model.play(ident);
        model.play(ident);
        QVERIFY(server.waitFor("/a/1.m4a", 1));
        QVERIFY(!server.waitFor("/a/1.m4a", 2, 1000));
    }
};

QTEST_MAIN(TstThreadModel)
#include "tst_thread_model.moc"
