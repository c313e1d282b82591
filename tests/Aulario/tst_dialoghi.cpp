// The name prompt and the one-message alert as the user meets them: the caller's coroutine waits for the
// window's answer; the prompt opens with its initial text and the focus in the field, and gives back the
// name trimmed, or nothing. With LUMETTO_SHOTS set to a folder, each dialog is saved there as PNG.
#include "Aulario/Dialoghi.h"
#include "Core/QmlModule.h"
#include "ViewTest.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <optional>

namespace {

QCoro::Task<> nome(QString iniziale, std::optional<std::optional<QString>> *risposta) {
    *risposta = co_await chiediNome(QStringLiteral("Nome del file"),
                                    QStringLiteral("puoi usare una cartella"), iniziale);
}

QCoro::Task<> avviso(QString testo, bool *fatto) {
    co_await avvisa(testo);
    *fatto = true;
}

} // namespace

class TstDialoghi : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    QQuickItem *campo() const { return ViewTest::item(window.get(), "campo"); }
    QQuickItem *bottone(int i) const {
        return ViewTest::named(window->contentItem(), QStringLiteral("bottone%1").arg(i)).value(0);
    }
    void shot(const QString &name) const {
        const QString folder = qEnvironmentVariable("LUMETTO_SHOTS");
        if (!folder.isEmpty()) window->grabWindow().save(QDir(folder).filePath(name + ".png"));
    }
    void aperto() {
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible() && window->isExposed(), 15000);
        window->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 15000);
    }

private slots:
    void initTestCase() {
        QQmlComponent component(&engine, qmlFile("Aulario/DialogoQuaderno.qml"));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(!window->isVisible());
    }

    // Typed and confirmed with Return: the name, trimmed, inner spaces kept.
    void typedName() {
        std::optional<std::optional<QString>> risposta;
        nome(QStringLiteral("storia/"), &risposta);
        aperto();
        QVERIFY(ViewTest::shown(campo()));
        QCOMPARE(campo()->property("text").toString(), QStringLiteral("storia/"));
        QTRY_VERIFY_WITH_TIMEOUT(campo()->hasActiveFocus(), 15000);
        QCOMPARE(bottone(0)->property("text").toString(), QStringLiteral("OK"));
        QCOMPARE(bottone(1)->property("text").toString(), QStringLiteral("Annulla"));
        QTest::keyClick(window.get(), Qt::Key_End);
        for (const QChar c : QStringLiteral("la mia rivoluzione.md  "))
            QTest::keyClick(window.get(), c.toLatin1());
        shot("dialogo-nome");
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(risposta.has_value(), 15000);
        QCOMPARE(*risposta, QStringLiteral("storia/la mia rivoluzione.md"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 15000);
    }

    void nothing_data() {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("bottone"); // -1: the window closed
        QTest::newRow("spaces only") << "   " << 0;
        QTest::newRow("a line break") << " \n " << 0;
        QTest::newRow("Annulla") << "x.md" << 1;
        QTest::newRow("closed") << "x.md" << -1;
    }
    void nothing() {
        QFETCH(QString, testo);
        QFETCH(int, bottone);
        std::optional<std::optional<QString>> risposta;
        nome(QString(), &risposta);
        aperto();
        campo()->setProperty("text", testo);
        if (bottone < 0)
            window->close();
        else
            ViewTest::click(this->bottone(bottone));
        QTRY_VERIFY_WITH_TIMEOUT(risposta.has_value(), 15000);
        QCOMPARE(*risposta, std::nullopt);
    }

    // The alert has its message, no field and one button; the caller goes on once it is dismissed.
    void alert() {
        bool fatto = false;
        avviso(QStringLiteral("disco pieno"), &fatto);
        aperto();
        QCOMPARE(ViewTest::item(window.get(), "messaggio")->property("text").toString(),
                 QStringLiteral("disco pieno"));
        QVERIFY(!ViewTest::shown(campo()));
        QVERIFY(!bottone(1));
        shot("dialogo-avviso");
        QVERIFY(!fatto);
        ViewTest::click(bottone(0));
        QTRY_VERIFY_WITH_TIMEOUT(fatto, 15000);
    }
};

QTEST_MAIN(TstDialoghi)
#include "tst_dialoghi.moc"
