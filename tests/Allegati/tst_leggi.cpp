// Reading documents into text and pictures into the JPEG that is sent.
#include "Allegati/Leggi.h"
#include "Fixtures.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using fixture::Members;

// Calls the functions of leggi directly, with no server or chat, and compares their results with
// values worked out by hand. The table tests write or draw small inputs and check the kind, pages
// and text of a document, or the size and colour of a JPEG decoded again. The other tests cover
// the byte cap, the XML and white space clean-up, transparency and cutting text by visible
// characters. Files go into one temporary directory that lasts as long as the test object.
class TstLeggi : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void leggi_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("read"); // false: no document (a text file that is not UTF-8)
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("text");

        // Slides in numeric order whatever the archive's order; other members of ppt/slides left out.
        QVERIFY(fixture::zip(path("deck.pptx"),
                             Members{{"ppt/slides/slide10.xml", fixture::slideXml("Ten")},
                                     {"ppt/slides/slide2.xml", fixture::slideXml("Two")},
                                     {"ppt/slides/_rels/slide1.xml.rels", "<x/>"},
                                     {"ppt/slides/slide1.xml", fixture::slideXml("One &amp; 1")},
                                     {"ppt/slideLayouts/slideLayout3.xml", "<x>no</x>"}}));
        QTest::newRow("pptx") << "deck.pptx" << true << "PPTX" << 3
                              << "[slide 1]\nOne & 1\n\n[slide 2]\nTwo\n\n[slide 10]\nTen";

        QVERIFY(fixture::zip(
            path("a.docx"),
            Members{{"word/document.xml",
                     fixture::docxXml("<w:p><w:r><w:t>a &amp;lt; b</w:t></w:r></w:p>"
                                      "<w:p><w:r><w:t>  two \t words</w:t></w:r></w:p>"
                                      "<w:p></w:p><w:p></w:p><w:p><w:r><w:t>end</w:t></w:r></w:p>")}}));
        // Each run of blanks becomes one space, even at the start of a line. The two empty
        // paragraphs leave three line ends before "end", which are reduced to two.
        QTest::newRow("docx entities and white space")
            << "a.docx" << true << "DOCX" << 0 << "a &lt; b\n two words\n\nend";
        // A docx or PDF that yields nothing is still a document, with empty text. Only a text file
        // that is missing or not UTF-8 gives no document at all.
        QVERIFY(fixture::zip(path("empty.docx"), Members{{"word/other.xml", "<w:p>x</w:p>"}}));
        QTest::newRow("docx without its document") << "empty.docx" << true << "DOCX" << 0 << "";
        QVERIFY(fixture::write(path("broken.docx"), "not a zip"));
        QTest::newRow("docx that is no zip") << "broken.docx" << true << "DOCX" << 0 << "";

        QVERIFY(fixture::pdf(path("two.pdf"), {"First page", "Second page"}));
        QTest::newRow("pdf") << "two.pdf" << true << "PDF" << 2 << "First page\n\nSecond page";
        QVERIFY(fixture::pdf(path("Upper.Pdf"), {"Shouting extension"}));
        QTest::newRow("pdf extension in any case")
            << "Upper.Pdf" << true << "PDF" << 1 << "Shouting extension";
        // Both pages are counted though neither has text, and the separator between them does not
        // remain in the text.
        QVERIFY(fixture::pdf(path("scan.pdf"), {"", ""}));
        QTest::newRow("scanned pdf") << "scan.pdf" << true << "PDF" << 2 << "";
        QVERIFY(fixture::write(path("fake.pdf"), "%PDF-nothing"));
        QTest::newRow("pdf that does not open") << "fake.pdf" << true << "PDF" << 0 << "";

        QVERIFY(fixture::write(path("README"), "  plain words\n\n"));
        QTest::newRow("no extension") << "README" << true << "TXT" << 0 << "plain words";
        QVERIFY(fixture::write(path("script.py"), "print('ciao è')\n"));
        QTest::newRow("code") << "script.py" << true << "PY" << 0 << "print('ciao è')";
        QVERIFY(fixture::write(path("latin1.txt"), "caff\xe8"));
        QTest::newRow("not UTF-8") << "latin1.txt" << false << "" << 0 << "";
        QTest::newRow("missing") << "missing.txt" << false << "" << 0 << "";
    }
    void leggi() {
        QFETCH(QString, name);
        QFETCH(bool, read);
        QFETCH(QString, kind);
        QFETCH(int, pages);
        QFETCH(QString, text);
        const std::optional<Letto> doc = leggi::documento(path(name));
        QCOMPARE(doc.has_value(), read);
        // Rows that expect no document end here, before the optional is dereferenced; their other
        // columns are not used.
        if (!doc) return;
        QCOMPARE(doc->kind, kind);
        QCOMPARE(doc->pages, pages);
        QCOMPARE(doc->text, text);
        QVERIFY(!doc->troncato);
    }

    // A file or member longer than a read may take is cut at a character, not refused.
    void capsCutAtACharacter() {
        // Each è takes two bytes, so the file has MAX_BYTES + 5. The cap leaves half of the first
        // è, which must be dropped whole, so MAX_BYTES - 1 letters remain.
        QByteArray big(leggi::MAX_BYTES - 1, 'a');
        big += "èèè"; // the cap falls inside the first è
        QVERIFY(fixture::write(path("big.txt"), big));
        std::optional<Letto> doc = leggi::documento(path("big.txt"));
        QVERIFY(doc);
        QVERIFY(doc->troncato);
        QCOMPARE(doc->text.size(), leggi::MAX_BYTES - 1);
        QVERIFY(doc->text.endsWith(u'a'));

        // A file of exactly the cap is complete and must not be marked as cut.
        QVERIFY(fixture::write(path("exact.txt"), QByteArray(leggi::MAX_BYTES, 'b')));
        doc = leggi::documento(path("exact.txt"));
        QVERIFY(doc && !doc->troncato);
        QCOMPARE(doc->text.size(), leggi::MAX_BYTES);

        // Each paragraph is 10 + 1000 + 12 = 1022 bytes, so 6000 of them make about 6.1 MB of XML
        // once unpacked. The size of the text is only bounded, since the markup takes up part of
        // what is read.
        const QByteArray paragraph = "<w:p><w:t>" + QByteArray(1000, 'w') + "</w:t></w:p>";
        QVERIFY(fixture::zip(path("huge.docx"),
                             Members{{"word/document.xml", fixture::docxXml(paragraph.repeated(6000))}}));
        doc = leggi::documento(path("huge.docx"));
        QVERIFY(doc && doc->troncato);
        QVERIFY(doc->text.size() <= leggi::MAX_BYTES);
        QVERIFY(doc->text.startsWith(QString(1000, u'w') + u'\n'));

        // Six slides of a little over 1 MiB each: the text stops before the sixth, but pages still
        // counts all six.
        Members slides;
        for (int i = 1; i <= 6; ++i)
            slides.append({"ppt/slides/slide" + QByteArray::number(i) + ".xml",
                           fixture::slideXml(QByteArray(1024 * 1024, 'x'))});
        QVERIFY(fixture::zip(path("huge.pptx"), slides));
        doc = leggi::documento(path("huge.pptx"));
        QVERIFY(doc && doc->troncato);
        QCOMPARE(doc->pages, 6);
        QVERIFY(doc->text.startsWith(QStringLiteral("[slide 1]\nxxx")));
        QVERIFY(!doc->text.contains(QStringLiteral("[slide 6]")));
    }

    void xmlAndPulisci() {
        // Each closing tag of the given name becomes a line end, and the last one is not trimmed.
        // In the next check the closing tag has another name, so it is removed without a line end.
        QCOMPARE(leggi::xml(QStringLiteral("<a:p>x &quot;y&quot; &apos;z&apos; &gt;</a:p><a:p>2</a:p>"),
                            QStringLiteral("a:p")),
                 "x \"y\" 'z' >\n2\n");
        QCOMPARE(leggi::xml(QStringLiteral("<w:p>a</w:p>"), QStringLiteral("a:p")), "a");
        // Five line ends in a row become two, and white space at both ends goes.
        QCOMPARE(leggi::pulisci(QStringLiteral("\n a \t\t b\n\n\n\n\nc  \n")), "a b\n\nc");
    }

    void jpeg_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("sent");
        QTest::newRow("photo") << QSize(4000, 3000) << QSize(1024, 768);
        // 1000 × 1024 / 3000 = 341.3, which gives 341.
        QTest::newRow("portrait") << QSize(1000, 3000) << QSize(341, 1024);
        QTest::newRow("small stays") << QSize(640, 480) << QSize(640, 480);
        QTest::newRow("exactly 1024") << QSize(1024, 10) << QSize(1024, 10);
        // 2 × 1024 / 5000 is about 0.4, so no row of pixels is left. The invalid QSize() means
        // that no JPEG is expected.
        QTest::newRow("thin line vanishes") << QSize(5000, 2) << QSize();
    }
    void jpeg() {
        QFETCH(QSize, size);
        QFETCH(QSize, sent);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        const std::optional<QByteArray> bytes = leggi::jpeg(image);
        QCOMPARE(bytes.has_value(), sent.isValid());
        if (!bytes) return;
        // QBuffer wants a non-const pointer, but the reader only reads. The buffer works on the
        // array inside bytes, so bytes must outlive it.
        QBuffer buffer(const_cast<QByteArray *>(&*bytes));
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), "jpeg");
        const QImage back = reader.read();
        QCOMPARE(back.size(), sent);
        QCOMPARE(back.pixelColor(back.width() / 2, back.height() / 2).blue() > 200, true);
        QVERIFY(!leggi::jpeg(QImage()));
    }

    // Transparent parts arrive white, half-transparent ones blended over white.
    void transparencyOnWhite() {
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // The temporary painter is destroyed at the end of this statement, so painting is finished
        // before the image is read.
        QPainter(&image).fillRect(0, 0, 50, 100, QColor(255, 0, 0, 128));
        const std::optional<QByteArray> bytes = leggi::jpeg(image);
        QVERIFY(bytes);
        const QImage back = QImage::fromData(*bytes, "JPEG");
        // Both points are well away from the edge at x = 50, where JPEG blurs the colours into
        // each other.
        const QColor clear = back.pixelColor(80, 50), half = back.pixelColor(20, 50);
        QVERIFY2(clear.red() > 245 && clear.green() > 245 && clear.blue() > 245, qPrintable(clear.name()));
        // Red with alpha 128 over white leaves green at 255 - 128 = 127 and red at 255; the
        // margins allow for JPEG loss.
        QVERIFY2(half.red() > 240 && qAbs(half.green() - 127) < 15, qPrintable(half.name()));
    }

    void primi() {
        // The flag is 4 UTF-16 units and the accented e is 2, yet each counts as one character, so
        // asking for 2 returns 6 units. A count larger than the text returns it whole.
        const QString flag = QStringLiteral("🇮🇹"), accent = QStringLiteral("e\u0301");
        QCOMPARE(leggi::primi(flag + accent + u'x', 2), flag + accent);
        QCOMPARE(leggi::primi(QStringLiteral("ab"), 5), "ab");
        QCOMPARE(leggi::primi(QString(), 1), "");
    }
};

QTEST_MAIN(TstLeggi)
#include "tst_leggi.moc"
