// Renders the chat window to PNG files with a thread that holds every kind of row: the greeting of an
// empty chat, day labels, joined bubbles, a quote, a picture, document and file chips, a voice note, a
// notice, quick replies, the rating row, the filler and the typing dots; light and dark, wide and at
// the main window's minimum size, and a deep dive. With "standin" after the folder, the same window
// against the real stand-in instead, driven with the mouse and the keyboard: a question's chips, the
// hover buttons, a deep dive opened from a message and answered, in each look and in Italian. Run under
// X through scripts/shots-chat-window.
#include "App/LumettoApp.h"
#include "Buddy/BuddyScheme.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "FakeServer.h"
#include "Scatti.h"
#include "StandinFixture.h"
#include "ViewTest.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

using Scatti::wait;

// Local time in milliseconds, counted back from today, so the day labels come out the same
// whenever the pictures are taken. The same arguments give the same number within a day, and that
// number also serves as a message's key: at(1, 9, 30) marks the answer that thread() quotes and
// lists under branches, and that main opens as a deep dive.
qint64 at(int daysAgo, int hour, int minute) {
    return QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Builds one entry in the shape the chat reads from its server. Extras such as reply, image or doc
// are added by the caller afterwards.
QJsonObject message(qint64 when, const char *from, const QString &text, const char *type = "bubble") {
    return {{"at", when}, {"from", from}, {"ev", QJsonObject{{"type", type}, {"text", text}}}};
}

// A small picture as a data URL: a sunny sketch.
QString picture() {
    QImage image(240, 150, QImage::Format_RGB32);
    image.fill(QColor(0xBFE3FF));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xFFC93C));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(70, 60), 30, 30);
    p.setBrush(QColor(0x4CAF50));
    p.drawRect(0, 110, 240, 40);
    // Painting has to end before the image is encoded. The PNG then travels inside the message
    // itself, so the fake server need not serve a file for it.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The server's whole answer for the main chat. Entries run from three days ago through yesterday
// to today to bring up the day labels, and the assistant's two messages at 9:30 and 9:31 follow
// each other so that their bubbles join.
QByteArray thread() {
    QJsonArray items;
    items.append(message(at(3, 18, 0), "ai", "ciao! what are we studying today?"));
    items.append(message(at(3, 18, 1), "me", "photosynthesis, the light part"));
    QJsonObject answer = message(at(1, 9, 30), "ai", "light hits chlorophyll and splits water.");
    items.append(answer);
    items.append(message(at(1, 9, 31), "ai",
                         "more on it at en.wikipedia.org/wiki/Photosynthesis or "
                         "write to prof@school.it"));
    QJsonObject reply = message(at(0, 10, 0), "me", "so the oxygen comes from water, not CO2?");
    // The quote repeats the time, sender and text of the answer above, so the three must change
    // together with it.
    reply.insert("reply", QJsonObject{{"at", at(1, 9, 30)},
                                      {"from", "ai"},
                                      {"text", "light hits chlorophyll and splits water."}});
    items.append(reply);
    QJsonObject photo = message(at(0, 10, 1), "me", "this is my drawing");
    photo.insert("image", picture());
    items.append(photo);
    QJsonObject doc = message(at(0, 10, 2), "me", "");
    doc.insert("doc", QJsonObject{{"name", "chapter 4.pdf"}, {"kind", "PDF"}, {"pages", 12}});
    items.append(doc);
    QJsonObject file =
        message(at(0, 10, 3), "ai", "Light reactions: water is split, oxygen is released.", "file");
    QJsonObject ev = file["ev"].toObject();
    ev.insert("name", "summary.md");
    file.insert("ev", ev);
    items.append(file);
    QJsonObject voice = message(at(0, 10, 4), "ai", "yes: every O2 comes from H2O", "voice");
    voice.insert("audio", "/audio/1.m4a");
    items.append(voice);
    return QJsonDocument(
               QJsonObject{{"items", items},
                           {"branches", QJsonArray{QJsonObject{{"at", at(1, 9, 30)},
                                                               {"title", "Why is chlorophyll green?"}}}},
                           {"left", 3}})
        .toJson(QJsonDocument::Compact);
}

