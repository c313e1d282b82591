// Attachments and voice notes in the real main window against the real stand-in: a photo, a PDF, a
// Word and a PowerPoint file and a .py file each end in their bubble and the stand-in's answer (through
// the picker and dropped on the chat, a drop answered as a copy); a drop that sends nothing answers
// that nothing was done; a voice note recorded from a private microphone is sent and its
// voice row plays it back; closing the window or quitting in the middle of a note breaks nothing and
// leaves no file. With LUMETTO_SHOTS set, pictures of the window go to that folder.
#include "Chat/Chat.h"
#include "ChatView/ChatScreen.h"
#include "Fixtures.h"
#include "Kit/Ink.h"
#include "MainWindowTest.h"
#include "MicrofonoFinto.h"
#include "StandinFixture.h"
#include "ViewTest.h"

#include <QDir>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace ViewTest;
using fixture::Members;

class TstAllegatiE2e : public QObject {
    Q_OBJECT

    // A start may try the microphone four times in 20 s (see Registratore); a busy machine adds to that.
    static constexpr int startLimit = 30000;

    MicrofonoFinto mic;
    Standin standin;
    QTemporaryDir dir;
    MainWindowTest mainWindow;
    QQuickWindow *window = nullptr;

    QString path(const QString &name) const { return dir.filePath(name); }
    // This process's voice-note files.
    static QStringList recordings() {
        return QDir(Registratore::cartella())
            .entryList({QStringLiteral("vocale-%1-*").arg(QCoreApplication::applicationPid())}, QDir::Files);
    }
    QQuickItem *thread() const { return window->findChild<QQuickItem *>("thread"); }
    ChatScreen *screen() const { return window->findChild<ChatScreen *>(); }

    void shot(const QString &name) const {
        const QString folder = qEnvironmentVariable("LUMETTO_SHOTS");
        if (folder.isEmpty()) return;
        QTest::qWait(300); // animations settle for the picture only
        window->grabWindow().save(folder + u'/' + name + QStringLiteral(".png"));
    }

    // The newest bubble of mine, confirmed by the server, and the stand-in's first answer to it.
    static std::optional<Item> confirmedLast() {
        const QList<Item> items = Chat::shared().items();
        for (qsizetype i = items.size() - 1; i >= 0; --i)
            if (items.at(i).mine()) return items.at(i).isLocal() ? std::nullopt : std::optional(items.at(i));
        return std::nullopt;
    }
    static QString answerTo(const Item &mine) {
        for (const Item &i : Chat::shared().items())
            if (!i.mine() && i.at > mine.at) return i.ev.text;
        return {};
    }
    static bool settled() {
        const Chat &chat = Chat::shared();
        return confirmedLast() && !chat.items().last().mine() && !chat.typing() && chat.state() == u"idle";
    }

    // Drags the file over the chat and drops it there, as a file manager does: what the file manager is
    // told was done.
    Qt::DropAction dropOnChat(const QString &file,
                              Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at =
            thread()->mapToScene(QPointF(thread()->width() / 2, thread()->height() / 2)).toPoint();
        return mainWindow.drop(at, data, offered);
    }

    // Clicks attach and answers the picker with the file.
    void pick(const QString &file) {
        QObject *picker = window->findChild<QObject *>("picker");
        QVERIFY(picker);
        click(item(window, "attach"));
        QTRY_VERIFY(picker->property("visible").toBool());
        shot(QStringLiteral("picker"));
        // The dialog's own file list is not driven here: it closes, and reports the file as chosen.
        QMetaObject::invokeMethod(picker, "close");
        QTRY_VERIFY(!picker->property("visible").toBool());
        picker->setProperty("selectedFile", QUrl::fromLocalFile(file));
        QMetaObject::invokeMethod(picker, "accepted");
    }

private slots:
    void initTestCase() {
        QVERIFY2(mic.start(), qPrintable(mic.errore));
        QVERIFY(standin.start());
        QVERIFY(mainWindow.open(standin.base()));
        window = mainWindow.window;

        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(QColor(0x4C, 0xAF, 0x50));
        QVERIFY(photo.save(path("photo.jpg"), "JPEG", 90));
        QVERIFY(fixture::pdf(path("notes.pdf"), {"Photosynthesis", "Light reactions", "Calvin cycle"}));
        QVERIFY(
            fixture::zip(path("essay.docx"),
                         Members{{"word/document.xml", fixture::docxXml("<w:p><w:t>My essay</w:t></w:p>")}}));
        QVERIFY(
            fixture::zip(path("deck.pptx"), Members{{"ppt/slides/slide1.xml", fixture::slideXml("Cells")},
                                                    {"ppt/slides/slide2.xml", fixture::slideXml("Atoms")}}));
        QVERIFY(fixture::write(path("hello.py"), "print('hello')\n"));
    }
    void cleanupTestCase() { mainWindow.close(); }

