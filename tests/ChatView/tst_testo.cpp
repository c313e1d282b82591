// Server text made safe to draw: links found and everything else escaped; pictures from data URLs;
// day labels in the interface language or in the locale's own date order.
#include "Chat/L.h"
#include "ChatView/Testo.h"
#include "Core/Defaults.h"

#include <QBuffer>
#include <QDateTime>
#include <QTest>

// Exercises the functions of Testo with fixed inputs and exact expected results. Qt Test calls the
// private slots in turn: a slot whose name ends in _data fills a table, and the slot of the same
// name without that ending runs once per row, fetching the columns by name. The other tests stand
// alone. The "lingua" setting in the shared Defaults outlives a test, so init puts it back to
// English before each test or row.
class TstTesto : public QObject {
    Q_OBJECT

private slots:
    // dayLabels leaves the setting at "it"; without this reset a test run after it would start in
    // Italian.
    void init() { Defaults::shared().set("lingua", "en"); }

    void linked_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // The ampersand is escaped both in the href and in the visible address.
        QTest::newRow("scheme") << "see https://example.com/a?b=1&c=2 now"
                                << "see <a href=\"https://example.com/a?b=1&amp;c=2\">"
                                   "https://example.com/a?b=1&amp;c=2</a> now";
        // The missing scheme is supplied in the href alone; the reader sees the address as typed.
        QTest::newRow("www host") << "www.example.org"
                                  << "<a href=\"http://www.example.org\">www.example.org</a>";
        QTest::newRow("bare host")
            << "try wikipedia.org/wiki/Ohm"
            << "try <a href=\"http://wikipedia.org/wiki/Ohm\">wikipedia.org/wiki/Ohm</a>";
        // The bracket and full stop belong to the sentence, so the link ends at "x" and they
        // follow it as plain text.
        QTest::newRow("trailing punctuation") << "(go to https://a.it/x)."
                                              << "(go to <a href=\"https://a.it/x\">https://a.it/x</a>).";
        QTest::newRow("e-mail") << "write to ann@school.edu!"
                                << "write to <a href=\"mailto:ann@school.edu\">ann@school.edu</a>!";
        // "notes.md" and "e.g" have the dots of a host name, yet must come back untouched.
        QTest::newRow("no link") << "notes.md and e.g. 3.5"
                                 << "notes.md and e.g. 3.5";
        QTest::newRow("markup stays text")
            << "<b>bold</b> <a href=\"javascript:x\">y</a> & <img src=x>"
            << "&lt;b&gt;bold&lt;/b&gt; &lt;a href=&quot;javascript:x&quot;&gt;y&lt;/a&gt; &amp; &lt;img "
               "src=x&gt;";
        QTest::newRow("markup around a link")
            << "<i>https://a.com</i>"
            << "&lt;i&gt;<a href=\"https://a.com\">https://a.com</a>&lt;/i&gt;";
        QTest::newRow("line breaks") << "a\nb"
                                     << "a<br>b";
    }
    void linked() {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(Testo::linked(text), html);
    }

    void onlyWebAndMailOpen_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://a.com" << true;
        QTest::newRow("https") << "HTTPS://a.com" << true;
        QTest::newRow("mailto") << "mailto:a@b.it" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom") << "lumetto://x" << false;
    }
    void onlyWebAndMailOpen() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QCOMPARE(Testo::apribile(url), opens);
    }

    void dataImage() {
        QImage dot(2, 2, QImage::Format_ARGB32);
        dot.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "PNG");
        const QImage decoded = Testo::dataImage("data:image/png;base64," + png.toBase64());
        QCOMPARE(decoded.size(), QSize(2, 2));
        // This is the Base64 that decoded above; only the prefix with its comma is gone.
        QVERIFY(Testo::dataImage(QString::fromLatin1(png.toBase64())).isNull());    // no comma
        QVERIFY(Testo::dataImage("data:image/png;base64,@@not base64@@").isNull()); // bad Base64
        // Valid Base64 whose bytes are no picture, so the null must come from reading the image,
        // not from the Base64 step.
        QVERIFY(
            Testo::dataImage("data:image/png;base64," + QByteArray("hello").toBase64()).isNull()); // no image
    }

    // Today and yesterday in the interface language; older days in the locale's order and words.
    void dayLabels() {
        // Today is passed in, so the expected labels do not depend on the day the test runs.
        const QDate today(2026, 3, 18); // a Wednesday
        const auto at = [](QDate d) { return QDateTime(d, QTime(15, 0)).toMSecsSinceEpoch(); };
        QCOMPARE(Testo::dayLabel(at(today), today), "Today");
        QCOMPARE(Testo::dayLabel(at(today.addDays(-1)), today), "Yesterday");
        Defaults::shared().set("lingua", "it");
        // The same instant gave "Yesterday" two lines up, so the language has to be looked up at
        // each call, not kept from the first.
        QCOMPARE(Testo::dayLabel(at(today.addDays(-1)), today), "Ieri");
        // The interface language does not choose the words of an older day: the locale does.
        QCOMPARE(Testo::dayLabel(at(QDate(2026, 3, 16)), today, QLocale("en_US")), "Monday, March 16");
        QCOMPARE(Testo::dayLabel(at(QDate(2026, 3, 16)), today, QLocale("de_DE")), "Montag, 16. März");
        QCOMPARE(Testo::dayLabel(at(QDate(2026, 3, 16)), today, QLocale("it_IT")), "lunedì 16 marzo");
    }
};

// Runs under QCoreApplication, without a display; QImage needs no more than that.
QTEST_GUILESS_MAIN(TstTesto)
#include "tst_testo.moc"
