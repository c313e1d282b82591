// The bug report form against the real stand-in (which keeps every report in bugs.jsonl) and against a
// scripted server for the failures: the exact body, the picture of the first framed window wider than
// 500, success only on 200, and a server that never answers.
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/QmlModule.h"
#include "FakeServer.h"
#include "Impostazioni/Impostazioni.h"
#include "Impostazioni/Segnalazione.h"
#include "Kit/Ink.h"
#include "StandinFixture.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>
#include <string_view>

namespace {

// The form and the flag outlive the task: send() waits for it.
QCoro::Task<> sendAndMark(Segnalazione *form, bool *done) {
    // The flag goes up when the attempt has ended, whether it succeeded or not, so a test learns
    // the outcome from `stato()` and not from `send()` returning true.
    co_await form->invia();
    *done = true;
}

// Runs one send to its end. The 60 seconds must stay above the waits the tests give the form, or a
// slow failure would show here as a send that never ended.
bool send(Segnalazione &form) {
    bool done = false;
    sendAndMark(&form, &done);
    return waitUntil([&] { return done; }, 60000);
}

} // namespace

class TstSegnalazione : public QObject {
    Q_OBJECT

    Standin standin;

    // The reports the stand-in has kept, oldest first.
    QList<QJsonObject> reports() const {
        QList<QJsonObject> out;
        QFile file(standin.dataFolder() + "/bugs.jsonl");
        if (!file.open(QIODevice::ReadOnly)) return out;
        // A line end after the last report makes `split` return one empty piece more: `{..}\n`
        // gives two pieces and one report.
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object();
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(standin.start());
        qputenv("LUMETTO_SERVER", standin.base().toUtf8());
        QCOMPARE(Chat::shared().server(), standin.base());
        // The tests compare status texts in English, so the language is fixed here and put back by
        // the test that changes it.
        Defaults::shared().set("lingua", "en");
    }

    void blankTextCannotBeSent() {
        Segnalazione form;
        QVERIFY(!form.puoMandare());
        // Spaces, tabs and line ends alone count as blank, while the same characters around a word
        // do not, as the last check shows.
        form.setTesto(" \n\t ");
        QVERIFY(!form.puoMandare());
        form.setTesto(" \nit froze\n");
        QVERIFY(form.puoMandare());
    }

    void withoutPictureFiveKeysAndTheTextUntrimmed() {
        Segnalazione form;
        form.setFoto(false);
        form.setTesto("\n  the chat froze  \n");
        QVERIFY(send(form));
        QCOMPARE(form.stato(), QString("Thanks! It arrived."));
        // Success empties the text, which makes the form blank again: the button goes off and
        // `manda()` refuses, so the same report is not sent twice.
        QCOMPARE(form.testo(), QString());
        QVERIFY(form.puoMandare() == false && !form.manda());
        const QJsonObject report = reports().constLast();
        // `keys()` returns the names sorted, so the expected list is alphabetical. An `immagine`
        // key would show up here as a sixth.
        QCOMPARE(report.keys(), (QStringList{"app", "lingua", "sistema", "testo", "versione"}));
        QCOMPARE(report["testo"].toString(), QString("\n  the chat froze  \n"));
        QCOMPARE(report["app"].toString(), QString("Lumetto Linux"));
        QCOMPARE(report["versione"].toString(), QString(LUMETTO_TEST_VERSION));
        QCOMPARE(report["lingua"].toString(), QString("en"));
        QVERIFY(report["sistema"].toString().contains("; Linux "));

        // The same form sends again after a success, and the new language is picked up without
        // building another form: both the status text and the reported `lingua` follow it.
        Defaults::shared().set("lingua", "it");
        form.setTesto("si blocca");
        QVERIFY(send(form));
        QCOMPARE(form.stato(), QString("Grazie! È arrivato."));
        QCOMPARE(reports().constLast()["lingua"].toString(), QString("it"));
        Defaults::shared().set("lingua", "en");
    }

