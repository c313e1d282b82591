// Server text made safe to draw: links found and everything else escaped; pictures from data URLs;
// day labels in the interface language or in the locale's own date order.
#include "ChatView/TestoChat.h"
#include "Core/Defaults.h"
#include "Core/L.h"

#include <QBuffer>
#include <QDateTime>
#include <QTest>

// Exercises the functions of TestoChat, from short texts with one link to runs of thousands of
// labels. Table tests come in pairs, a _data slot that fills the rows and a slot that runs once
// for each; the rest are single tests. Long input brings two more effects into the output,
// zero-width breaks (U+200B) and a cut with "…", so tests that look at something else strip the
// breaks before comparing. The language setting is shared by the whole process and is set anew
// before each test.
class TstTestoChat : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each row as well as each plain test, so the Italian set in
    // dayLabels cannot carry over.
    void init() { Defaults::shared().set("lingua", "en"); }

    void linked_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("scheme") << "see https://example.com/a?b=1&c=2 now"
                                << "see <a href=\"https://example.com/a?b=1&amp;c=2\">"
                                   "https://example.com/a?b=1&amp;c=2</a> now";
        QTest::newRow("www host") << "www.example.org"
                                  << "<a href=\"http://www.example.org\">www.example.org</a>";
        QTest::newRow("bare host")
            << "try wikipedia.org/wiki/Ohm"
            << "try <a href=\"http://wikipedia.org/wiki/Ohm\">wikipedia.org/wiki/Ohm</a>";
        QTest::newRow("trailing punctuation") << "(go to https://a.it/x)."
                                              << "(go to <a href=\"https://a.it/x\">https://a.it/x</a>).";
        QTest::newRow("e-mail") << "write to ann@school.edu!"
                                << "write to <a href=\"mailto:ann@school.edu\">ann@school.edu</a>!";
        QTest::newRow("no link") << "notes.md and e.g. 3.5"
                                 << "notes.md and e.g. 3.5";
        // Quotes are escaped along with the angle brackets, and the javascript address inside the
        // typed tag gets no link of its own.
        QTest::newRow("markup stays text")
            << "<b>bold</b> <a href=\"javascript:x\">y</a> & <img src=x>"
            << "&lt;b&gt;bold&lt;/b&gt; &lt;a href=&quot;javascript:x&quot;&gt;y&lt;/a&gt; &amp; &lt;img "
               "src=x&gt;";
        QTest::newRow("markup around a link")
            << "<i>https://a.com</i>"
            << "&lt;i&gt;<a href=\"https://a.com\">https://a.com</a>&lt;/i&gt;";
        QTest::newRow("line breaks") << "a\nb"
                                     << "a<br>b";
        // Where one kind of link ends and which start wins.
        QTest::newRow("ending inside a word") << "a.comx b.co-op"
                                              << "a.comx <a href=\"http://b.co\">b.co</a>-op";
        // Both "com" and "net" could end the host; the later one wins. "q" is no known ending, so
        // ".q" stays outside.
        QTest::newRow("last ending of the labels") << "x.y.com.z.net.q"
                                                   << "<a href=\"http://x.y.com.z.net\">x.y.com.z.net</a>.q";
        // "mail.school.it" would also pass as a bare host, but the address around it is taken
        // whole. In "1.it" a digit is enough for a label.
        QTest::newRow("e-mail before host")
            << "a.b+c@mail.school.it, 1.it"
            << "<a href=\"mailto:a.b+c@mail.school.it\">a.b+c@mail.school.it</a>, "
               "<a href=\"http://1.it\">1.it</a>";
        // After the @ two labels suffice and the last may be anything: "y.z" is linked though a
        // bare host would need a known ending.
        QTest::newRow("e-mail needs two labels") << "(a@b) x@y.z"
                                                 << "(a@b) <a href=\"mailto:x@y.z\">x@y.z</a>";
        // The capitals survive in both href and text, and the full stop after the query is left
        // out.
        QTest::newRow("www in any case, its path")
            << "WWW.Example.COM/p?q=1."
            << "<a href=\"http://WWW.Example.COM/p?q=1\">WWW.Example.COM/p?q=1</a>.";
        QTest::newRow("www inside a word") << "awww.a.b"
                                           << "awww.a.b";
        // The quote ends the path and is escaped after the link; inside the href it would close
        // the attribute.
        QTest::newRow("path to a quote")
            << "a-b.example.io/x_y\"z"
            << "<a href=\"http://a-b.example.io/x_y\">a-b.example.io/x_y</a>&quot;z";
        QTest::newRow("scheme without a host") << "https:// x"
                                               << "https:// x";
        // The bold A lies outside the 16-bit range, so QString holds it as two code units that
        // must be read together as one letter.
        QTest::newRow("letters beyond ASCII")
            << "café.it 𝐀.com"
            << "<a href=\"http://café.it\">café.it</a> <a href=\"http://𝐀.com\">𝐀.com</a>";
    }
    void linked() {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(TestoChat::linked(text), html);
    }

    // Long runs of labels, as a pasted log or a hostile server sends them: the same links as in short
    // text, found in one pass.
    void hostileRuns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // 4000 labels, 8000 characters, with no space in between.
        const QString dotted = QStringLiteral("a.").repeated(4000);
        QTest::newRow("dotted run to an ending")
            << dotted + "com"
            << "<a href=\"http://" + dotted + "com\">" + dotted + "com</a>";
        // Eight runs of 500 labels. A search that started over at each label and read to the end
        // of the run would take about 125,000 steps per run (500 + 499 + …) and still find
        // nothing.
        const QString runs = (QStringLiteral("x.").repeated(500) + u' ').repeated(8);
        QTest::newRow("dotted runs without an ending") << runs << runs;
        QTest::newRow("www and a dotted run")
            << "www." + dotted
            << "<a href=\"http://www." + dotted.chopped(1) + "\">www." + dotted.chopped(1) + "</a>.";
        QTest::newRow("e-mail on a long domain")
            << "me@" + dotted + "it"
            << "<a href=\"mailto:me@" + dotted + "it\">me@" + dotted + "it</a>";
        // The first run never meets an @, and the second meets one followed by the single label
        // "x", which, as in "a@b", makes no address.
        const QString locals = QStringLiteral("a.").repeated(2000);
        QTest::newRow("local parts without an at")
            << locals + u' ' + locals + "@x" << locals + u' ' + locals + "@x";
    }
    void hostileRuns() {
        QFETCH(QString, text);
        QFETCH(QString, html);
        // These runs are long enough to be given breaks, so the breaks are removed here and only
        // the links are compared.
        QCOMPARE(TestoChat::linked(text).remove(QChar(0x200B)), html);
    }

    // A run without a space longer than any line gets zero-width break opportunities, never inside a
    // letter with its accent; words and ordinary links wrap as before.
    void longRunsGetBreaks() {
        // Each letter is two characters, "e" and a combining acute: 300 letters, 600 characters.
        const QString accented = QStringLiteral("e\u0301").repeated(300);
        const QString html = TestoChat::linked(accented);
        QVERIFY(html.contains(QChar(0x200B)));
        // A break right before U+0301 would part the accent from its "e".
        QVERIFY(!html.contains(QStringLiteral("\u200B\u0301")));
        // Breaks may only be added: without them the text is the same as before.
        QCOMPARE(QString(html).remove(QChar(0x200B)), accented);
        const QString blob = QStringLiteral("QUJD").repeated(500);
        // 2000 characters in at least 101 pieces means fewer than 20 characters a piece on
        // average.
        QVERIFY(TestoChat::linked(blob).split(QChar(0x200B)).size() > 100);
        // About 3900 characters in all, but the longest stretch without a space is the
        // 46-character address: the run counts, not the whole text.
        const QString prose = QStringLiteral("some words and https://example.com/a/long/path/of/a/page.html "
                                             "then more words ")
                                  .repeated(50);
        QCOMPARE(TestoChat::linked(prose).contains(QChar(0x200B)), false);
    }

    // At most so many characters are laid out: a longer text is cut, never inside a character, and says
    // so with "…".
    void longTextIsCut() {
        // Taken from the constant, so the cases below move with the limit.
        const qsizetype most = Collegamenti::mostShown;
        const QString words = QStringLiteral("word ").repeated(most);
        // The "…" comes on top of the limit, so the result is one character longer than it.
        QCOMPARE(TestoChat::linked(words), words.left(most) + u'…');
        // The bold A takes the last place within the limit and the first beyond it. Cutting at the
        // limit would leave half a letter, so the cut falls one place earlier.
        QString pair = QStringLiteral("x").repeated(most - 1) + QStringLiteral("𝐀 end");
        QCOMPARE(TestoChat::linked(pair).remove(QChar(0x200B)), pair.left(most - 1) + u'…');
        // For an even limit this text fills it exactly and must come back without "…".
        const QString exact = QStringLiteral("y ").repeated(most / 2);
        QCOMPARE(TestoChat::linked(exact), exact);
    }

    void onlyWebAndMailOpen_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://a.com" << true;
        // The scheme is matched whatever its case.
        QTest::newRow("https") << "HTTPS://a.com" << true;
        QTest::newRow("mailto") << "mailto:a@b.it" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom") << "lumetto://x" << false;
    }
    void onlyWebAndMailOpen() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QCOMPARE(TestoChat::apribile(url), opens);
    }

    void dataImage() {
        QImage dot(2, 2, QImage::Format_ARGB32);
        dot.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "PNG");
        // The PNG is made in memory just above, so the test needs no picture file; its size shows
        // that the bytes were really decoded.
        const QImage decoded = TestoChat::dataImage("data:image/png;base64," + png.toBase64());
        QCOMPARE(decoded.size(), QSize(2, 2));
        QVERIFY(TestoChat::dataImage(QString::fromLatin1(png.toBase64())).isNull());    // no comma
        QVERIFY(TestoChat::dataImage("data:image/png;base64,@@not base64@@").isNull()); // bad Base64
        QVERIFY(TestoChat::dataImage("data:image/png;base64," + QByteArray("hello").toBase64())
                    .isNull()); // no image
    }

    // Today and yesterday in the interface language; older days in the locale's order and words.
    void dayLabels() {
        // A fixed date handed to each call keeps the test independent of the clock.
        const QDate today(2026, 3, 18); // a Wednesday
        // Mid-afternoon in local time, well away from the midnights where the day changes.
        const auto at = [](QDate d) { return QDateTime(d, QTime(15, 0)).toMSecsSinceEpoch(); };
        QCOMPARE(TestoChat::dayLabel(at(today), today), "Today");
        QCOMPARE(TestoChat::dayLabel(at(today.addDays(-1)), today), "Yesterday");
        Defaults::shared().set("lingua", "it");
        QCOMPARE(TestoChat::dayLabel(at(today.addDays(-1)), today), "Ieri");
        // The interface language does not choose the words of an older day: the locale does.
        QCOMPARE(TestoChat::dayLabel(at(QDate(2026, 3, 16)), today, QLocale("en_US")), "Monday, March 16");
        // "lingua" is still "it" here, so German words can only come from the QLocale argument.
        QCOMPARE(TestoChat::dayLabel(at(QDate(2026, 3, 16)), today, QLocale("de_DE")), "Montag, 16. März");
        QCOMPARE(TestoChat::dayLabel(at(QDate(2026, 3, 16)), today, QLocale("it_IT")), "lunedì 16 marzo");
    }
};

// No window system is needed: the functions return strings, flags and a QImage, which works
// without a GUI application.
QTEST_GUILESS_MAIN(TstTestoChat)
#include "tst_testo_chat.moc"
