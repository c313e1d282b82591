// Voice notes recorded from a real (private) PulseAudio source fed with a tone: the 0.7 s minimum, the
// posted AAC file and its length, the 60 s stop, and starts that are pending or cancelled.
#include "Allegati/Registratore.h"
#include "Chat/Chat.h"
#include "ChatView/ChatScreen.h"
#include "ChatView/ThreadModel.h"
#include "Core/Defaults.h"
#include "FakeServer.h"
#include "MicrofonoFinto.h"

#include <QAudioDecoder>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The objectTypeIndication of the first MPEG-4 elementary stream descriptor: 0x40 is AAC (0x6B MP3).
int objectType(const QByteArray &mp4) {
    qsizetype at = mp4.indexOf("esds");
    if (at < 0) return -1;
    at += 4 + 4; // the type, then version and flags
    const auto skipLength = [&] {
        while (at < mp4.size() && (uchar(mp4.at(at)) & 0x80))
            ++at;
        ++at;
    };
    if (at >= mp4.size() || mp4.at(at) != 0x03) return -1;
    ++at;
    skipLength();
    at += 3; // ES_ID and flags
    if (at >= mp4.size() || mp4.at(at) != 0x04) return -1;
    ++at;
    skipLength();
    return at < mp4.size() ? uchar(mp4.at(at)) : -1;
}

struct Decoded {
    double seconds = 0;
    double rms = 0;
};

// Decodes the file with the media stack the app plays voice notes with.
Decoded decode(const QString &file) {
    QAudioDecoder decoder;
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Float);
    format.setChannelCount(1);
    format.setSampleRate(44100);
    decoder.setAudioFormat(format);
    decoder.setSource(QUrl::fromLocalFile(file));
    qint64 frames = 0;
    double sum = 0;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
        const QAudioBuffer buffer = decoder.read();
        const float *data = buffer.constData<float>();
        for (qsizetype i = 0; i < buffer.frameCount(); ++i)
            sum += double(data[i]) * data[i];
        frames += buffer.frameCount();
    });
    QSignalSpy finished(&decoder, &QAudioDecoder::finished);
    QSignalSpy failed(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error));
    decoder.start();
    if (!QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 30000))
        qWarning("the decoder neither finished nor failed in 30 s");
    if (frames == 0) return {};
    return {double(frames) / 44100, std::sqrt(sum / double(frames))};
}

} // namespace

class TstRegistratore : public QObject {
    Q_OBJECT
    MicrofonoFinto mic;
    qint64 now = 0;

    // A chat session on a server that takes every send.
    struct Banco {
        FakeServer server;
        Chat chat{server.base()};
        Banco() { server.setDefault("POST", "/api/send", {200, "{}"}); }
    };

    // Waits for the recording to begin (a start may wait for the last capture to stop, and try again);
    // a notice instead says why it did not.
    static bool started(Registratore &rec, const Chat &chat) {
        if (!QTest::qWaitFor([&] { return rec.on() || !rec.inAvvio(); }, 60000))
            qWarning("the start is still pending after 60 s");
        if (!rec.on())
            for (const Row &row : chat.rows())
                if (row.asNotice()) qWarning("no recording: %s", qPrintable(row.asNotice()->text));
        return rec.on();
    }

    void useClock(Registratore &rec) {
        rec.setOrologio([this] { return now; });
    }

private slots:
    void initTestCase() {
        Defaults::shared().set("lingua", "en");
        QVERIFY2(mic.start(), qPrintable(mic.errore));
        QVERIFY(Registratore::aac());
    }

