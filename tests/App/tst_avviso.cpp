// The design kit's alert window under a window manager that honours size limits: each alert gets a
// window of its own content's height, also when a taller one follows a short one in the same window,
// and a message too long for the screen scrolls while its buttons stay inside the window.
#include "Core/QmlModule.h"
#include "Kit/Avviso.h"
#include "ViewTest.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QtMath>

#include <memory>
#include <optional>

namespace {

QCoro::Task<> chiedi(Avviso *avviso, QString messaggio, QString dettaglio, QStringList bottoni,
                     std::optional<int> *risposta) {
    *risposta = co_await avviso->chiedi(messaggio, dettaglio, bottoni);
}

} // namespace

class TstAvviso : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    Avviso avviso{QStringLiteral("OK")};
    std::unique_ptr<QQuickWindow> window;
    // The answers, kept here: an alert left open by a failed check is answered in cleanup().
    std::optional<int> prima, seconda, terza;

    QList<QQuickItem *> bottoni() const {
        QList<QQuickItem *> out;
        for (int i = 0; i < 3; ++i)
            out << ViewTest::named(window->contentItem(), QStringLiteral("bottone%1").arg(i));
        return out;
    }
    // What the content asks for: the column and the window's margins.
    int altoVoluto() const {
        return qCeil(ViewTest::item(window.get(), "colonna")->implicitHeight()) + 40;
    }

    // The window as the window manager has it is as tall as its content asks, and every button lies
    // inside it: its middle pixel, grabbed from the window, is the button's own fill.
    // `intero`: the content fits on the screen, so the window is exactly as tall as it asks.
    void tuttoDentro(const char *shot, bool intero = true) {
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible() && window->isExposed(), 15000);
        QVERIFY(QQuickTest::qWaitForPolish(window.get()));
        // Too long for the screen, the window takes the height it chose for itself.
        const auto atteso = [&] { return intero ? altoVoluto() : window->property("alto").toInt(); };
        QTRY_COMPARE_WITH_TIMEOUT(window->height(), atteso(), 15000);
        QTest::qWait(300); // the window manager's last word on the size, if any, arrives by now
        QCOMPARE(window->height(), atteso());
        QVERIFY(QQuickTest::qWaitForPolish(window.get()));
        QVERIFY(window->minimumHeight() <= window->height() && window->height() <= window->maximumHeight());
        const QImage image = window->grabWindow();
        const QString folder = qEnvironmentVariable("LUMETTO_SHOTS");
        if (!folder.isEmpty()) image.save(QDir(folder).filePath(QString::fromLatin1(shot) + ".png"));
        const double dpr = image.devicePixelRatio();
        QVERIFY(!bottoni().isEmpty());
        for (QQuickItem *b : bottoni()) {
            const QRectF r = b->mapRectToScene(QRectF(0, 0, b->width(), b->height()));
            QVERIFY2(r.top() >= 0 && r.bottom() <= window->height(),
                     qPrintable(QStringLiteral("button at %1..%2 in a window of %3")
                                    .arg(r.top())
                                    .arg(r.bottom())
                                    .arg(window->height())));
            auto *fondo = b->property("background").value<QQuickItem *>();
            QVERIFY(fondo);
            const QColor atteso = fondo->property("color").value<QColor>();
            const QPoint mezzo = (QPointF(r.center().x(), r.top() + 3) * dpr).toPoint();
            QVERIFY(QRect(QPoint(0, 0), image.size()).contains(mezzo));
            const QColor visto = image.pixelColor(mezzo);
            QVERIFY2(qAbs(visto.red() - atteso.red()) + qAbs(visto.green() - atteso.green()) +
                             qAbs(visto.blue() - atteso.blue()) < 24,
                     qPrintable(visto.name() + " where the button's fill is " + atteso.name()));
        }
    }

private slots:
    void init() { prima = seconda = terza = std::nullopt; }
    void cleanup() {
        while (avviso.aperto())
            avviso.rispondi(-1);
        QCoreApplication::processEvents(); // the callers go on
    }
    void initTestCase() {
        QQmlComponent component(&engine, qmlFile("Kit/AvvisoFinestra.qml"));
        window.reset(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({{"avviso", QVariant::fromValue(&avviso)}})));
        QVERIFY2(window, qPrintable(component.errorString()));
    }

    // A one-line alert, then, in the same window, one with notes and three buttons: the window grows to
    // the second; then a short one again: it shrinks back.
    void dueAltezze() {
        chiedi(&avviso, "You have the latest version (0.2.0).", {}, {}, &prima);
        chiedi(&avviso, "Lumetto 0.3.0 is available.",
               "Faster lessons.\nA calmer screen helper.\nFixes for the notebook.\n\nUpdate now?",
               {"Update", "Later", "Skip this version"}, &seconda);
        chiedi(&avviso, "Can't check right now.", {}, {}, &terza);

        tuttoDentro("avviso-corto");
        const int corto = window->height();
        ViewTest::click(bottoni()[0]);
        QTRY_VERIFY_WITH_TIMEOUT(prima.has_value(), 15000);

        QTRY_COMPARE_WITH_TIMEOUT(bottoni().size(), 3, 15000);
        tuttoDentro("avviso-offerta");
        QVERIFY2(window->height() > corto + 40, qPrintable(QString::number(window->height())));
        ViewTest::click(bottoni()[1]);
        QTRY_VERIFY_WITH_TIMEOUT(seconda.has_value(), 15000);
        QCOMPARE(*seconda, 1);

        QTRY_COMPARE_WITH_TIMEOUT(bottoni().size(), 1, 15000);
        tuttoDentro("avviso-corto-di-nuovo");
        QCOMPARE(window->height(), corto);
        ViewTest::click(bottoni()[0]);
        QTRY_VERIFY_WITH_TIMEOUT(terza.has_value(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 15000);
    }

    // A message far taller than the screen: the window fits on the screen, the text scrolls, and OK is
    // inside the window and answers.
    void messaggioLungo() {
        QString lungo;
        for (int i = 0; i < 400; ++i)
            lungo += QStringLiteral("The notebook could not be saved because of line %1. ").arg(i);
        chiedi(&avviso, lungo, {}, {}, &prima);
        tuttoDentro("avviso-lungo", false);
        QVERIFY(window->height() <= window->screen()->availableGeometry().height());
        ViewTest::click(bottoni()[0]);
        QTRY_VERIFY_WITH_TIMEOUT(prima.has_value(), 15000);
        QCOMPARE(*prima, 0);
    }
};

QTEST_MAIN(TstAvviso)
#include "tst_avviso.moc"
