// Frame times of the lesson board: a 20-panel board scrolling from top to bottom and back a step per frame,
// and the frames while one more panel reveals at its end, beside the same scroll of 20 plain Rectangles of
// the panels' sizes. The panels are the demo lesson's, repeated; their sketches' icons come from the
// stand-in, as in the app. Run under X:
//   scripts/with_session.sh x11 build/bench/bench_lavagna_frames
// Prints p50 and p95 of the time between swapped frames, and last the ratio board / plain.
#include "Buddy/BuddyScheme.h"
#include "Schizzo/Icone.h"
#include "StandinFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {

constexpr int panels = 20;
constexpr int steps = 40; // px of scroll per frame
constexpr int revealMs = 3000;

// The demo lesson's elements, repeated with fresh ids until they open `count` panels.
QJsonArray lesson(int count) {
    QFile file(QStringLiteral(LUMETTO_SOURCE_DIR "/data/demo/lezione.json"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("no demo lesson");
    const QJsonArray demo = QJsonDocument::fromJson(file.readAll()).object().value("elementi").toArray();
    QJsonArray out;
    int opened = 0;
    for (int round = 0; opened < count; ++round)
        for (const QJsonValue &v : demo) {
            QJsonObject e = v.toObject();
            if (e.value("tipo") == QLatin1String("vignetta") && opened++ == count) return out;
            e.insert("id", e.value("id").toString() + QString::number(round));
            out.append(e);
        }
    return out;
}

struct Stats {
    double p50 = 0, p95 = 0;
    int frames = 0;
};

Stats stats(std::vector<double> ms) {
    Stats s;
    s.frames = int(ms.size());
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    s.p50 = ms[ms.size() / 2];
    s.p95 = ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * 0.95))];
    return s;
}

// Runs frames until `step` returns false, calling it after each swapped frame; the times between frames.
std::vector<double> frames(QQuickWindow &window, const std::function<bool()> &step) {
    std::vector<double> out;
    QEventLoop loop;
    QElapsedTimer clock;
    bool first = true;
    const auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (!first) out.push_back(clock.nsecsElapsed() / 1e6);
        first = false;
        clock.restart();
        if (!step()) return loop.quit();
        window.update();
    });
    window.update();
    loop.exec();
    QObject::disconnect(c);
    return out;
}

// Lets the window draw for `ms` (reveals end, layers settle).
void settle(QQuickWindow &window, int ms) {
    QElapsedTimer t;
    t.start();
    frames(window, [&] { return t.elapsed() < ms; });
}

// Top to bottom and back, `steps` px a frame.
std::vector<double> scroll(QQuickWindow &window, QQuickItem *flick) {
    const qreal end = flick->property("contentHeight").toReal() - flick->height();
    qreal y = 0, dir = 1;
    flick->setProperty("contentY", 0);
    return frames(window, [&] {
        y += dir * steps;
        if (y >= end) y = end, dir = -1;
        if (y <= 0 && dir < 0) return false;
        flick->setProperty("contentY", y);
        return true;
    });
}

const char *boardQml = R"(import QtQuick
import Lumetto
Item {
    property alias vignette: tavola
    property alias flick: flick
    Vignette { id: tavola }
    Rectangle { anchors.fill: parent; radius: 22; color: Ink.lavagna }
    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: contenuto.height
        Item {
            id: contenuto
            width: flick.width
            height: lavagna.height + 40
            Lavagna { id: lavagna; objectName: "lavagna"; x: 20; y: 20; width: parent.width - 40; vignette: tavola }
        }
    }
})";

const char *plainQml = R"(import QtQuick
Item {
    property var altezze: []
    property alias flick: flick
    Rectangle { anchors.fill: parent; radius: 22; color: "#F8F9FA" }
    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: colonna.height + 40
        Column {
            id: colonna
            x: 20
            y: 20
            width: flick.width - 40
            spacing: 18
            Repeater {
                model: altezze
                Rectangle {
                    required property real modelData
                    width: colonna.width
                    height: modelData
                    radius: 18
                    color: "white"
                    border.color: "#DFE4EA"
                }
            }
        }
    }
})";