    // Stopped at 0.5 s nothing goes; at 0.7 s the note goes as AAC in MPEG-4 with a voice echo, about as
    // long as it was recorded, and the tone is in it.
    void minimumLengthAndWhatIsPosted() {
        Banco banco;
        FakeServer &server = banco.server;
        Chat &chat = banco.chat;
        Registratore rec(chat);
        useClock(rec);
        QSignalSpy mascot(&rec, &Registratore::stato);

        rec.avvia();
        QVERIFY(started(rec, chat));
        QCOMPARE(mascot.takeFirst().at(0).toString(), "ascolta");
        now += 500;
        rec.ferma(true);
        QVERIFY(!rec.on());
        QCOMPARE(mascot.takeFirst().at(0).toString(), "idle");

        rec.avvia();
        QVERIFY(started(rec, chat));
        QElapsedTimer recorded;
        recorded.start();
        QTest::qWait(1500); // a note of some length, recorded in real time
        now += 700;
        rec.ferma(true);
        const double wall = double(recorded.elapsed()) / 1000;
        QVERIFY(server.waitFor("/api/send", 1, 20000));
        QCOMPARE(server.count("/api/send"), 1);

        const QJsonObject body = QJsonDocument::fromJson(server.requests("/api/send").first().body).object();
        QCOMPARE(body["text"].toString("(missing)"), "");
        const QString url = body["audio"].toString();
        QVERIFY(url.startsWith("data:audio/mp4;base64,"));
        const QByteArray bytes = QByteArray::fromBase64(url.mid(22).toLatin1());
        QVERIFY(bytes.size() > 1000);
        QCOMPARE(bytes.mid(4, 4), "ftyp");
        QCOMPARE(objectType(bytes), 0x40);

        QTemporaryDir dir;
        QFile file(dir.filePath("note.m4a"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const Decoded decoded = decode(file.fileName());
        QVERIFY2(decoded.seconds > wall * 0.5 && decoded.seconds < wall + 1.0,
                 qPrintable(QStringLiteral("%1 s decoded of %2 s").arg(decoded.seconds).arg(wall)));
        QVERIFY2(decoded.rms > 0.1, qPrintable(QString::number(decoded.rms)));

        // The voice row's player decodes it with the same stack: it plays, and stops at its end.
        {
            Lettore player(bytes, nullptr);
            player.toggle();
            QTRY_VERIFY_WITH_TIMEOUT(player.playing(), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(!player.playing(), 20000);
        }

        const Item echo = chat.items().last();
        QCOMPARE(echo.ev.type, "voice");
        QCOMPARE(echo.ev.text, "");
        QVERIFY(!echo.audio);
        // The recording's file is gone from the private folder once it was sent, the player's with it.
        QTRY_VERIFY(QDir(Registratore::cartella()).entryList(QDir::Files).isEmpty());
    }

    // Recordings live in a folder of this user only, under the session's runtime folder, not in /tmp.
    void privateFolder() {
        const QFileInfo folder(Registratore::cartella());
        QVERIFY(folder.isDir());
        QVERIFY(folder.absoluteFilePath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/'));
        QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A recording left running stops and goes at 60 s; the seconds count whole seconds.
    void stopsItselfAtSixty() {
        Banco banco;
        FakeServer &server = banco.server;
        Chat &chat = banco.chat;
        Registratore rec(chat);
        useClock(rec);
        rec.avvia();
        QVERIFY(started(rec, chat));
        QCOMPARE(rec.secondi(), 0);
        now += 2999;
        QTRY_COMPARE(rec.secondi(), 2); // whole seconds: 2.999 s is 2
        now += 57000;
        QTRY_COMPARE(rec.secondi(), 59);
        QVERIFY(rec.on());
        now += 1;
        QTRY_VERIFY(!rec.on());
        QCOMPARE(rec.secondi(), 60);
        QVERIFY(server.waitFor("/api/send", 1, 20000));
        QVERIFY(
            QJsonDocument::fromJson(server.requests("/api/send").first().body)["audio"].toString().startsWith(
                "data:audio/mp4;base64,"));
    }

    // A second mic click while a start is pending starts nothing; leaving the chat cancels a pending start
    // and a running recording, and nothing is sent.
    void pendingStarts() {
        Banco banco;
        FakeServer &server = banco.server;
        Chat &chat = banco.chat;
        ChatScreen screen(chat);
        Registratore &rec = *screen.rec();
        useClock(rec);

        screen.micOrSend();
        QVERIFY(rec.inAvvio());
        screen.micOrSend(); // pending: nothing more
        screen.leave();
        QVERIFY(!rec.inAvvio());
        QVERIFY(!rec.on());

        screen.micOrSend();
        QVERIFY(started(rec, chat));
        QVERIFY(!screen.attachEnabled());
        QCOMPARE(screen.sendIcon(), "arrow.up");
        now += 5000;
        screen.leave();
        QVERIFY(!rec.on());
        // The cancelled start never turned into a recording: only the one started after it did, and
        // leaving dropped it.
        QTRY_VERIFY(QDir(Registratore::cartella()).entryList(QDir::Files).isEmpty());
        QCOMPARE(server.count("/api/send"), 0);
        QCOMPARE(chat.rows().size(), 0);
    }
};

QTEST_MAIN(TstRegistratore)
#include "tst_registratore.moc"