    void attachments_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("bubblePart"); // what the bubble shows: "picture" or "docChip"
        QTest::addColumn<QString>("answer");
        QTest::newRow("photo") << "photo.jpg" << false << "picture"
                               << "got your picture (1024×768)";
        QTest::newRow("pdf") << "notes.pdf" << false << "docChip"
                             << "got your PDF “notes.pdf”, 3 pages";
        QTest::newRow("docx dropped") << "essay.docx" << true << "docChip"
                                      << "got your DOCX “essay.docx”";
        QTest::newRow("pptx") << "deck.pptx" << false << "docChip"
                              << "got your PPTX “deck.pptx”, 2 pages";
        QTest::newRow("py dropped") << "hello.py" << true << "docChip"
                                    << "got your PY “hello.py”";
        QTest::newRow("photo dropped") << "photo.jpg" << true << "picture"
                                       << "got your picture (1024×768)";
    }
    void attachments() {
        QFETCH(QString, name);
        QFETCH(bool, dropped);
        QFETCH(QString, bubblePart);
        QFETCH(QString, answer);
        const qsizetype before = Chat::shared().items().size();
        screen()->setText(QStringLiteral("have a look"));
        if (dropped)
            QCOMPARE(dropOnChat(path(name)), Qt::CopyAction); // never "moved": the original stays
        else
            pick(path(name));
        QTRY_VERIFY_WITH_TIMEOUT(Chat::shared().items().size() > before + 1 && settled(), 30000);
        const Item mine = *confirmedLast();
        QCOMPARE(mine.ev.text, "have a look");
        QCOMPARE(screen()->text(), "");
        QVERIFY2(answerTo(mine).startsWith(answer), qPrintable(answerTo(mine)));
        // The last bubble of mine shows the picture or the document chip.
        QTRY_VERIFY([&] {
            const QList<QQuickItem *> parts = named(thread(), bubblePart);
            return std::any_of(parts.cbegin(), parts.cend(), [](QQuickItem *i) { return shown(i); });
        }());
        if (bubblePart == u"docChip")
            QCOMPARE(mine.doc->name, name);
        else
            QVERIFY(mine.image && mine.image->startsWith("data:image/jpeg;base64,"));
        shot(QStringLiteral("attach-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // A drop that sends nothing tells the file manager nothing was done, and keeps the typed text: a
    // folder (the user is told), a drag that offers only a move, and no file at all.
    void refusedDropsReportNoAction() {
        QVERIFY(QDir().mkpath(path("folder")));
        screen()->setText(QStringLiteral("kept"));
        const auto emptied = qScopeGuard([this] { screen()->setText(QString()); }); // the mic's mode next
        const qsizetype before = Chat::shared().rows().size();
        QCOMPARE(dropOnChat(path("folder")), Qt::IgnoreAction);
        QTRY_COMPARE(Chat::shared().rows().size(), before + 1);
        QVERIFY(Chat::shared().rows().last().asNotice());
        QCOMPARE(dropOnChat(path("hello.py"), Qt::MoveAction), Qt::IgnoreAction);
        QMimeData text;
        text.setText(QStringLiteral("just words"));
        QCOMPARE(mainWindow.drop(thread()->mapToScene(QPointF(10, 10)).toPoint(), text), Qt::IgnoreAction);
        QCOMPARE(screen()->text(), QStringLiteral("kept"));
        QCOMPARE(Chat::shared().rows().size(), before + 1); // nothing sent
    }

    // The mic records, the row shows the seconds, the send button stops and sends; the stand-in tells
    // the seconds and its voice row plays the note back.
    void voiceNote() {
        ChatScreen &s = *screen();
        QQuickItem *send = item(window, "send");
        click(send);
        QTRY_VERIFY_WITH_TIMEOUT(s.rec()->on(), startLimit);
        QTRY_VERIFY(shown(item(window, "recording")));
        QVERIFY(!shown(item(window, "field")));
        QTRY_VERIFY_WITH_TIMEOUT(s.rec()->secondi() >= 2, 15000);
        QCOMPARE(s.recTime(), QStringLiteral("0:%1").arg(s.rec()->secondi(), 2, 10, QLatin1Char('0')));
        shot(QStringLiteral("recording-light"));
        Ink::shared().setScuro(true);
        shot(QStringLiteral("recording-dark"));
        Ink::shared().setScuro(false);
        click(send);
        QVERIFY(!s.rec()->on());
        QTRY_VERIFY_WITH_TIMEOUT(settled() && confirmedLast()->ev.type == u"voice", 30000);
        const Item mine = *confirmedLast();
        QVERIFY(mine.audio);
        QVERIFY2(answerTo(mine).startsWith("got your voice note: "), qPrintable(answerTo(mine)));
        const int seconds = answerTo(mine).mid(21).section(u' ', 0, 0).toInt();
        QVERIFY2(seconds >= 1 && seconds <= 20, qPrintable(answerTo(mine)));

        // Its row plays it: the play icon turns to pause while it plays, and back at its end.
        QQuickItem *play = nullptr;
        QTRY_VERIFY((play = [&]() -> QQuickItem * {
            for (QQuickItem *i : named(thread(), QStringLiteral("play")))
                if (shown(i)) return i;
            return nullptr;
        }()));
        click(play);
        QTRY_COMPARE_WITH_TIMEOUT(play->property("name").toString(), "pause.fill", 15000);
        shot(QStringLiteral("voice-playing"));
        QTRY_COMPARE_WITH_TIMEOUT(play->property("name").toString(), "play.fill", 20000);
    }

    // Closing the window in the middle of a note breaks nothing: the note's file goes, nothing is sent,
    // and the next window records again.
    void closedWhileRecording() {
        const qsizetype before = Chat::shared().items().size();
        click(item(window, "send"));
        QTRY_VERIFY_WITH_TIMEOUT(screen()->rec()->on(), startLimit);
        QCOMPARE(recordings().size(), 1);
        mainWindow.close();
        QVERIFY(recordings().isEmpty());

        QVERIFY(mainWindow.open(standin.base()));
        window = mainWindow.window;
        click(item(window, "send"));
        QTRY_VERIFY_WITH_TIMEOUT(screen()->rec()->on(), startLimit);
        screen()->rec()->ferma(false);
        QTRY_VERIFY_WITH_TIMEOUT(recordings().isEmpty(), 15000);
        QCOMPARE(Chat::shared().items().size(), before);
    }

    // Quitting in the middle of a note drops it: the recorder has stopped, and left no file, by the time
    // the application's event loop has returned. Last, since the application has quit.
    void quitWhileRecording() {
        const qsizetype before = Chat::shared().items().size();
        click(item(window, "send"));
        QTRY_VERIFY_WITH_TIMEOUT(screen()->rec()->on(), startLimit);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!screen()->rec()->on());
        QVERIFY(!screen()->rec()->inAvvio());
        QVERIFY(recordings().isEmpty());
        QCOMPARE(Chat::shared().items().size(), before);
    }
};

QTEST_MAIN(TstAllegatiE2e)
#include "tst_allegati_e2e.moc"
