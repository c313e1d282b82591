// The desktop on a real X server (Xvfb, 2560x1440, no window manager): pictures without this process's
// windows, cropped and scaled; the active window and the taskbar applications from EWMH properties (set
// here as a window manager would); the labels of the fixture application through AT-SPI.
#include "Fixture.h"
#include "Platform/Desktop.h"
#include "Schermo/Schermo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

namespace {

const QColor green(0, 255, 0);
const QColor magenta(255, 0, 255);

class Ours : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), magenta); }
};

} // namespace

class TstSchermoX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 2560, 1440));
        // The fixture's desktop entry, which gives it its display name.
        const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        QVERIFY(QDir().mkpath(apps));
        QFile entry(apps + "/fixture-studio.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Fixture Studio\nStartupWMClass=lumetto-fixture\n"
                    "[Desktop Action x]\nName=Not this one\n");
    }

    // Our window covers the fixture's; the picture shows the fixture there, and the root's black
    // where nothing else is. A plain grab shows our window, so the probe would see it if it leaked.
    void pictureLeavesOutOurWindows() {
        std::unique_ptr<Desktop> desktop = x11Desktop();
        QVERIFY(desktop);
        Fixture app({"--at", "100,100,700,500", "--colour", green.name()});
        QVERIFY(app.start());
        Ours ours;
        ours.setFlags(Qt::FramelessWindowHint);
        ours.setGeometry(700, 500, 300, 200);
        ours.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ours));
        QTRY_COMPARE(QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(750, 550), magenta);

        QImage picture;
        QTRY_VERIFY_WITH_TIMEOUT(
            (picture = desktop->picture(QRect(0, 0, 2560, 1440))).pixelColor(750, 400) == green, 10000);
        QCOMPARE(picture.size(), QSize(2560, 1440));
        QCOMPARE(picture.pixelColor(750, 550), green);             // under our window, inside the fixture's
        QCOMPARE(picture.pixelColor(900, 650), QColor(Qt::black)); // under ours, outside the fixture's
        QCOMPARE(picture.pixelColor(50, 50), QColor(Qt::black));

        // A part of the screen away from (0, 0): the same pixels, from that corner.
        const QImage part = desktop->picture(QRect(700, 500, 300, 200));
        QCOMPARE(part.size(), QSize(300, 200));
        QCOMPARE(part.pixelColor(50, 50), green);
        QCOMPARE(part.pixelColor(200, 150), QColor(Qt::black));
    }

    // The step's picture: the primary screen scaled to 1600 wide, JPEG, with its ratio.
    void catturaScalesThePrimaryScreen() {
        Schermo::Parti parti;
        parti.desktop = x11Desktop();
        Schermo schermo(std::move(parti));
        Fixture app({"--at", "0,0,1280,720", "--colour", green.name()});
        QVERIFY(app.start());
        std::variant<Schermo::Foto, QString> foto;
        QImage picture;
        QTRY_VERIFY_WITH_TIMEOUT(
            (foto = schermo.cattura(), std::holds_alternative<Schermo::Foto>(foto)) &&
                picture.loadFromData(QByteArray::fromBase64(std::get<Schermo::Foto>(foto).base64.toLatin1()),
                                     "JPG") &&
                qAbs(picture.pixelColor(700, 300).green() - 255) < 12,
            10000);
        QCOMPARE(picture.size(), QSize(1600, 900));
        QCOMPARE(std::get<Schermo::Foto>(foto).aspetto, 2560.0 / 1440.0);
        QVERIFY(qAbs(picture.pixelColor(1000, 700).green()) < 12); // the rest of the screen stays black
    }

    void activeWindowAndTaskbarApplications() {
        std::unique_ptr<Desktop> desktop = x11Desktop();
        Fixture app({"--at", "100,100,400,300"});
        QVERIFY(app.start());
        Fixture other({"--at", "600,100,400,300"});
        QVERIFY(other.start());
        Ours ours;
        ours.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ours));
        QSignalSpy activated(desktop.get(), &Desktop::activated);

        setX11Property(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {app.window});
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().value<AppWindow>(),
                 (AppWindow{app.window, app.pid(), "Fixture Studio"}));
        QCOMPARE(desktop->activePid(), app.pid());
        // Our own window is never reported; the next other application is.
        setX11Property(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {quint32(ours.winId())});
        QTRY_COMPARE(desktop->activePid(), QCoreApplication::applicationPid());
        setX11Property(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {other.window});
        QTRY_COMPARE(activated.last().first().value<AppWindow>().pid, other.pid());
        for (const QList<QVariant> &signal : activated)
            QVERIFY(signal.first().value<AppWindow>().pid != QCoreApplication::applicationPid());

        // The taskbar: the client list without skip-taskbar windows.
        setX11Property(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, {quint32(ours.winId()), app.window});
        setX11Property(quint32(ours.winId()), "_NET_WM_STATE", XCB_ATOM_ATOM,
                       {atom("_NET_WM_STATE_SKIP_TASKBAR")});
        QCOMPARE(desktop->runningApps(), QStringList{"Fixture Studio"});
    }

    // The fixture's controls through AT-SPI, with the bus turned on by us before it starts.
    void labelsOfTheFixture() {
        std::unique_ptr<AccessibleWords> words = atspiWords();
        words->enable();
        Fixture app({"--at", "100,100,700,500"});
        QVERIFY(app.start());
        Fixture panel({"--at", "0,1380,2560,60", "--label", "Avvia", "--dock"});
        QVERIFY(panel.start());
        std::unique_ptr<Desktop> desktop = x11Desktop();
        QCOMPARE(desktop->panelPid(), panel.pid());

        const QRect screen(0, 0, 2560, 1440);
        QList<Parola> list = readWhenThere(*words, app.pid(), screen, panel.pid(), "Avvia");
        const Parola *salva = find(list, "Salva");
        QVERIFY(salva);
        QCOMPARE(*salva, (Parola{"Salva", 120 / 2560.0, 120 / 1440.0, 100 / 2560.0, 30 / 1440.0}));
        QVERIFY(find(list, QString(60, u'a')));
        QVERIFY(!find(list, QString(61, u'b')));
        const Parola *dentro = find(list, "Dentro"); // inside the box whose title is too long
        QVERIFY(dentro);
        QCOMPARE(dentro->x, 130 / 2560.0);
        QCOMPARE(dentro->y, 220 / 1440.0);
        // The application's labels come first, then the panel's.
        QVERIFY(find(list, "Avvia") > find(list, "Dentro"));

        // Fractions of a reference rectangle away from (0, 0) start at its corner; what does not lie
        // wholly inside it is left out.
        list = readWhenThere(*words, app.pid(), QRect(110, 110, 1000, 800), std::nullopt, "Salva");
        salva = find(list, "Salva");
        QVERIFY(salva);
        QCOMPARE(salva->x, 10 / 1000.0);
        QCOMPARE(salva->y, 10 / 800.0);
        QVERIFY(!find(list, "Fixture")); // the window itself starts at (100, 100)
        QVERIFY(!find(list, "Avvia"));
    }

    // The walk reads no deeper than depth 39: the window is at depth 0, the label k panes inside it
    // at depth k + 1.
    void depthBudget() {
        std::unique_ptr<AccessibleWords> words = atspiWords();
        words->enable();
        Fixture app({"--at", "100,100,700,500", "--nest", "45"});
        QVERIFY(app.start());
        const QList<Parola> list =
            readWhenThere(*words, app.pid(), QRect(0, 0, 2560, 1440), std::nullopt, "livello 38");
        QStringList levels;
        for (const Parola &p : list)
            if (p.t.startsWith("livello")) levels.append(p.t);
        QCOMPARE(levels.size(), 38);
        QCOMPARE(levels.last(), "livello 38");
    }
};

QTEST_MAIN(TstSchermoX11)
#include "tst_schermo_x11.moc"