// The real app against the real stand-in, in each look: what a user meets at the smallest size and wide.
int againstStandin(const QDir &out) {
    if (qEnvironmentVariableIsEmpty("LUMETTO_STANDIN")) qputenv("LUMETTO_STANDIN", LUMETTO_STANDIN);
    Standin standin;
    // A conversation of yesterday that one message of today continues: a link, a file the assistant
    // offers and a document the user sent.
    QJsonArray items;
    items.append(message(at(1, 18, 0), "me", "can you explain photosynthesis?"));
    items.append(
        message(at(1, 18, 1), "ai",
                "sure: plants turn light, water and CO2 into sugar and oxygen. the light part happens "
                "in the thylakoids. more at en.wikipedia.org/wiki/Photosynthesis"));
    QJsonObject doc = message(at(1, 18, 2), "me", "here are my notes");
    doc.insert("doc", QJsonObject{{"name", "biology chapter 4 with a rather long file name.pdf"},
                                  {"kind", "PDF"},
                                  {"pages", 12}});
    items.append(doc);
    QJsonObject file =
        message(at(1, 18, 3), "ai", "Light reactions: water is split, oxygen is released.", "file");
    QJsonObject ev = file["ev"].toObject();
    ev.insert("name", "summary.txt");
    file.insert("ev", ev);
    items.append(file);
    // Written before the start so that the server has the conversation from its first request on.
    // Its address, in turn, is put in the environment before the app is shown.
    standin.writeData(QStringLiteral("conversations/main.json"),
                      QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact));
    if (!standin.start()) {
        std::fprintf(stderr, "shots-chat-window: the stand-in did not start\n");
        return 1;
    }
    qputenv("LUMETTO_SERVER", standin.base().toUtf8());
    Scatti::impostazioni(true);
    Defaults &d = Defaults::shared();

    QQmlApplicationEngine engine;
    QQuickWindow *window = LumettoApp::shared().mostra(engine);
    if (!window) return 1;
    Chat &chat = Chat::shared();
    LumettoApp::shared().lancia();
    // Counts the steps that went wrong and becomes the exit status. A failed step does not stop
    // the run, so one missing picture leaves the others to be taken.
    int failures = 0;
    auto attendi = [&](const char *what, const std::function<bool()> &arrived) {
        if (waitUntil(arrived, 30000)) return true;
        std::fprintf(stderr, "shots-chat-window: gave up waiting for %s\n", what);
        ++failures;
        return false;
    };
    auto item = [&](const char *name) {
        return ViewTest::named(window->contentItem(), QString::fromLatin1(name)).value(0);
    };
    // Types through the real field, one key event per character, so text is limited to what
    // Latin-1 can hold. Without the field it counts a failure and leaves at once.
    auto scrivi = [&](const QString &text) {
        QQuickItem *field = item("field");
        if (!field) return ++failures, void();
        field->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
        // Several signs together mean that the answer is complete. The thread already ends with an
        // assistant message before anything is typed, so the last item alone would end the wait at
        // once; the user's own text must also have come back as an entry that is no longer local,
        // and the chat must be idle with the typing over.
        attendi("the answer", [&] {
            const QList<Item> all = chat.items();
            return !all.isEmpty() && !all.last().mine() && !all.last().isLocal() && !chat.typing() &&
                   chat.state() == u"idle" && std::any_of(all.cbegin(), all.cend(), [&](const Item &i) {
                       return i.mine() && !i.isLocal() && i.ev.text == text;
                   });
        });
        wait(600);
    };
    // Each look at the smallest size and wide, light and dark, the thread at its end.
    auto ogniAspetto = [&](const QString &name, const std::function<void()> &prima = {}) {
        for (const QSize size : {QSize(380, 560), QSize(1400, 880)})
            for (const bool scuro : {false, true}) {
                window->resize(size);
                d.set("aspetto", scuro ? "scuro" : "chiaro");
                wait(400);
                // A new size wraps the text afresh and changes the thread's height, so the scroll
                // to the end comes after the wait. prima runs later still, because it looks for
                // rows where they now stand. A call makes four pictures, with names such as
                // standin-chips-min-dark.
                if (QQuickItem *thread = item("thread"))
                    QMetaObject::invokeMethod(thread, "positionViewAtEnd");
                if (prima) prima();
                wait(900);
                const QString file =
                    QStringLiteral("standin-%1-%2-%3")
                        .arg(name, size.width() < 500 ? "min" : "wide", scuro ? "dark" : "light");
                if (!Scatti::salva(window, out, file.toUtf8().constData())) ++failures;
            }
    };
    attendi("the conversation", [&] { return chat.loaded() && chat.items().size() == 4; });
    scrivi(QStringLiteral("help me decide something"));
    ogniAspetto(QStringLiteral("chips"));
    // The pointer over the question, then over the user's message above it: their hover buttons.
    for (const bool mine : {false, true})
        ogniAspetto(mine ? QStringLiteral("hover-own") : QStringLiteral("hover"), [&, mine] {
            // Picks the lowest bubble in view that belongs to the wanted side and whose entry
            // allows actions: of tops at 120, 310 and 460 it takes 460. The search runs again for
            // each look, since resizing moves the rows. When none fits, the pointer stays where it
            // was.
            QQuickItem *over = nullptr;
            for (QQuickItem *b : ViewTest::named(item("thread"), QStringLiteral("bubble")))
                if (ViewTest::shown(b) && b->property("mine").toBool() == mine &&
                    b->property("entry").value<QObject *>()->property("actions").toBool() &&
                    (!over || b->mapToScene({}).y() > over->mapToScene({}).y()))
                    over = b;
            if (over)
                QTest::mouseMove(window, over->mapToScene({over->width() / 2, over->height() / 2}).toPoint());
        });
    QTest::mouseMove(window, QPoint(2, 2));
    // The deep dive of the first answer, opened as its magnifier does, and a message answered there.
    const qint64 first = chat.items().at(1).at;
    chat.open(QString::number(first));
    // The main chat was loaded already, so being loaded proves nothing by itself; the wait also
    // asks for the branch.
    attendi("the deep dive", [&] { return chat.loaded() && chat.c() && chat.branch(); });
    scrivi(QStringLiteral("why oxygen"));
    ogniAspetto(QStringLiteral("deep-dive"));
    d.set("lingua", "it");
    window->resize(380, 560);
    wait(900);
    if (!Scatti::salva(window, out, "standin-deep-dive-min-light-it")) ++failures;
    d.set("lingua", "en");
    return failures;
}

} // namespace

