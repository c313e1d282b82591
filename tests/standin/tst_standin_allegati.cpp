// The stand-in answers attachments in character: a picture's size, a document's kind and pages, a voice
// note's seconds; and serves the voice note back.
#include "StandinFixture.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QtEndian>

namespace {

// MPEG-4 stores its integers in big-endian order, so the value is converted whatever the byte
// order of the machine running the test.
QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// The length counts the box's own eight header bytes, four for the length and four for the type:
// an empty payload gives 8. The type must have at least four characters, because exactly four are
// read from it.
QByteArray box(const char *type, const QByteArray &payload) {
    return be32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

// An MPEG-4 file that is only its type and its movie header: `ms` milliseconds long.
QByteArray mp4(quint32 ms) {
    // In order: version and flags, creation time, modification time, time scale, duration. A scale
    // of 1000 units a second lets the duration be given directly in milliseconds. The 80 zero
    // bytes fill the remaining fields, bringing the payload to the 100 bytes of a version 0
    // header.
    const QByteArray mvhd = be32(0) + be32(0) + be32(0) + be32(1000) + be32(ms) + QByteArray(80, '\0');
    return box("ftyp", "M4A " + be32(0)) + box("moov", box("mvhd", mvhd));
}

QString jpegUrl(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    image.save(&buffer, "JPEG", 82);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

class TstStandinAllegati : public QObject {
    Q_OBJECT

    // The assistant's texts in answer to one message.
    static QStringList answers(Standin &standin, const QJsonObject &body) {
        // Listening starts before the message is posted, so that no event of the answer is missed.
        EventLog log(standin.url(QStringLiteral("/api/events")));
        // A refused message or a wait that runs out gives an empty list, which saysWhatArrived
        // reports as a failure.
        if (httpPost(standin.url(QStringLiteral("/api/send")), body).status != 200 || !log.waitForIdle())
            return {};
        QStringList out;
        for (const QJsonObject &event : log.of(QStringLiteral("item"))) {
            const QJsonObject item = event.value(QLatin1String("item")).toObject();
            if (item.value(QLatin1String("from")).toString() == u"ai")
                out.append(
                    item.value(QLatin1String("ev")).toObject().value(QLatin1String("text")).toString());
        }
        return out;
    }

private slots:
    void saysWhatArrived_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("said");
        // The size appears nowhere in the request's fields, so the expected text can only come
        // from reading the JPEG data itself.
        QTest::newRow("picture") << QJsonObject{{"text", ""}, {"image", jpegUrl(QSize(1024, 768))}}
                                 << "got your picture (1024×768)";
        const QJsonObject pdf{
            {"name", "notes.pdf"}, {"kind", "PDF"}, {"pages", 3}, {"text", "abc"}, {"cut", false}};
        QTest::newRow("pdf") << QJsonObject{{"text", "summarise"}, {"doc", pdf}}
                             << "got your PDF “notes.pdf”, 3 pages: 3 bytes of text.";
        // With zero pages the expected sentence leaves the page count out, and the cut flag adds
        // its ending. The 8 bytes are the length of "print(1)".
        const QJsonObject py{
            {"name", "a.py"}, {"kind", "PY"}, {"pages", 0}, {"text", "print(1)"}, {"cut", true}};
        QTest::newRow("code, cut") << QJsonObject{{"text", ""}, {"doc", py}}
                                   << "got your PY “a.py”: 8 bytes of text, cut short.";
        // 2600 units at 1000 a second are 2.6 seconds, expected as 3, so an answer that merely
        // dropped the fraction would fail here.
        QTest::newRow("voice note") << QJsonObject{{"text", ""},
                                                   {"audio", QStringLiteral("data:audio/mp4;base64,") +
                                                                 QString::fromLatin1(mp4(2600).toBase64())}}
                                    << "got your voice note: 3 seconds.";
        // Four base64 characters carry at most three bytes, fewer than a single box header needs.
        QTest::newRow("audio that is no MPEG-4")
            << QJsonObject{{"text", ""}, {"audio", "data:audio/mp4;base64,AAAA"}}
            << "got your voice note, but I couldn't read how long it is.";
    }
    void saysWhatArrived() {
        QFETCH(QJsonObject, body);
        QFETCH(QString, said);
        Standin standin;
        QVERIFY(standin.start());
        const QStringList texts = answers(standin, body);
        // Only the start of the first text is compared, so the assistant may go on after it. The
        // emptiness check has to come before first().
        QVERIFY2(!texts.isEmpty() && texts.first().startsWith(said), qPrintable(texts.join(u" | ")));
    }

    // The voice note comes back byte for byte at the address its item carries.
    void servesTheAudioBack() {
        Standin standin;
        QVERIFY(standin.start());
        const QByteArray audio = mp4(1200);
        // The returned texts are not needed here; the call sends the note and waits until the
        // exchange is over before the state is read.
        answers(standin, QJsonObject{{"text", ""},
                                     {"audio", QStringLiteral("data:audio/mp4;base64,") +
                                                   QString::fromLatin1(audio.toBase64())}});
        const QJsonArray items = httpGet(standin.url(QStringLiteral("/api/state"))).json()["items"].toArray();
        QVERIFY(!items.isEmpty());
        const QString at = items.first().toObject()["audio"].toString();
        QVERIFY(at.startsWith("/api/audio/"));
        const HttpResult got = httpGet(standin.url(at));
        QCOMPARE(got.status.value_or(-1), 200);
        QCOMPARE(got.contentType, "audio/mp4");
        QCOMPARE(got.body, audio);
    }
};

QTEST_MAIN(TstStandinAllegati)
#include "tst_standin_allegati.moc"