    // The window pictured is the first visible framed one wider than 500; a frameless one (the
    // onboarding) is passed over.
    void pictureOfTheMainWindow_data() {
        // The two rows sit on either side of the limit: 501 is wide enough, 500 is not.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("pictured");
        QTest::newRow("501") << 501 << true;
        QTest::newRow("500") << 500 << false;
    }
    void pictureOfTheMainWindow() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        QFETCH(int, width);
        QFETCH(bool, pictured);
        QQuickWindow frameless;
        frameless.setFlags(Qt::Window | Qt::FramelessWindowHint);
        // Wide enough to qualify and shown first, so a choice made by width alone would take this
        // window and the picture's size would give it away.
        frameless.resize(900, 600);
        frameless.show();
        QQuickWindow main;
        main.setColor(Qt::darkCyan);
        main.resize(width, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The resize reaches the window through the X server, so the width is waited for before
        // the form measures it.
        QTRY_COMPARE(main.width(), width);

        const int before = int(reports().size());
        Segnalazione form;
        form.setTesto("look");
        // A new form has the picture switched on, so this test does not set it.
        QVERIFY(form.foto());
        QVERIFY(send(form));
        QCOMPARE(form.stato(), QString("Thanks! It arrived."));
        QCOMPARE(reports().size(), before + 1);
        const QJsonObject report = reports().constLast();
        // Without a suitable window the report still arrives and succeeds, only without the
        // `immagine` key.
        QCOMPARE(report.contains("immagine"), pictured);
        if (!pictured) return;
        const QString url = report["immagine"].toString();
        const QString prefix = "data:image/jpeg;base64,";
        QVERIFY(url.startsWith(prefix));
        const QByteArray jpeg = QByteArray::fromBase64(url.mid(prefix.size()).toLatin1());
        // The two bytes that open every JPEG file: the data must be what the prefix declares,
        // before the decoder is asked.
        QVERIFY(jpeg.startsWith("\xff\xd8"));
        const QImage picture = QImage::fromData(jpeg, "JPEG");
        // The picture is in device pixels: at a ratio of 2 the window of 501 by 400 gives 1002 by
        // 800.
        QCOMPARE(picture.size(), QSize(width, 400) * main.devicePixelRatio());
    }

    void onlyTwoHundredCounts_data() {
        // 201 and 204 are successes in HTTP, yet the form takes them as failures just like 500.
        QTest::addColumn<int>("status");
        QTest::newRow("201") << 201;
        QTest::newRow("204") << 204;
        QTest::newRow("500") << 500;
    }
    void onlyTwoHundredCounts() {
        QFETCH(int, status);
        FakeServer server;
        server.queue("POST", "/api/bug", {status, "{}"});
        Segnalazione form;
        form.setServer(server.base());
        form.setFoto(false);
        form.setTesto("it froze");
        QVERIFY(send(form));
        // One request and no more: the form does not retry by itself.
        QCOMPARE(server.count("/api/bug"), 1);
        QCOMPARE(server.requests("/api/bug").at(0).header("content-type"), QByteArray("application/json"));
        QCOMPARE(form.stato(), QString("It didn't go through, try again in a moment."));
        // After a failure the text stays and the form can be sent again, so the user loses
        // nothing.
        QCOMPARE(form.testo(), QString("it froze"));
        QVERIFY(form.puoMandare());
    }

    void silentServerTimesOut() {
        FakeServer server;
        // The reply is held back for 600 seconds, longer than the 60 that `send()` allows, so the
        // test can pass only if the form gives up by itself after its 300 ms.
        server.queue("POST", "/api/bug", {200, "{}", "application/json", 600000});
        Segnalazione form;
        form.setServer(server.base());
        form.setAttesa(std::chrono::milliseconds(300));
        form.setFoto(false);
        form.setTesto("it froze");
        QVERIFY(send(form));
        QCOMPARE(form.stato(), QString("It didn't go through, try again in a moment."));
        QCOMPARE(form.testo(), QString("it froze"));
    }

