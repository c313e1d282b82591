// The views that stand on their own (the shell's, the kit's and the chat tab's shared pieces) load and show
// without a single warning, with the real session objects; views that need a host are loaded by their
// unit's tests. And every QML file of the module names its texts and colours instead of writing them.
#include "App/LumettoApp.h"
#include "Core/Defaults.h"
#include "Core/QmlModule.h"
#include "WebTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

class TstViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qputenv("LUMETTO_SERVER", "http://127.0.0.1:9"); // nothing listens: the session stays offline
        Defaults::shared().set("lingua", "en");
    }
    void init() { failOnUnexpectedWarnings(); } // the human-check sheet holds a web view

    void loads_data() {
        QTest::addColumn<QString>("file");
        for (const char *file : {"App/Root.qml",
                                 "App/NonDisponibile.qml",
                                 "App/Side.qml",
                                 "App/SideFact.qml",
                                 "App/SideLabel.qml",
                                 "App/Schede.qml",
                                 "Kit/Sky.qml",
                                 "Kit/Glass.qml",
                                 "Kit/Alpha.qml",
                                 "Kit/Beta.qml",
                                 "Kit/Icona.qml",
                                 "Aulario/AularioView.qml",
                                 "Aulario/AularioLato.qml",
                                 "Impostazioni/ImpostazioniWindow.qml",
                                 "Benvenuto/Benvenuto.qml",
                                 "ChatView/ChatView.qml",
                                 "ChatView/WhoView.qml",
                                 "ChatView/Thread.qml",
                                 "ChatView/Chip.qml",
                                 "ChatView/Chips.qml",
                                 "ChatView/Dots.qml"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }
    void loads() {
        QFETCH(QString, file);
        QQmlEngine engine;
        QQmlComponent component(&engine, qmlFile(file));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QQuickWindow *window = qobject_cast<QQuickWindow *>(object.get());
        std::unique_ptr<QQuickWindow> host;
        if (!window) {
            host = std::make_unique<QQuickWindow>();
            host->resize(900, 640);
            auto *item = qobject_cast<QQuickItem *>(object.get());
            QVERIFY(item);
            item->setParentItem(host->contentItem());
            item->setSize(host->size());
            window = host.get();
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(50); // a frame and the first bindings' follow-ups
    }

    // Views write no texts and no colours of their own: every text comes from the text table, every
    // colour is a named kit colour (so a new view cannot slip a hex pair or an untranslated word in).
    void viewsNameTheirTextsAndColours_data() {
        QTest::addColumn<QString>("path");
        const QString main = qEnvironmentVariable("LUMETTO_SOURCE_DIR") + "/main";
        QDirIterator files(main, {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            QTest::newRow(qPrintable(QDir(main).relativeFilePath(path))) << path;
            ++count;
        }
        QVERIFY(count > 10);
    }
    void viewsNameTheirTextsAndColours() {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        const QStringList patterns{
            QStringLiteral("\\b(text|title|placeholderText)\\s*:\\s*\"[^\"]+\""), // a text written in place
            QStringLiteral("\\bL\\.s\\("),                                        // a pair written in place
            QStringLiteral("\"#[0-9A-Fa-f]{3,8}\"|\\b0x[0-9A-Fa-f]{6}\\b"),       // hex colours and pairs
            QStringLiteral("\\bQt\\.(rgba?|hsla|hsva|lighter|darker|tint)\\("),
            QStringLiteral("\\bInk\\.(dyn|hex)\\("),
            QStringLiteral("\"(white|black)\""),
        };
        const QRegularExpression forbidden(patterns.join(u'|'));
        const QRegularExpressionMatch match = forbidden.match(source);
        QVERIFY2(!match.hasMatch(), qPrintable(match.captured(0)));
    }
};

LUMETTO_WEB_TEST_MAIN(TstViews)
#include "tst_views.moc"
