// The stand-in's human-check widget in a real web engine: a page built like the app's check page loads
// the widget script, gets its onload call, shows the check box, and a click on the box hands over a token
// that the stand-in then accepts on a send.
#include "StandinFixture.h"
#include "WebTest.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtWebEngineQuick/QtWebEngineQuick>

#include <memory>

namespace {

// The app's check page, with the token handed to the page title instead of the app's bridge.
QString checkPage(const QString &scriptHost) {
    return QStringLiteral(
               "<!doctype html><meta name=viewport content=\"width=device-width\">\n"
               "<style>html,body{margin:0;background:transparent;display:flex;justify-content:center}"
               "</style>\n"
               "<div id=\"ts\"></div>\n"
               "<script>\n"
               "function go(){ turnstile.render('#ts',{sitekey:'0x4AAAAAAAAAAAAAAAAAAAAA',"
               "callback:function(t){document.title='token:'+t}}); document.title='ready' }\n"
               "</script>\n"
               "<script src=\"%1/turnstile/v0/api.js?onload=go\" async defer></script>")
        .arg(scriptHost);
}

} // namespace

class TstStandinWidget : public QObject {
    Q_OBJECT

private slots:
    void init() { failOnUnexpectedWarnings(); }

    void tokenFromTheCheckBox() {
        Standin standin({"--human-check", "1"});
        QVERIFY(standin.start());

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtWebEngine\n"
                          "Window { width: 320; height: 80; visible: true; color: \"white\"\n"
                          "  WebEngineView { objectName: \"web\"; anchors.fill: parent } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QObject *web = root->findChild<QObject *>(QStringLiteral("web"));
        QVERIFY(window && web);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QMetaObject::invokeMethod(web, "loadHtml", Q_ARG(QString, checkPage(standin.base())),
                                  Q_ARG(QUrl, QUrl(standin.base() + u'/')));
        QTRY_COMPARE_WITH_TIMEOUT(web->property("title").toString(), QStringLiteral("ready"), 15000);

        // The box is drawn: its grey frame shows in the picture of the window.
        QImage picture;
        QTRY_VERIFY_WITH_TIMEOUT(
            (picture = window->grabWindow(), picture.pixelColor(160, 1) != QColor(Qt::white)), 5000);

        // A click on the check box, at the left of the 300-pixel box centred in the page.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10 + 1 + 14 + 12, 40));
        QTRY_VERIFY_WITH_TIMEOUT(web->property("title").toString().startsWith(u"token:"), 15000);
        const QString token = web->property("title").toString().mid(6);

        const QUrl send = standin.url(QStringLiteral("/api/send"));
        QCOMPARE(httpPost(send, {{"text", "hi"}}).json().value(QLatin1String("code")).toString(), u"robot");
        const HttpResult passed = httpPost(send, {{"text", "hi"}, {"turnstile", token}});
        QCOMPARE(passed.status.value_or(-1), 200);
        QVERIFY(!passed.json().contains(QLatin1String("code")));
    }
};

LUMETTO_WEB_TEST_MAIN(TstStandinWidget)

#include "tst_standin_widget.moc"
