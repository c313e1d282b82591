// Pictures of the mascot page, for looking at a change and comparing it with the last one:
//   mascot-shots --out DIR        one picture per state, mood and reaction on each backdrop, plus a sheet
//                                 per backdrop (DIR/sheet-<backdrop>.png)
//   mascot-shots --face FILE      the still face picture (transparent background) the application ships
// The page is read from the source tree's buddy/ folder, so a change to the page needs no rebuild.
// Run through scripts/mascot-shots, which builds this and gives it a private X server.
#include "Buddy/Buddy.h"
#include "Buddy/BuddyScheme.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Backdrop {
    const char *name;
    bool deep, notte;
    const char *top, *bottom; // the window's sky behind the chat header
};
const Backdrop backdrops[] = {
    {"sky", false, false, "#8FB4E3", "#B9D1EF"},
    {"sky-notte", false, true, "#0E1A2C", "#15243B"},
    {"deep", true, false, "#A99CE3", "#CBC2EF"},
    {"deep-notte", true, true, "#1E1636", "#2A2050"},
};

struct Scene {
    const char *name;
    const char *call; // a call of lb, or empty for the resting state
    int settle;       // milliseconds to wait before the picture
};
const Scene scenes[] = {
    {"idle", "lb.stato(\"idle\")", 900},
    {"pensa", "lb.stato(\"pensa\")", 900},
    {"ripianifica", "lb.stato(\"ripianifica\")", 900},
    {"scrive", "lb.stato(\"scrive\")", 900},
    {"ascolta", "lb.stato(\"ascolta\")", 900},
    {"registra", "lb.stato(\"registra\")", 900},
    {"cerca", "lb.stato(\"cerca\")", 900},
    {"altro", "lb.stato(\"boh\")", 900},
    {"happy", "lb.mood(\"happy\", 3000)", 700},
    {"sleepy", "lb.mood(\"sleepy\", 3000)", 900},
    {"deluso", "lb.mood(\"deluso\", 3000)", 900},
    {"arrivato-question", "lb.arrivato(null, \"question\")", 380},
    {"arrivato-voice", "lb.arrivato(null, \"voice\")", 380},
    {"arrivato-file", "lb.arrivato(null, \"file\")", 380},
    {"arrivato-bubble", "lb.arrivato(\"saluta\", \"bubble\")", 380},
};

const char *windowQml = R"(
import QtQuick
import Lumetto
Window {
    id: w
    width: 240; height: 240; visible: true; color: "black"
    property color top: "#8FB4E3"
    property color bottom: "#B9D1EF"
    property bool plain: false
    Rectangle {
        anchors.fill: parent; visible: !w.plain
        gradient: Gradient { GradientStop { position: 0; color: w.top } GradientStop { position: 1; color: w.bottom } }
    }
    BuddyView { anchors.centerIn: parent; width: w.plain ? w.width : 176; height: w.plain ? w.height : 176 }
}
)";

const char *noBlinkCss =
    "(function(){var s=document.createElement('style');"
    "s.textContent='.blink #occhi{transform:none!important}';document.head.appendChild(s)})()";
// Resting pose: what a still picture should show.
const char *stillCss = "(function(){var s=document.createElement('style');"
                       "s.textContent='*{animation:none!important;transition:none!important}';"
                       "document.head.appendChild(s)})()";

// Two pictures of the same frame, over black and over white, give each pixel's colour and coverage.
QImage unmatte(const QImage &onBlack, const QImage &onWhite) {
    const QImage b = onBlack.convertToFormat(QImage::Format_RGB32);
    const QImage w = onWhite.convertToFormat(QImage::Format_RGB32);
    QImage out(b.size(), QImage::Format_ARGB32);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const QRgb k = b.pixel(x, y), v = w.pixel(x, y);
            const int alpha = qBound(
                0, 255 - ((qRed(v) - qRed(k)) + (qGreen(v) - qGreen(k)) + (qBlue(v) - qBlue(k))) / 3, 255);
            auto channel = [&](int c) { return alpha == 0 ? 0 : qBound(0, c * 255 / alpha, 255); };
            out.setPixel(x, y, qRgba(channel(qRed(k)), channel(qGreen(k)), channel(qBlue(k)), alpha));
        }
    return out;
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({"out", "Folder for the pictures.", "dir"});
    args.addOption({"face", "Write the face picture to this file.", "file"});
    args.addOption(
        {"page", "Folder of the mascot page.", "dir", QStringLiteral(LUMETTO_SOURCE_DIR "/buddy")});
    args.process(app);

    Buddy::shared().setPageFolder(args.value("page"));
    QQmlApplicationEngine engine;
    engine.loadData(windowQml);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window) return 1;
    QElapsedTimer clock;
    clock.start();
    while (!Buddy::shared().pronto() && clock.elapsed() < 20000)
        wait(50);
    if (!Buddy::shared().pronto()) {
        std::fprintf(stderr, "mascot-shots: the page did not become ready\n");
        return 1;
    }
    // No blinking: a picture caught mid-blink says nothing about the state it shows.
    Buddy::shared().js(noBlinkCss);
    wait(400);

    if (args.isSet("face")) {
        window->setProperty("plain", true);
        window->resize(256, 256); // 512 pixels at the scale factor
        Buddy::shared().js(stillCss);
        wait(600);
        window->setColor(Qt::black);
        wait(300);
        const QImage onBlack = window->grabWindow();
        window->setColor(Qt::white);
        wait(300);
        const QImage onWhite = window->grabWindow();
        QImage face = unmatte(onBlack, onWhite);
        face.setDevicePixelRatio(1);
        if (!face.save(args.value("face"))) return 1;
        std::printf("%s\n", qPrintable(args.value("face")));
    }

    if (args.isSet("out")) {
        const QDir out(args.value("out"));
        QDir().mkpath(out.path());
        const int columns = 5;
        const int count = int(std::size(scenes));
        for (const Backdrop &backdrop : backdrops) {
            window->setProperty("top", QColor(backdrop.top));
            window->setProperty("bottom", QColor(backdrop.bottom));
            Buddy::shared().sfondo(backdrop.deep, backdrop.notte);
            QImage sheet;
            for (int i = 0; i < count; ++i) {
                Buddy::shared().stato("idle");
                wait(500);
                Buddy::shared().js(scenes[i].call);
                wait(scenes[i].settle);
                QImage shot = window->grabWindow();
                const QString name = QStringLiteral("%1-%2.png").arg(backdrop.name, scenes[i].name);
                shot.save(out.filePath(name));
                if (sheet.isNull()) {
                    sheet = QImage(shot.width() * columns, shot.height() * ((count + columns - 1) / columns),
                                   QImage::Format_RGB32);
                    sheet.fill(Qt::gray);
                }
                QPainter painter(&sheet);
                const QPoint at((i % columns) * shot.width(), (i / columns) * shot.height());
                shot.setDevicePixelRatio(1);
                painter.drawImage(at, shot);
                painter.setPen(backdrop.notte ? Qt::white : Qt::black);
                QFont font = painter.font();
                font.setPixelSize(22);
                painter.setFont(font);
                painter.drawText(at + QPoint(10, 28), QString::fromLatin1(scenes[i].name));
                // Moods last a few seconds: let this one end before the next scene.
                Buddy::shared().mood("happy", 0);
                wait(50);
            }
            sheet.save(out.filePath(QStringLiteral("sheet-%1.png").arg(backdrop.name)));
            std::printf("%s\n", qPrintable(out.filePath(QStringLiteral("sheet-%1.png").arg(backdrop.name))));
        }
    }
    return 0;
}
