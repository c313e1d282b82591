// A notes file as the text area shows it, and an edit carried back: the shown form is exactly what Qt's
// text document reports; an edit changes only the stretch the user changed, in the file's own line
// endings, and no edit at all gives back the file byte for byte.
#include "Aulario/TestoMostrato.h"

#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

class TstTestoMostrato : public QObject {
    Q_OBJECT

    // Files whose shown form differs from their bytes, and plain ones.
    static void files() {
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << u"uno\ndue\n"_s;
        QTest::newRow("crlf") << u"uno\r\ndue\r\n\r\ntre"_s;
        QTest::newRow("lone cr") << u"uno\rdue\r"_s;
        QTest::newRow("line separator") << u"uno\u2028due"_s;
        QTest::newRow("paragraph separator") << u"uno\u2029due"_s;
        QTest::newRow("no-break spaces") << u"14\u00A0luglio 1789\u00A0!"_s;
        QTest::newRow("mixed") << u"a\r\nb\nc\rd\u2028e\u00A0f\r\n"_s;
        QTest::newRow("cr then lf apart") << u"a\r\r\nb\n\r"_s;
        QTest::newRow("frame marks") << u"a\uFDD0b\uFDD1c"_s;
        QTest::newRow("surrogates") << u"😀\r\n😀\u00A0"_s;
        QTest::newRow("empty") << QString();
    }

private slots:
    void shownAsTheTextDocumentReportsIt_data() { files(); }
    void shownAsTheTextDocumentReportsIt() {
        QFETCH(QString, file);
        QTextDocument document;
        document.setPlainText(file);
        QCOMPARE(TestoMostrato::mostrato(file), document.toPlainText());
    }

    // Nothing changed in the area: the file comes back byte for byte.
    void noEditKeepsTheFile_data() { files(); }
    void noEditKeepsTheFile() {
        QFETCH(QString, file);
        const QString shown = TestoMostrato::mostrato(file);
        QCOMPARE(TestoMostrato::modificato(file, shown, shown), file);
    }

    void lineEnding_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("ending");
        QTest::newRow("none") << u"abc"_s << u"\n"_s;
        QTest::newRow("lf") << u"a\nb\r\n"_s << u"\n"_s;
        QTest::newRow("crlf") << u"a\r\nb\n"_s << u"\r\n"_s;
        QTest::newRow("cr") << u"a\rb\r\n"_s << u"\r"_s;
        QTest::newRow("cr at the end") << u"a\r"_s << u"\r"_s;
    }
    void lineEnding() {
        QFETCH(QString, file);
        QFETCH(QString, ending);
        QCOMPARE(TestoMostrato::aCapo(file).toString(), ending);
    }

    // An edit of the shown text, carried into the file: what the user did not touch stays as it was.
    void editsKeepTheRest_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("typed in a crlf file") << u"uno\r\ndue"_s << u"uno!\ndue"_s << u"uno!\r\ndue"_s;
        QTest::newRow("return in a crlf file") << u"uno\r\ndue"_s << u"uno\n\ndue"_s << u"uno\r\n\r\ndue"_s;
        QTest::newRow("line joined in a crlf file") << u"uno\r\ndue"_s << u"unodue"_s << u"unodue"_s;
        QTest::newRow("pasted lines in a crlf file")
            << u"a\r\nb"_s << u"a\nx\ny\nb"_s << u"a\r\nx\r\ny\r\nb"_s;
        QTest::newRow("return in a cr file") << u"a\rb"_s << u"a\n\nb"_s << u"a\r\rb"_s;
        QTest::newRow("no-break spaces around the edit kept")
            << u"14\u00A0luglio\u00A01789"_s << u"14 luglio! 1789"_s << u"14\u00A0luglio!\u00A01789"_s;
        QTest::newRow("separator kept beside an edit")
            << u"uno\u2028due"_s << u"uno\ndue e tre"_s << u"uno\u2028due e tre"_s;
        QTest::newRow("whole text replaced") << u"a\r\nb"_s << u"c\nd"_s << u"c\r\nd"_s;
        QTest::newRow("everything deleted") << u"a\r\n\u00A0"_s << QString() << QString();
        QTest::newRow("typed at the start") << u"\r\nb"_s << u"x\nb"_s << u"x\r\nb"_s;
        QTest::newRow("typed at the end") << u"a\r\n"_s << u"a\nz"_s << u"a\r\nz"_s;
        // A lone CR and an LF brought together would read as one line break: the CR gets its own LF.
        QTest::newRow("deleted between a lone cr and an lf")
            << u"a\rX\nb\r\n"_s << u"a\n\nb\n"_s << u"a\r\n\nb\r\n"_s;
        QTest::newRow("return typed after a lone cr") << u"a\nb\rc"_s << u"a\nb\n\nc"_s << u"a\nb\r\n\nc"_s;
        QTest::newRow("surrogate pair changed") << u"😀\r\n"_s << u"😁\n"_s << u"😁\r\n"_s;
    }
    void editsKeepTheRest() {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        const QString edited = TestoMostrato::modificato(file, TestoMostrato::mostrato(file), shown);
        QCOMPARE(edited, expected);
        QCOMPARE(TestoMostrato::mostrato(edited), shown); // the area, set again, would show the same
    }
};

QTEST_MAIN(TstTestoMostrato)
#include "tst_testo_mostrato.moc"