std::unique_ptr<QQuickItem> make(QQmlEngine &engine, const char *qml, QQuickWindow &window) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) qFatal("%s", qPrintable(component.errorString()));
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    return std::unique_ptr<QQuickItem>(item);
}

void print(const char *what, const Stats &s) {
    std::printf("%-22s p50 %6.2f ms   p95 %6.2f ms   (%d frames)\n", what, s.p50, s.p95, s.frames);
}

} // namespace

int main(int argc, char *argv[]) {
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("LUMETTO_STANDIN")) qputenv("LUMETTO_STANDIN", LUMETTO_STANDIN);
    Standin standin;
    if (!standin.start()) qFatal("the stand-in did not start");
    qputenv("LUMETTO_ICONE", standin.base().toUtf8());

    const QJsonArray twenty = lesson(panels), more = lesson(panels + 1);
    QSet<QString> icons;
    for (const QJsonValue &v : more)
        icons.unite(Icone::nomi(v.toObject().value("svg").toString()));
    const QFuture<void> loaded = Icone::carica(icons);
    if (!waitUntil([&] { return loaded.isFinished(); }, 60000)) qFatal("the icons did not load");

    QQmlEngine engine;
    // The board's size in the app's wide window beside the sidebar and the lesson's side panel.
    QQuickWindow window;
    window.resize(760, 800);
    window.show();

    Stats boardScroll, boardReveal, bareScroll, plainScroll;
    std::vector<qreal> heights;
    for (int run = 0; run < 2; ++run) { // once to warm the caches, then measured
        auto board = make(engine, boardQml, window);
        auto *tavola = board->property("vignette").value<QObject *>();
        auto *flick = board->property("flick").value<QQuickItem *>();
        tavola->setProperty("vistiFino", twenty.size()); // every panel already seen
        tavola->setProperty("elementi", twenty);
        settle(window, 1500);
        heights.clear();
        for (QQuickItem *child : board->findChild<QQuickItem *>("lavagna")->childItems())
            if (child->objectName() == QLatin1String("vignetta")) heights.push_back(child->height());
        boardScroll = stats(scroll(window, flick));
        // Where the difference goes: the same scroll with every panel's drawing layer (a panel-sized
        // painted texture, empty here) hidden.
        QList<QQuickItem *> strati;
        std::function<void(QQuickItem *)> cerca = [&](QQuickItem *i) {
            for (QQuickItem *c : i->childItems()) {
                if (c->objectName() == QLatin1String("strato")) strati.append(c);
                cerca(c);
            }
        };
        cerca(board.get());
        for (QQuickItem *s : strati)
            s->setVisible(false);
        bareScroll = stats(scroll(window, flick));
        for (QQuickItem *s : strati)
            s->setVisible(true);

        // One more panel at the end, in view, revealing.
        tavola->setProperty("vistiFino", twenty.size());
        tavola->setProperty("elementi", more);
        settle(window, 0);
        flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
        QElapsedTimer t;
        t.start();
        boardReveal = stats(frames(window, [&] { return t.elapsed() < revealMs; }));
        board.reset();

        auto plain = make(engine, plainQml, window);
        QVariantList list;
        for (qreal h : heights)
            list.append(h);
        plain->setProperty("altezze", list);
        settle(window, 500);
        plainScroll = stats(scroll(window, plain->property("flick").value<QQuickItem *>()));
    }

    std::printf("board: %d panels, %.0f px high, %s render loop\n", int(heights.size()),
                std::accumulate(heights.begin(), heights.end(), 0.0) + 18 * (heights.size() - 1),
                qgetenv("QSG_RENDER_LOOP").isEmpty() ? "default" : qgetenv("QSG_RENDER_LOOP").constData());
    print("board scroll", boardScroll);
    print("board panel reveal", boardReveal);
    print("board, no draw layer", bareScroll);
    print("plain scroll", plainScroll);
    std::printf("ratio board / plain scroll: p50 %.2f   p95 %.2f\n", boardScroll.p50 / plainScroll.p50,
                boardScroll.p95 / plainScroll.p95);
    return 0;
}