int main(int argc, char *argv[]) {
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    const QDir out = Scatti::cartella(argc, argv);
    if (argc > 2 && QByteArray(argv[2]) == "standin") return againstStandin(out);

    FakeServer server;
    // With no entries the chat shows its greeting; this answer holds until fill queues a thread.
    // The address has to be in the environment before the app is shown.
    server.setDefault("GET", "/api/state", {200, "{\"items\": []}"});
    server.setDefault("GET", "/lezione", {404});
    qputenv("LUMETTO_SERVER", server.base().toUtf8());

    Scatti::impostazioni(true);
    Defaults &d = Defaults::shared();

    QQmlApplicationEngine engine;
    QQuickWindow *window = LumettoApp::shared().mostra(engine);
    if (!window) return 1;
    Chat &chat = Chat::shared();
    wait(1500);

    int failures = 0;
    // The waits around setup let the resize settle first and the change take effect before the
    // picture. Nothing is reset between calls: scroll position, look and chat carry over, so later
    // pictures depend on the order of the earlier ones.
    auto shot = [&](const char *name, QSize size, const std::function<void()> &setup) {
        window->resize(size);
        wait(300);
        setup();
        wait(1500);
        if (!Scatti::salva(window, out, name)) ++failures;
    };

    shot("empty-main", {1100, 760}, [] {});
    // The answer has to be queued before open asks for it, and the wait lets it arrive before the
    // extra rows go in at the end.
    auto fill = [&] {
        server.queue("GET", "/api/state", {200, thread()});
        chat.open(std::nullopt);
        wait(800);
        chat.notice(QStringLiteral("Can't reach Lumetto. Check your connection."));
        QJsonObject question = message(at(0, 10, 6), "ai", "want the dark reactions next?", "question");
        QJsonObject ev = question["ev"].toObject();
        ev.insert("quick_replies", QJsonArray{"yes please", "not now"});
        question.insert("ev", ev);
        question.insert("fb", 1);
        // The question goes straight into the row model, without a round trip to the server, and
        // the two lines after it are fed in as if they had come from the event stream.
        chat.rowModel()->append(Row::item(*Item::read(question)));
        chat.applyLine(R"(data: {"t": "writing"})");
        chat.applyLine(R"(data: {"t": "filler", "text": "checking my notes…"})");
    };
    shot("thread-light", {1100, 900}, fill);
    auto *list = window->findChild<QQuickItem *>(QStringLiteral("thread"));
    shot("thread-top-light", {1100, 900},
         [&] { QMetaObject::invokeMethod(list, "positionViewAtBeginning"); });
    shot("thread-top-dark", {1100, 900}, [&] { d.set("aspetto", "scuro"); });
    shot("thread-dark", {1100, 900}, [&] { QMetaObject::invokeMethod(list, "positionViewAtEnd"); });
    shot("minimum-size-dark", {380, 560}, [] {});
    shot("minimum-size-light", {380, 560}, [&] { d.set("aspetto", "chiaro"); });
    shot("deep-dive", {1100, 760}, [&] {
        server.queue(
            "GET", "/api/state",
            {200,
             QJsonDocument(
                 QJsonObject{
                     {"items", QJsonArray{message(at(0, 11, 0), "ai", "chlorophyll reflects green light")}},
                     {"branch", QJsonObject{{"at", at(1, 9, 30)}, {"title", "Why is chlorophyll green?"}}}})
                 .toJson(QJsonDocument::Compact)});
        chat.open(QString::number(at(1, 9, 30)));
        wait(500);
        chat.applyLine(R"(data: {"t": "feel", "more": true, "deep": true})");
        // first() needs a non-empty list, so the wait after open has to be long enough for the
        // queued answer to arrive.
        Item reply = chat.items().first();
        chat.setReplyTo(reply);
    });
    shot("deep-dive-dark", {1100, 760}, [&] { d.set("aspetto", "scuro"); });
    // Lives until main returns, so the picker's folder still exists in both pictures; it is
    // deleted afterwards with its files.
    QTemporaryDir files;
    for (const char *n : {"chapter 4.pdf", "notes.txt", "photo.jpg"}) {
        QFile f(files.filePath(QString::fromUtf8(n)));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    QObject *picker = window->findChild<QObject *>(QStringLiteral("picker"));
    for (const char *look : {"scuro", "chiaro"}) {
        // The second letter tells the looks apart: scuro has c and gives picker-dark, chiaro has h
        // and gives picker-light.
        shot(look[1] == 'c' ? "picker-dark" : "picker-light", {1100, 760}, [&] {
            d.set("aspetto", look);
            picker->setProperty("currentFolder", QUrl::fromLocalFile(files.path()));
            picker->setProperty("selectedFile", QUrl::fromLocalFile(files.filePath("notes.txt")));
            QMetaObject::invokeMethod(picker, "open");
        });
        QMetaObject::invokeMethod(picker, "close");
    }
    return failures;
}
