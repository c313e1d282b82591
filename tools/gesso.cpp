// lumetto-gesso INPUT OUT.png [--width N] [--dump OUT.txt]
// lumetto-gesso --board LESSON.json OUT.png [--width N] [--show | --at SECONDS]
// Traces sketch markup (.svg: seed 1, default pen case) or a lesson's element list (.json: its sketches
// from one random stream, one sheet under the other), paints the finished sheets on white, and with
// --dump writes the stroke dump. Icons come from the icon cache folder or the icon origin
// ($LUMETTO_ICONE to use a stand-in).
// --board renders the whole lesson board of an element list (or of {"elementi", "linee", "segni"}, the
// student's lines and the tutor's marks per panel id) with every panel revealed, 700 wide unless given;
// --show opens it in a window with the reveals playing; --at takes the picture that many seconds into them.
#include "Schizzo/Dump.h"
#include "Schizzo/Icone.h"
#include "Schizzo/Ripasso.h"
#include "Schizzo/SchizzoPittore.h"
#include "board/Impagina.h"

#include "ManoFinta.h"
#include "board/Lavagna.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char *usage =
    "usage: lumetto-gesso INPUT.svg|INPUT.json OUT.png [--width N] [--dump OUT.txt]\n"
    "       lumetto-gesso --board LESSON.json OUT.png [--width N] [--show | --at SECONDS]\n";

int fail(const QString &reason) {
    std::fprintf(stderr, "lumetto-gesso: %s\n", qPrintable(reason));
    return 1;
}

// A value that is missing or is not an object becomes an empty map, so a lesson without lines or
// marks simply gives the loops over them nothing to do.
QVariantMap perVignetta(const QJsonValue &value) { return value.toObject().toVariantMap(); }

