// Addresses that leave our web views: only http and https reach the user's browser, and origins compare
// as a page's script sees them.
#include "Platform/Browser.h"
#include "WebTest.h"

#include <QTest>

// Runs tables of addresses through the static functions of Browser and compares the results with
// the expected ones. Qt Test calls each function whose name ends in _data first, then runs its
// namesake once per row, where QFETCH reads the columns by name. Opening is judged by the return
// value and by what BrowserLog recorded, comparison of origins in both directions.
class TstBrowser : public QObject {
    Q_OBJECT

private slots:
    void onlyWebAddressesOpen_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << QUrl("http://example.org/privacy") << true;
        QTest::newRow("https") << QUrl("https://example.org/terms?x=1") << true;
        QTest::newRow("file") << QUrl("file:///etc/passwd") << false;
        QTest::newRow("ftp") << QUrl("ftp://example.org/") << false;
        QTest::newRow("mailto") << QUrl("mailto:a@example.org") << false;
        QTest::newRow("our own scheme") << QUrl("lumetto://app/buddy.html") << false;
        QTest::newRow("data") << QUrl("data:text/html,<b>x</b>") << false;
        QTest::newRow("javascript") << QUrl("javascript:alert(1)") << false;
        QTest::newRow("nothing") << QUrl() << false;
    }
    void onlyWebAddressesOpen() {
        QFETCH(QUrl, url);
        QFETCH(bool, opens);
        // Made anew for each row and before the call, so the list holds this row's addresses
        // alone.
        BrowserLog browser;
        QCOMPARE(Browser::apri(url), opens);
        // A refused address must leave the list empty; an accepted one must appear exactly once
        // and unchanged, its query "?x=1" included.
        QCOMPARE(browser.opened, opens ? QList<QUrl>{url} : QList<QUrl>{});
    }

    void origins_data() {
        QTest::addColumn<QUrl>("a");
        QTest::addColumn<QUrl>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("path and query differ")
            << QUrl("http://127.0.0.1:8787/") << QUrl("http://127.0.0.1:8787/x?y") << true;
        QTest::newRow("default port written")
            << QUrl("https://example.org") << QUrl("https://example.org:443/") << true;
        QTest::newRow("host case") << QUrl("http://Example.ORG") << QUrl("http://example.org") << true;
        QTest::newRow("another port")
            << QUrl("http://127.0.0.1:8787") << QUrl("http://127.0.0.1:8788") << false;
        QTest::newRow("another scheme") << QUrl("http://example.org") << QUrl("https://example.org") << false;
        QTest::newRow("another host") << QUrl("http://127.0.0.1") << QUrl("http://localhost") << false;
        // Even the same address twice is not one origin: without a host there is nothing to share.
        QTest::newRow("no host") << QUrl("data:text/html,x") << QUrl("data:text/html,x") << false;
    }
    void origins() {
        QFETCH(QUrl, a);
        QFETCH(QUrl, b);
        QFETCH(bool, same);
        QCOMPARE(Browser::stessaOrigine(a, b), same);
        // Swapped arguments must give the same answer.
        QCOMPARE(Browser::stessaOrigine(b, a), same);
    }

    void originAsAScriptWritesIt() {
        QCOMPARE(Browser::origine(QUrl("http://127.0.0.1:8787/a/b?c")), "http://127.0.0.1:8787");
        // The host becomes lower case and 443, the default for https, is dropped; 8080 below is
        // not http's default and stays.
        QCOMPARE(Browser::origine(QUrl("https://Example.org:443/")), "https://example.org");
        QCOMPARE(Browser::origine(QUrl("http://example.org:8080")), "http://example.org:8080");
        QCOMPARE(Browser::origine(QUrl("http://[::1]:9/")), "http://[::1]:9");
    }
};

QTEST_MAIN(TstBrowser)
#include "tst_browser.moc"