    void malformedServerFailsQuietly() {
        Segnalazione form;
        // No request can be made to this address, and the task must still finish, with the same
        // message as any other failure.
        form.setServer("not a url");
        form.setFoto(false);
        form.setTesto("it froze");
        QVERIFY(send(form));
        QCOMPARE(form.stato(), QString("It didn't go through, try again in a moment."));
    }

    // The form in the settings window: an editor at least 140 points high, Send filled with the accent,
    // and Return sends from anywhere but the editor, where it starts a new line.
    void formInTheWindow() {
        // Declared before the component and the window so that it is destroyed after them.
        QQmlEngine engine;
        QQmlComponent component(&engine, qmlFile("Impostazioni/ImpostazioniWindow.qml"));
        std::unique_ptr<QObject> object(component.create());
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        Impostazioni::shared().setScheda("bug");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        // Key presses go to the item with the active focus, which needs an active window.
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 15000);
        auto *riquadro = window->findChild<QQuickItem *>("riquadro");
        auto *editor = window->findChild<QQuickItem *>("testo");
        auto *manda = window->findChild<QQuickItem *>("manda");
        auto *foto = window->findChild<QQuickItem *>("foto");
        QVERIFY(riquadro && editor && manda && foto);
        // Layouts set their sizes while polishing, so the heights below mean nothing before this.
        QVERIFY(QQuickTest::qWaitForPolish(window));
        QVERIFY2(riquadro->height() >= 140, qPrintable(QString::number(riquadro->height())));
        // The box and the button are compared in scene coordinates, since their own positions are
        // relative to their parents.
        QVERIFY(riquadro->mapRectToScene({0, 0, riquadro->width(), riquadro->height()}).bottom() <
                manda->mapRectToScene({0, 0, manda->width(), manda->height()}).top());
        QVERIFY(manda->mapRectToScene({0, 0, manda->width(), manda->height()}).bottom() <= window->height());

        editor->forceActiveFocus();
        for (const char c : std::string_view("it froze"))
            QTest::keyClick(window, c);
        QVERIFY(manda->isEnabled());
        auto *fondo = manda->property("background").value<QQuickItem *>();
        QCOMPARE(fondo->property("color").value<QColor>(), Ink::shared().blue());

        const qsizetype before = reports().size();
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(editor->property("text").toString(), QString("it froze\n"));
        // A send started by mistake needs time to reach the file; without the pause the unchanged
        // count would prove nothing.
        QTest::qWait(200);
        QCOMPARE(reports().size(), before);

        foto->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(reports().size(), before + 1, 30000);
        // The line end typed in the editor is part of the report, because the text is sent
        // untrimmed.
        QCOMPARE(reports().last().value("testo").toString(), QString("it froze\n"));
        // The report is in the file before the form has handled the reply, so the emptied editor
        // is waited for separately.
        QTRY_COMPARE_WITH_TIMEOUT(editor->property("text").toString(), QString(), 15000);
    }

    // The stand-in refuses what is not a report and keeps nothing of it.
    void standinRefusesOtherBodies() {
        const qsizetype before = reports().size();
        // Three bodies, each wrong in its own way: not an object, `testo` that is not a string,
        // and no `testo` at all.
        QCOMPARE(httpPostBytes(standin.url("/api/bug"), "[1]").status, std::optional(400));
        QCOMPARE(httpPostBytes(standin.url("/api/bug"), R"({"testo": 3})").status, std::optional(400));
        QCOMPARE(httpPostBytes(standin.url("/api/bug"), R"({"app": "x"})").status, std::optional(400));
        QCOMPARE(reports().size(), before);
    }
};

QTEST_MAIN(TstSegnalazione)
#include "tst_segnalazione.moc"