// The board of a lesson in a window: the panels in a flickable column on the window's backdrop.
int lavagna(const QByteArray &bytes, const QString &input, const QString &output, int width, bool show,
            double at) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(input + QStringLiteral(": not JSON: ") + error.errorString());
    const QJsonObject obj = doc.object();
    const QJsonArray elementi = doc.isArray() ? doc.array() : obj.value(QLatin1String("elementi")).toArray();
    QSet<QString> names;
    for (const QJsonValue &e : elementi)
        if (e.toObject().value(QLatin1String("tipo")).toString() == u"schizzo")
            names.unite(Icone::nomi(e.toObject().value(QLatin1String("svg")).toString()));
    Icone::carica(names).waitForFinished();

    // Both this and vignette are handed to the QML board as bare pointers. They are declared
    // before the engine and the root item, so they are destroyed after them; moving them below
    // would leave the board holding dead objects while it is torn down.
    ManoFinta mano;
    const QVariantMap linee = perVignetta(obj.value(QLatin1String("linee")));
    for (auto it = linee.begin(); it != linee.end(); ++it) {
        for (const QVariant &linea : it.value().toList()) {
            QList<QPointF> punti;
            // A point is an array of x and y. A missing coordinate becomes 0, so [3] is read as
            // (3, 0).
            for (const QVariant &p : linea.toMap().value(QStringLiteral("punti")).toList())
                punti.append(QPointF(p.toList().value(0).toDouble(), p.toList().value(1).toDouble()));
            mano.aggiungiLinea(it.key(), punti, linea.toMap().value(QStringLiteral("visto")).toBool());
        }
    }
    const QVariantMap segni = perVignetta(obj.value(QLatin1String("segni")));
    for (auto it = segni.begin(); it != segni.end(); ++it)
        mano.setSegni(it.key(), it.value().toList());

    Vignette vignette;
    // True for the plain picture alone, where at still has its starting value of -1. With --show
    // or --at the reveals have to play, and --at 0 counts as given.
    vignette.setVeloce(!show && at < 0);
    vignette.setElementi(elementi);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The alias lets the code below reach the board inside the Flickable through the root. The
    // margins of 20 on either side are why the window is made 40 wider than the width asked for:
    // 700 gives a window of 740 and a board of 700.
    component.setData("import QtQuick\nimport Lumetto\n"
                      "Rectangle { color: Ink.backdrop; property alias lavagna: board\n"
                      "  Flickable { anchors.fill: parent; contentHeight: board.height + 40\n"
                      "    Lavagna { id: board; x: 20; y: 20; width: parent.width - 40 } } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    if (!root) return fail(component.errorString());
    auto *item = qobject_cast<QQuickItem *>(root.get());
    auto *board = root->property("lavagna").value<QQuickItem *>();
    board->setProperty("vignette", QVariant::fromValue(&vignette));
    board->setProperty("mano", QVariant::fromValue(static_cast<QObject *>(&mano)));

    QQuickWindow window;
    // This sets the visual parent only; root still owns the item. Nothing resizes a plain item
    // along with its window, so the two connections below copy the size over at each change.
    item->setParentItem(window.contentItem());
    window.resize(width + 40, 800);
    item->setSize(window.size());
    QObject::connect(&window, &QQuickWindow::widthChanged, item, [&] { item->setSize(window.size()); });
    QObject::connect(&window, &QQuickWindow::heightChanged, item, [&] { item->setSize(window.size()); });
    window.show();
    if (show) return QGuiApplication::exec();
    // The window grows to the whole board; the layout settles once its height stays put.
    const auto adatta = [&] {
        // Resizing can change the layout again, so a match counts only when it holds for three
        // passes in a row, and a miss starts the count afresh. A board 1234.2 high asks for 1235 +
        // 40 = 1275. After 200 passes the loop gives up, and the picture is taken at the size
        // reached.
        for (int stable = 0, i = 0; stable < 3 && i < 200; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const int target = int(std::ceil(board->height())) + 40;
            if (window.height() == target && item->height() == target) {
                ++stable;
            } else {
                stable = 0;
                window.resize(width + 40, target);
            }
        }
    };
    if (at >= 0) {
        adatta(); // then the reveals from the start
        QElapsedTimer clock;
        clock.start();
        // Events are handled all through the wait because the animations need the event loop to
        // move on. 2.5 seconds means 2500 ms; 0 skips the loop.
        while (clock.elapsed() < at * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QImage picture = window.grabWindow();
        if (picture.isNull() || !picture.save(output))
            return fail(output + QStringLiteral(": cannot write the picture"));
        return 0;
    }

    adatta();
    const QImage picture = window.grabWindow();
    if (picture.isNull() || !picture.save(output))
        return fail(output + QStringLiteral(": cannot write the picture"));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // Looked up in the raw arguments because Qt picks its platform plugin when the application
    // object is built, before the option list below exists. Without --show no display is needed,
    // and a platform already set in the environment is kept.
    const bool onScreen =
        std::any_of(argv, argv + argc, [](const char *a) { return std::strcmp(a, "--show") == 0; });
    if (!onScreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lumetto"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lumetto"));

    QStringList args = app.arguments().mid(1);
    int width = 0;
    QString dumpPath;
    double at = -1;
    const bool board = args.removeAll(QStringLiteral("--board")) > 0;
    const bool show = args.removeAll(QStringLiteral("--show")) > 0;
    // An option and its value are removed together and i stays, since the next entry has moved
    // into its place. An option left last without a value is not taken; it stays in the list, so
    // IN OUT --width counts three entries and ends in the usage text.
    for (qsizetype i = 0; i < args.size();) {
        if ((args[i] == u"--width" || args[i] == u"--dump" || args[i] == u"--at") && i + 1 < args.size()) {
            if (args[i] == u"--at") {
                bool ok = false;
                at = args[i + 1].toDouble(&ok);
                if (!ok || at < 0 || at > 60) return fail(QStringLiteral("--at must be 0 to 60 seconds"));
            } else if (args[i] == u"--dump") {
                dumpPath = args[i + 1];
            } else {
                bool ok = false;
                width = args[i + 1].toInt(&ok);
                if (!ok || width < 16 || width > 8000)
                    return fail(QStringLiteral("--width must be 16 to 8000"));
            }
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    if (args.size() != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QString input = args[0], output = args[1];
    if (board) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) return fail(input + QStringLiteral(": ") + file.errorString());
        return lavagna(file.readAll(), input, output, width ? width : 700, show, at);
    }
    if (!width) width = 800;
    const bool svg = input.endsWith(QLatin1String(".svg"));
    if (!svg && !input.endsWith(QLatin1String(".json")))
        return fail(input + QStringLiteral(": give a .svg or a .json file"));

    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) return fail(input + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();

    // Holds pointers, not sheets. svgFoglio is declared out here rather than in the branch that
    // fills it so that its pointer still holds while the sheets are painted.
    std::vector<std::pair<QString, const Foglio *>> fogli;
    Foglio svgFoglio;
    Impaginatore impaginatore;
    quint32 stato = 1;
    if (svg) {
        const QString markup = QString::fromUtf8(bytes);
        Icone::carica(Icone::nomi(markup)).waitForFinished();
        const std::shared_ptr<const Nodo> root = SVGLettore::leggi(markup);
        if (!root) return fail(input + QStringLiteral(": not well-formed sketch markup"));
        Ripasso tracer(1);
        tracer.ripassa(*root, Affine(), 1);
        svgFoglio = std::move(tracer.foglio);
        svgFoglio.box = scatola(svgFoglio.tratti);
        fogli.emplace_back(QString(), &svgFoglio);
        stato = tracer.caso.a;
    } else {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            return fail(input + QStringLiteral(": not JSON: ") + error.errorString());
        if (!doc.isArray()) return fail(input + QStringLiteral(": not a JSON array of elements"));
        QSet<QString> names;
        for (const QJsonValue &e : doc.array())
            if (e.toObject().value(QLatin1String("tipo")).toString() == u"schizzo")
                names.unite(Icone::nomi(e.toObject().value(QLatin1String("svg")).toString()));
        Icone::carica(names).waitForFinished();
        std::vector<El> elementi;
        for (const QJsonValue &e : doc.array())
            elementi.push_back({e.toObject()});
        fogli = fogliDi(impaginatore.impagina(elementi));
        stato = impaginatore.seme();
        if (fogli.empty()) return fail(input + QStringLiteral(": no sketch elements"));
    }

    if (!dumpPath.isEmpty()) {
        // A lone sketch has an empty id and is dumped by itself with the state after it; a lesson
        // goes through dumpFogli with the ids. A short write below counts as a failure too.
        const QByteArray text = svg ? dump(*fogli[0].second) + dumpStato(stato) : dumpFogli(fogli, stato);
        QFile out(dumpPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return fail(dumpPath + QStringLiteral(": ") + out.errorString());
    }

    // The sheets one under the other, each as wide as the picture, with a gap between them.
    constexpr int gap = 24;
    std::vector<int> heights;
    int total = 0;
    for (const auto &[id, foglio] : fogli) {
        // The box's width to height ratio turns the common width into a height: 800 at a ratio of
        // 1.6 gives 500. The floor of 1 keeps a row for a very flat sheet, and keeps total above 0
        // so that the gap is added before each later sheet: 500 and 300 make 824.
        heights.push_back(std::max(1, int(std::lround(width / SchizzoPittore::proporzione(foglio->box)))));
        total += heights.back() + (total ? gap : 0);
    }
    QImage image(width, total, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    int y = 0;
    for (std::size_t i = 0; i < fogli.size(); ++i) {
        if (i > 0) {
            // The rule lies in the middle of the gap: with y at 500 it covers 511.5 to 512.5, and
            // the next sheet starts at 524.
            painter.fillRect(QRectF(0, y + gap / 2.0 - 0.5, width, 1), QColor(0xDF, 0xE4, 0xEA));
            y += gap;
        }
        // y counts from the top of the image, so each shift has to be undone before the next or
        // the offsets would add up.
        painter.save();
        painter.translate(0, y);
        SchizzoPittore(*fogli[i].second).dipingi(painter, QSizeF(width, heights[i]), 1);
        painter.restore();
        y += heights[i];
    }
    painter.end();
    if (!image.save(output)) return fail(output + QStringLiteral(": cannot write the picture"));
    return 0;
}
