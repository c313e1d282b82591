// The design kit: palette and dark flag, appearance setting, sky palettes and clouds, the glass border's
// turn, the pixel art, the icons and the two fonts. The dark flag is the application's: it follows the
// setting, the desktop's preference from a stand-in portal on the session bus, and the palette.
#include "App/LumettoApp.h"
#include "Core/Defaults.h"
#include "FakePortale.h"
#include "Impostazioni/Aspetto.h"
#include "Kit/Cielo.h"
#include "Kit/GlassEdge.h"
#include "Kit/Ink.h"
#include "Kit/Molle.h"
#include "Kit/Pixel.h"
#include "Kit/Simboli.h"
#include "Kit/Spento.h"
#include "Platform/Portale.h"
#include "ViewTest.h"

#include <QEasingCurve>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using Schema = Aspetto::Schema;
Q_DECLARE_METATYPE(std::optional<Schema>)

static QPalette systemPalette(QColor window) {
    QPalette p = QGuiApplication::palette();
    p.setColor(QPalette::Window, window);
    return p;
}

static QImage paint(QSize size, const std::function<void(QPainter &)> &draw) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image;
}

class TstKit : public QObject {
    Q_OBJECT
    FakePortale portal;

    // The desktop's preference reaches the process's portal, which tells the appearance.
    bool desktopPrefers(uint colorScheme) {
        portal.change(colorScheme);
        const auto expected = colorScheme == 1   ? Portale::Preferenza::Scura
                              : colorScheme == 2 ? Portale::Preferenza::Chiara
                                                 : Portale::Preferenza::Nessuna;
        return QTest::qWaitFor([&] { return Portale::shared().preferenza() == expected; }, 15000);
    }

private slots:
    void initTestCase() {
        QVERIFY(portal.started());
        QVERIFY(portal.open(0));
        qputenv("DBUS_SESSION_BUS_ADDRESS", portal.address().toUtf8()); // before the first use of the bus
        LumettoApp::shared();
    }

    void init() {
        Defaults::shared().remove("aspetto");
        QGuiApplication::setPalette(systemPalette(Qt::white));
        QVERIFY(desktopPrefers(0));
        QVERIFY(!Ink::shared().scuro());
    }

