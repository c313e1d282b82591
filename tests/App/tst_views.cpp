// Every QML file of the shell loads and shows without a single warning, with the real session objects.
#include "App/LumettoApp.h"
#include "Core/Defaults.h"
#include "Core/QmlModule.h"
#include "WebTest.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(LumettoPlugin)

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
        for (const char *file :
             {"App/Root.qml", "App/NonDisponibile.qml", "App/ChatView.qml", "App/Side.qml",
              "App/SideFact.qml", "App/SideLabel.qml", "App/Schede.qml", "Kit/Sky.qml", "Kit/Glass.qml",
              "Kit/Alpha.qml", "Kit/Beta.qml", "Kit/Icona.qml", "Aulario/AularioView.qml",
              "Aulario/AularioLato.qml", "Impostazioni/ImpostazioniWindow.qml", "Benvenuto/Benvenuto.qml"})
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
};

LUMETTO_WEB_TEST_MAIN(TstViews)
#include "tst_views.moc"
