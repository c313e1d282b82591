// The settings window's tab: "impostazioni-scheda", "generale" while it is absent or not a text; the
// window's tabs follow it and write it.
#include "Core/Defaults.h"
#include "Core/QmlModule.h"
#include "Impostazioni/Impostazioni.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(LumettoPlugin)

class TstImpostazioni : public QObject {
    Q_OBJECT
private slots:
    void init() { Defaults::shared().remove("impostazioni-scheda"); }

    void tab_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("tab");
        QTest::newRow("absent") << QVariant() << "generale";
        QTest::newRow("uso") << QVariant("uso") << "uso";
        QTest::newRow("not a text") << QVariant(3) << "generale";
    }
    void tab() {
        QFETCH(QVariant, stored);
        QFETCH(QString, tab);
        if (stored.isValid()) Defaults::shared().set("impostazioni-scheda", stored);
        QCOMPARE(Impostazioni::shared().scheda(), tab);
    }

    void windowTabsFollowAndWrite() {
        QTest::failOnWarning(QRegularExpression(".*"));
        QQmlEngine engine;
        QQmlComponent component(&engine, qmlFile("Impostazioni/ImpostazioniWindow.qml"));
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        const auto chosen = [&] {
            QStringList out;
            for (QObject *tab : window->findChildren<QObject *>())
                if (tab->property("scelta").toBool()) out << tab->property("valore").toString();
            return out;
        };
        QCOMPARE(chosen(), QStringList{"generale"});

        QSignalSpy changed(&Impostazioni::shared(), &Impostazioni::schedaChanged);
        Impostazioni::shared().setScheda("tasti");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(chosen(), QStringList{"tasti"});
        Impostazioni::shared().setScheda("tasti");
        QCOMPARE(changed.count(), 1);

        for (QObject *tab : window->findChildren<QObject *>())
            if (tab->property("valore").toString() == u"bug") QMetaObject::invokeMethod(tab, "clicked");
        QCOMPARE(Defaults::shared().string("impostazioni-scheda"), std::optional<QString>("bug"));
        QCOMPARE(chosen(), QStringList{"bug"});
    }
};

QTEST_MAIN(TstImpostazioni)
#include "tst_impostazioni.moc"