    void schemaIsExactCase_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<std::optional<Schema>>("schema");
        QTest::newRow("absent") << QVariant() << std::optional<Schema>();
        QTest::newRow("chiaro") << QVariant("chiaro") << std::optional(Schema::Chiaro);
        QTest::newRow("scuro") << QVariant("scuro") << std::optional(Schema::Scuro);
        QTest::newRow("Scuro") << QVariant("Scuro") << std::optional<Schema>();
        QTest::newRow("CHIARO") << QVariant("CHIARO") << std::optional<Schema>();
        QTest::newRow("sistema") << QVariant("sistema") << std::optional<Schema>();
        QTest::newRow("scuro with a space") << QVariant("scuro ") << std::optional<Schema>();
        QTest::newRow("not a text") << QVariant(1) << std::optional<Schema>();
    }
    void schemaIsExactCase() {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<Schema>, schema);
        if (stored.isValid()) Defaults::shared().set("aspetto", stored);
        QCOMPARE(Aspetto::schema(), schema);
    }

    // The same stored palette colours switch with the flag; the setting wins over the system, and the
    // desktop's stated preference over the palette.
    void inkPairsFlipWithTheDarkFlag_data() {
        QTest::addColumn<QVariant>("aspetto");
        QTest::addColumn<uint>("desktop");  // color-scheme: 0 no preference, 1 dark, 2 light
        QTest::addColumn<QColor>("window"); // the system palette's window colour
        QTest::addColumn<bool>("scuro");
        const QColor dark(0x20, 0x22, 0x28), light(Qt::white);
        QTest::newRow("system light") << QVariant() << 0u << light << false;
        QTest::newRow("system dark") << QVariant() << 0u << dark << true;
        QTest::newRow("sistema, system dark") << QVariant("sistema") << 0u << dark << true;
        QTest::newRow("scuro, system light") << QVariant("scuro") << 0u << light << true;
        QTest::newRow("chiaro, system dark") << QVariant("chiaro") << 0u << dark << false;
        QTest::newRow("desktop prefers dark") << QVariant() << 1u << light << true;
        QTest::newRow("sistema, desktop prefers dark") << QVariant("sistema") << 1u << light << true;
        QTest::newRow("desktop prefers light, palette dark") << QVariant() << 2u << dark << false;
        QTest::newRow("chiaro, desktop prefers dark") << QVariant("chiaro") << 1u << light << false;
        QTest::newRow("scuro, desktop prefers light") << QVariant("scuro") << 2u << light << true;
    }
    void inkPairsFlipWithTheDarkFlag() {
        QFETCH(QVariant, aspetto);
        QFETCH(uint, desktop);
        QFETCH(QColor, window);
        QFETCH(bool, scuro);
        Ink &ink = Ink::shared();
        QSignalSpy changed(&ink, &Ink::changed);
        if (aspetto.isValid()) Defaults::shared().set("aspetto", aspetto);
        QVERIFY(desktopPrefers(desktop));
        QGuiApplication::setPalette(systemPalette(window));
        QCOMPARE(ink.scuro(), scuro);
        QCOMPARE(changed.isEmpty(), !scuro); // every row starts light
        QCOMPARE(ink.ink(), QColor(scuro ? 0xE9EDF3 : 0x14181F));
        QCOMPARE(ink.ink2(), QColor(scuro ? 0xC3CAD6 : 0x3C4452));
        QCOMPARE(ink.muted(), QColor(scuro ? 0x98A2B3 : 0x5D6675));
        QCOMPARE(ink.violet(), QColor(scuro ? 0xA48BFF : 0x7C4DFF));
        QCOMPARE(ink.blue(), QColor(0x1F7BFF));
        QCOMPARE(ink.glass(), QColor::fromRgbF(1, 1, 1, scuro ? 0.068f : 0.34f));
        QCOMPARE(ink.edge(), QColor::fromRgbF(1, 1, 1, scuro ? 0.15f : 0.75f));
    }

    void hexIgnoresTheTopByte() {
        const QColor c = Ink::hex(0xAB1F7BFF);
        QCOMPARE(c, Ink::hex(0x1F7BFF));
        QCOMPARE(c.red(), 31);
        QCOMPARE(c.green(), 123);
        QCOMPARE(c.blue(), 255);
        QCOMPARE(c.alpha(), 255);
    }

    void vetroIsAFifthOnDark() {
        QCOMPARE(Ink::vetro(0.5, false), QColor::fromRgbF(1, 1, 1, 0.5f));
        QCOMPARE(Ink::vetro(0.5, true), QColor::fromRgbF(1, 1, 1, 0.1f));
    }

    void fonts() {
        const QFontInfo mark(Ink::mark(20));
        QCOMPARE(mark.family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(mark.bold());
        QVERIFY(mark.italic());
        QCOMPARE(mark.pixelSize(), 20);
        const QFontInfo mono(Ink::mono(11));
        QVERIFY(mono.fixedPitch());
        QVERIFY(!mono.bold());
        QCOMPARE(mono.pixelSize(), 11);
    }

    void skyPalettes_data() {
        QTest::addColumn<bool>("deep");
        QTest::addColumn<bool>("verde");
        QTest::addColumn<bool>("scuro");
        QTest::addColumn<QList<QColor>>("colours");
        const auto c = [](quint32 a, quint32 b, quint32 d) {
            return QList<QColor>{Ink::hex(a), Ink::hex(b), Ink::hex(d)};
        };
        QTest::newRow("ordinary") << false << false << false << c(0x8FB4E3, 0xB9D1EF, 0xE4EDF7);
        QTest::newRow("ordinary dark") << false << false << true << c(0x0E1A2C, 0x15243B, 0x1C2D48);
        QTest::newRow("deep") << true << false << false << c(0xA99CE3, 0xCBC2EF, 0xECE8F8);
        QTest::newRow("deep dark") << true << false << true << c(0x1E1636, 0x2A2050, 0x332A5C);
        QTest::newRow("study") << false << true << false << c(0x9D8FE0, 0xC6BCEF, 0xEBE7F9);
        QTest::newRow("study wins over deep") << true << true << false << c(0x9D8FE0, 0xC6BCEF, 0xEBE7F9);
        QTest::newRow("study dark") << true << true << true << c(0x150F33, 0x20184A, 0x2A2058);
    }
    void skyPalettes() {
        QFETCH(bool, deep);
        QFETCH(bool, verde);
        QFETCH(bool, scuro);
        QFETCH(QList<QColor>, colours);
        QCOMPARE(Cielo::gradiente(deep, verde, scuro), colours);
    }

    void cloudsAt1000x700() {
        const QList<Cielo::Nuvola> clouds = Cielo::nuvole({1000, 700});
        QCOMPARE(clouds.size(), 3);
        const QList<QRectF> expected = {QRectF(250 - 210, 210 - 69.3, 420, 138.6),
                                        QRectF(700 - 180, 154 - 53.9, 360, 107.8),
                                        QRectF(600 - 240, 490 - 77, 480, 154)};
        const double strengths[] = {0.9, 0.8, 0.7};
        for (int i = 0; i < 3; ++i) {
            const QRectF r = clouds.at(i).rect;
            QVERIFY2(qAbs(r.x() - expected[i].x()) < 1e-9 && qAbs(r.y() - expected[i].y()) < 1e-9 &&
                         qAbs(r.width() - expected[i].width()) < 1e-9 &&
                         qAbs(r.height() - expected[i].height()) < 1e-9,
                     qPrintable(QStringLiteral("cloud %1").arg(i + 1)));
            QCOMPARE(clouds.at(i).forza, strengths[i]);
        }
        // Twice as wide, equally tall: twice as wide clouds, centres moved horizontally only.
        const QList<Cielo::Nuvola> wide = Cielo::nuvole({2000, 700});
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(wide.at(i).rect.width(), clouds.at(i).rect.width() * 2);
            QCOMPARE(wide.at(i).rect.height(), clouds.at(i).rect.height());
            QCOMPARE(wide.at(i).rect.center(),
                     QPointF(clouds.at(i).rect.center().x() * 2, clouds.at(i).rect.center().y()));
        }
    }

    // The cloud layer: premultiplied white at an eighth of the size, soft everywhere, its strongest point
    // below the clouds' own strength (the blur spreads it), a fifth as strong in a dark appearance.
    void cloudLayerIsBlurred() {
        const QSizeF size(1000, 700);
        const QImage light = Nuvole::strato(size, false), dark = Nuvole::strato(size, true);
        QCOMPARE(light.size(), QSize(125, 88));
        int peak = 0, largestStep = 0, darkError = 0;
        for (int y = 0; y < light.height(); ++y)
            for (int x = 0; x < light.width(); ++x) {
                const QRgb c = light.pixel(x, y);
                QVERIFY(qRed(c) == qAlpha(c) && qGreen(c) == qAlpha(c) && qBlue(c) == qAlpha(c));
                peak = std::max(peak, qAlpha(c));
                if (x > 0)
                    largestStep = std::max(largestStep, std::abs(qAlpha(c) - qAlpha(light.pixel(x - 1, y))));
                if (y > 0)
                    largestStep = std::max(largestStep, std::abs(qAlpha(c) - qAlpha(light.pixel(x, y - 1))));
                darkError = std::max(darkError, std::abs(qAlpha(dark.pixel(x, y)) * 5 - qAlpha(c)));
            }
        QVERIFY2(peak > 0.3 * 255 && peak < 0.72 * 255, qPrintable(QString::number(peak)));
        QVERIFY2(largestStep <= 12, qPrintable(QString::number(largestStep))); // over 8 points
        QVERIFY2(darkError <= 5, qPrintable(QString::number(darkError)));      // rounding, times five
        QVERIFY(Nuvole::strato({0, 700}, false).isNull());
    }

    // Clockwise from the right: edge, pink, sky blue, edge, violet, edge. Qt turns the other way, so the
    // stop at p holds the clockwise colour at 1 - p.
    void glassBorderTurnsClockwise() {
        const QList<QPair<double, QColor>> stops = GlassEdge::stops(false);
        QCOMPARE(stops.size(), 6);
        const QColor edge = Ink::vetro(0.75, false);
        auto at = [&](double p) {
            for (const auto &[position, colour] : stops)
                if (qAbs(position - p) < 1e-9) return colour;
            return QColor();
        };
        QCOMPARE(at(1 - 0.0), edge);
        QCOMPARE(at(1 - 0.6), edge);
        QCOMPARE(at(1 - 1.0), edge);
        QCOMPARE(at(1 - 0.2), QColor::fromRgbF(1.0f, 0.27f, 0.67f, 0.5f));
        QCOMPARE(at(1 - 0.8), QColor::fromRgbF(0.6f, 0.47f, 1.0f, 0.45f));

        // Drawn: a quarter turn clockwise from the right is the bottom edge, between pink and sky blue;
        // three quarters is the top edge, between the edge white and violet.
        const QList<GlassEdge::Vertice> edge200 = GlassEdge::triangoli(QSizeF(200, 200), 0, false, 0.5);
        QCOMPARE(edge200.size() % 3, 0);
        // The strongest vertex within a piece of the line (six points) of `p`.
        auto strongestNear = [&](QPointF p) {
            QColor best(0, 0, 0, 0);
            for (const GlassEdge::Vertice &v : edge200)
                if (QLineF(v.punto, p).length() < 6 && v.colore.alpha() > best.alpha()) best = v.colore;
            return best;
        };
        const QColor bottom = strongestNear({100, 199.5}), top = strongestNear({100, 0.5});
        QVERIFY2(bottom.red() > bottom.blue(), qPrintable(bottom.name(QColor::HexArgb)));
        QVERIFY2(top.blue() > top.red(), qPrintable(top.name(QColor::HexArgb)));
        QVERIFY(strongestNear({0.5, 0.5}).alpha() > 0); // radius 0: square corners
        // A line, not a fill: nothing lies more than a point and a half in from the edge, and what lies
        // past the line's width is clear.
        for (const GlassEdge::Vertice &v : edge200) {
            const qreal in = std::min({v.punto.x(), v.punto.y(), 200 - v.punto.x(), 200 - v.punto.y()});
            QVERIFY(in >= -0.5 - 1e-9 && in <= 1.5 + 1e-9);
            if (in < -1e-9 || in > 1 + 1e-9) QCOMPARE(v.colore.alpha(), 0);
        }
        // Rounded: the corner's middle lies on the arc, half a point in from the shape's own.
        const QList<GlassEdge::Vertice> round = GlassEdge::triangoli(QSizeF(200, 100), 20, false, 0.5);
        const QPointF arcCentre(20, 20);
        bool onArc = false;
        for (const GlassEdge::Vertice &v : round)
            if (v.punto.x() < 20 && v.punto.y() < 20 && v.colore.alpha() > 0)
                onArc = onArc || qAbs(QLineF(arcCentre, v.punto).length() - 19.5) < 1e-6;
        QVERIFY(onArc);
        QVERIFY(GlassEdge::triangoli(QSizeF(0, 100), 20, false, 0.5).isEmpty());
    }

    void pixelArt() {
        const QImage image =
            paint({30, 30}, [](QPainter &p) { Pixel::disegna(p, QSizeF(30, 30), 0, false); });
        // Stripes repeat red, green, blue from the leading edge (rows clear of the scan lines).
        for (int x = 0; x < 6; ++x) {
            const QColor c = image.pixelColor(x, 28);
            const int channel[3] = {c.red(), c.green(), c.blue()};
            const int strongest = int(std::max_element(channel, channel + 3) - channel);
            QCOMPARE(strongest, x % 3);
        }
        // Scan lines every third row from the top edge.
        for (int y : {0, 3, 27})
            QVERIFY(image.pixelColor(1, y).alpha() > image.pixelColor(1, y + 1).alpha());
        // Faint at the top, full strength from 85 % of the height.
        QVERIFY(image.pixelColor(1, 1).alpha() < image.pixelColor(1, 28).alpha());
        QCOMPARE(Pixel::forza(0, 100), 0.45);
        QCOMPARE(Pixel::forza(85, 100), 1.0);
        QCOMPARE(Pixel::forza(99, 100), 1.0);

        const QImage empty = paint({4, 4}, [](QPainter &p) { Pixel::disegna(p, QSizeF(0, 4), 0, false); });
        QCOMPARE(empty.pixelColor(0, 0).alpha(), 0);
    }

    void icons() {
        QVERIFY(Simboli::nomi().contains("line.3.horizontal"));
        for (const QString &name : Simboli::nomi().keys()) {
            const QImage image = Simboli::immagine(name, QColor(0x3C4452), {24, 24});
            QVERIFY2(!image.isNull(), qPrintable(name));
            int painted = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                    if (const QColor c = image.pixelColor(x, y); c.alpha() == 255) {
                        ++painted;
                        QCOMPARE(c.rgb(), QColor(0x3C4452).rgb()); // drawn in the colour asked for
                    }
            QVERIFY2(painted > 5, qPrintable(name));
        }
        QVERIFY(Simboli::immagine("no.such.symbol", Qt::black, {24, 24}).isNull());
        QCOMPARE(Simboli::sorgente("xmark", QColor(0x11, 0x22, 0x33)), QUrl("image://icone/xmark/ff112233"));
    }

    // A spring: how long it runs, how far it overshoots, and an easing curve that follows the oscillator.
    void springs_data() {
        QTest::addColumn<double>("risposta");
        QTest::addColumn<double>("smorzamento");
        QTest::addColumn<int>("minimo");      // ms
        QTest::addColumn<int>("massimo");     // ms
        QTest::addColumn<double>("picco");    // the highest point, at least
        QTest::addColumn<double>("piccoMax"); // and at most
        QTest::newRow("window 0.35/0.9") << 0.35 << 0.9 << 300 << 600 << 0.99 << 1.003;
        QTest::newRow("thread 0.3/0.75") << 0.3 << 0.75 << 250 << 700 << 1.02 << 1.04;
        QTest::newRow("critical 0.4/1") << 0.4 << 1.0 << 300 << 800 << 0.99 << 1.0;
    }
    void springs() {
        QFETCH(double, risposta);
        QFETCH(double, smorzamento);
        QFETCH(int, minimo);
        QFETCH(int, massimo);
        QFETCH(double, picco);
        QFETCH(double, piccoMax);
        const int durata = Molle::durata(risposta, smorzamento);
        QVERIFY2(durata >= minimo && durata <= massimo, qPrintable(QString::number(durata)));

        QList<qreal> punti;
        for (const QVariant &punto : Molle::curva(risposta, smorzamento))
            punti << punto.toDouble();
        QCOMPARE(punti.size() % 6, 0);
        QCOMPARE(punti.last(), 1.0);
        QCOMPARE(punti[punti.size() - 2], 1.0);
        QEasingCurve curva(QEasingCurve::BezierSpline);
        for (qsizetype i = 0; i < punti.size(); i += 6)
            curva.addCubicBezierSegment({punti[i], punti[i + 1]}, {punti[i + 2], punti[i + 3]},
                                        {punti[i + 4], punti[i + 5]});
        double alto = 0;
        for (int ms = 0; ms <= durata; ms += 5) {
            const double atteso = Molle::posizione(risposta, smorzamento, ms / 1000.0);
            const double disegnato = curva.valueForProgress(double(ms) / durata);
            QVERIFY2(std::abs(atteso - disegnato) < 0.01, qPrintable(QStringLiteral("%1 ms").arg(ms)));
            alto = std::max(alto, disegnato);
        }
        QVERIFY2(alto >= picco && alto <= piccoMax, qPrintable(QString::number(alto)));
        QCOMPARE(curva.valueForProgress(1), 1.0);
    }

    // The same spring reaches a view as Molla: a NumberAnimation carrying that length and curve.
    void springInQml() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Lumetto\nMolla { risposta: 0.3; smorzamento: 0.75 }",
                          QUrl());
        std::unique_ptr<QObject> molla(component.create());
        QVERIFY2(molla, qPrintable(component.errorString()));
        QCOMPARE(molla->property("duration").toInt(), Molle::durata(0.3, 0.75));
        const auto curva = molla->property("easing").value<QEasingCurve>();
        QCOMPARE(curva.type(), QEasingCurve::BezierSpline);
        QVERIFY(std::abs(curva.valueForProgress(0.3) -
                         Molle::posizione(0.3, 0.75, 0.3 * Molle::durata(0.3, 0.75) / 1000.0)) < 0.01);
    }

    // The one disabled look: off, a control is dimmed and takes no click, and a row that goes off dims once
    // (not once more for each member); back on, the control is whole and its own pressed fade still works.
    void disabledLook() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls.Basic\nimport Lumetto\n"
                          "Window { width: 300; height: 100; visible: true\n"
                          "  property bool spento: false\n  property int clic: 0\n"
                          "  Row { Pillola { objectName: 'pillola'; text: 'save'; Spento.quando: spento\n"
                          "                  onClicked: clic++ }\n"
                          "    Row { objectName: 'riga'; Spento.quando: spento\n"
                          "      Button { objectName: 'membro'; text: 'x' } } } }",
                          QUrl());
        std::unique_ptr<QObject> made(component.create());
        auto *window = qobject_cast<QQuickWindow *>(made.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *pillola = window->findChild<QQuickItem *>("pillola");
        auto *riga = window->findChild<QQuickItem *>("riga");
        auto *membro = window->findChild<QQuickItem *>("membro");
        QVERIFY(pillola && riga && membro);
        const QPoint centro = pillola->mapToScene({pillola->width() / 2, pillola->height() / 2}).toPoint();

        window->setProperty("spento", true);
        QVERIFY(!pillola->isEnabled() && !membro->isEnabled());
        QCOMPARE(pillola->opacity(), Spento::opacita);
        QCOMPARE(riga->opacity(), Spento::opacita);
        QCOMPARE(membro->opacity(), 1.0);
        QTest::mouseClick(window, Qt::LeftButton, {}, centro);
        QCOMPARE(window->property("clic").toInt(), 0);

        window->setProperty("spento", false);
        QVERIFY(pillola->isEnabled() && membro->isEnabled());
        QCOMPARE(pillola->opacity(), 1.0);
        QCOMPARE(riga->opacity(), 1.0);
        QTest::mousePress(window, Qt::LeftButton, {}, centro);
        QCOMPARE(pillola->opacity(), 0.75);
        QTest::mouseRelease(window, Qt::LeftButton, {}, centro);
        QCOMPARE(pillola->opacity(), 1.0);
        QCOMPARE(window->property("clic").toInt(), 1);
    }

    // A notice line reads on the glass of the lesson's side panel in either appearance, and a success does
    // not wear the failure's red.
    void noticesReadOnTheirGlass() {
        const auto sopra = [](QColor top, QColor under) {
            const double a = top.alphaF();
            return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a),
                                    top.greenF() * a + under.greenF() * (1 - a),
                                    top.blueF() * a + under.blueF() * (1 - a));
        };
        using ViewTest::contrasto;
        Ink &ink = Ink::shared();
        const auto chiaro = qScopeGuard([&] { ink.setScuro(false); });
        for (const bool scuro : {false, true}) {
            ink.setScuro(scuro);
            // The bubble's glass on the side panel's glass on the window's ground.
            const QColor fondo = sopra(ink.glassStrong(), sopra(ink.glass(), ink.backdrop()));
            QVERIFY2(contrasto(ink.notaSistema(), fondo) >= 4.5, qPrintable(ink.notaSistema().name()));
            QVERIFY2(contrasto(ink.notaRiuscita(), fondo) >= 4.5, qPrintable(ink.notaRiuscita().name()));
            QVERIFY(std::abs(ink.notaRiuscita().hsvHue() - ink.notaSistema().hsvHue()) > 60);
        }
    }

    // While the application runs, the desktop switching its preference switches the flag.
    void followsTheDesktopWhileRunning() {
        QSignalSpy changed(&Ink::shared(), &Ink::changed);
        portal.change(1);
        QTRY_VERIFY_WITH_TIMEOUT(Ink::shared().scuro(), 15000);
        portal.change(2);
        QTRY_VERIFY_WITH_TIMEOUT(!Ink::shared().scuro(), 15000);
        QCOMPARE(changed.size(), 2);
    }
};

QTEST_MAIN(TstKit)
#include "tst_kit.moc"
