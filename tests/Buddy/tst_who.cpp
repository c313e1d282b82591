// The mascot's face picture: shipped with the application, drawn on a transparent background, and
// reachable from QML as Who.face.
#include "ChatView/Who.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

class TstWho : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. A match on ".*" turns whatever warning is logged into a failure, so a
    // QML binding or image loading complaint counts even when the values checked are right.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void faceIsShipped() {
        const QImage &face = Who::face();
        QVERIFY(!face.isNull());
        QCOMPARE(&Who::face(), &face); // made once
        QVERIFY(face.hasAlphaChannel());
        // Alpha 0 in the corner and 255 in the middle: the background is clear while the drawing
        // itself is opaque.
        QCOMPARE(qAlpha(face.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(face.pixel(face.width() / 2, face.height() / 2)), 255);
    }

    void faceInQml() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Lumetto\nImage { source: Who.face; visible: Who.face != \"\" }\n",
            QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        // Read straight after create(), with no wait, so the source has to load synchronously.
        QCOMPARE(image->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(image->property("sourceSize").toSize(), Who::face().size());
        QVERIFY(image->property("visible").toBool());
    }
};

QTEST_MAIN(TstWho)
#include "tst_who.moc"
