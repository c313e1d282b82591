// The update's alert window as the user meets it: it opens for a waiting alert with its message, the
// server's notes as plain text and the buttons in order; a button answers with its index, closing the
// window answers with none, and alerts asked for meanwhile follow one by one. With LUMETTO_SHOTS set to a
// folder, each alert is saved there as PNG.
#include "Aggiorna/Aggiorna.h"
#include "Core/L.h"
#include "Core/QmlModule.h"
#include "ViewTest.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <optional>

namespace {

QCoro::Task<> chiedi(QString messaggio, QString dettaglio, QStringList bottoni,
                     std::optional<int> *risposta) {
    *risposta = co_await Aggiorna::shared().avviso()->chiedi(messaggio, dettaglio, bottoni);
}

} // namespace

class TstAggiornaAvviso : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    QString testo(const char *name) const {
        return ViewTest::item(window.get(), name)->property("text").toString();
    }
    QList<QQuickItem *> bottoni() const {
        QList<QQuickItem *> out;
        for (int i = 0; i < 3; ++i)
            out << ViewTest::named(window->contentItem(), QStringLiteral("bottone%1").arg(i));
        return out;
    }
    void shot(const QString &name) const {
        const QString folder = qEnvironmentVariable("LUMETTO_SHOTS");
        if (!folder.isEmpty()) window->grabWindow().save(QDir(folder).filePath(name + ".png"));
    }

private slots:
    void initTestCase() {
        QQmlComponent component(&engine, qmlFile("Aggiorna/AggiornaAvviso.qml"));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(!window->isVisible());
    }

    void offerta() {
        std::optional<int> risposta;
        const QString note =
            "Faster lessons.\n<b>Not bold</b> & a very long line that has to wrap inside the "
            "alert's width rather than widen the window past the screen.";
        QStringList scelte{L::updUpdate(), L::updLater(), L::updSkip()};
        chiedi(L::updAvailable().arg("2.0"), note + "\n\n" + L::updQuestion(), scelte, &risposta);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible() && window->isExposed(), 15000);
        QCOMPARE(testo("messaggio"), L::updAvailable().arg("2.0"));
        QCOMPARE(testo("dettaglio"), note + "\n\n" + L::updQuestion());
        QCOMPARE(ViewTest::item(window.get(), "dettaglio")->property("textFormat").toInt(),
                 int(Qt::PlainText));
        QTRY_COMPARE_WITH_TIMEOUT(bottoni().size(), 3, 15000);
        QStringList parole;
        for (QQuickItem *b : bottoni())
            parole << b->property("text").toString();
        QCOMPARE(parole, scelte);
        QVERIFY(bottoni()[0]->property("highlighted").toBool());
        // The default sits rightmost, and the notes wrap within the window.
        QVERIFY(bottoni()[0]->mapToScene({0, 0}).x() > bottoni()[2]->mapToScene({0, 0}).x());
        QCOMPARE(window->width(), 420);
        QVERIFY(ViewTest::item(window.get(), "dettaglio")->height() > 40);
        QTest::qWait(200);
        shot("aggiorna-offerta");
        ViewTest::click(bottoni()[1]);
        QTRY_VERIFY_WITH_TIMEOUT(risposta.has_value(), 15000);
        QCOMPARE(*risposta, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 15000);
    }

    // A second alert waits for the first; Return presses the default; closing answers with no button.
    void inFila() {
        std::optional<int> prima, seconda;
        chiedi(L::updBroken(), {}, {}, &prima);
        chiedi(L::updLatest().arg("1.0"), {}, {}, &seconda);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible() && window->isExposed(), 15000);
        QCOMPARE(testo("messaggio"), L::updBroken());
        QTRY_COMPARE_WITH_TIMEOUT(bottoni().size(), 1, 15000);
        QCOMPARE(bottoni()[0]->property("text").toString(), L::updOk());
        QTest::qWait(200);
        shot("aggiorna-rotto");
        window->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 15000);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(prima.has_value(), 15000);
        QCOMPARE(*prima, 0);
        QVERIFY(!seconda);
        QTRY_COMPARE_WITH_TIMEOUT(testo("messaggio"), L::updLatest().arg("1.0"), 15000);
        QVERIFY(window->isVisible());
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(seconda.has_value(), 15000);
        QCOMPARE(*seconda, -1);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 15000);
    }
};

QTEST_MAIN(TstAggiornaAvviso)
#include "tst_aggiorna_avviso.moc"
