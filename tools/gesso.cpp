// lumetto-gesso INPUT OUT.png [--width N] [--dump OUT.txt]
// Traces sketch markup (.svg: seed 1, default pen case) or a lesson's element list (.json: its sketches
// from one random stream, one sheet under the other), paints the finished sheets on white, and with
// --dump writes the stroke dump. Icons come from the icon cache folder or the icon origin
// ($LUMETTO_ICONE to use a stand-in).
#include "Schizzo/Dump.h"
#include "Schizzo/Icone.h"
#include "Schizzo/Ripasso.h"
#include "Schizzo/Schizzi.h"
#include "Schizzo/SchizzoPittore.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPainter>

#include <cstdio>

namespace {

constexpr const char *usage =
    "usage: lumetto-gesso INPUT.svg|INPUT.json OUT.png [--width N] [--dump OUT.txt]\n";

int fail(const QString &reason) {
    std::fprintf(stderr, "lumetto-gesso: %s\n", qPrintable(reason));
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lumetto"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lumetto"));

    QStringList args = app.arguments().mid(1);
    int width = 800;
    QString dumpPath;
    for (qsizetype i = 0; i < args.size();) {
        if ((args[i] == u"--width" || args[i] == u"--dump") && i + 1 < args.size()) {
            if (args[i] == u"--dump") {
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
    const bool svg = input.endsWith(QLatin1String(".svg"));
    if (!svg && !input.endsWith(QLatin1String(".json")))
        return fail(input + QStringLiteral(": give a .svg or a .json file"));

    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) return fail(input + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();

    std::vector<Schizzi::Pezzo> fogli;
    quint32 stato = 1;
    if (svg) {
        const QString markup = QString::fromUtf8(bytes);
        Icone::carica(Icone::nomi(markup)).waitForFinished();
        const std::shared_ptr<const Nodo> root = SVGLettore::leggi(markup);
        if (!root) return fail(input + QStringLiteral(": not well-formed sketch markup"));
        Ripasso tracer(1);
        tracer.ripassa(*root, Affine(), 1);
        tracer.foglio.box = scatola(tracer.foglio.tratti);
        fogli.push_back({QString(), std::move(tracer.foglio)});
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
        fogli = Schizzi::fogli(doc.array(), &stato);
        if (fogli.empty()) return fail(input + QStringLiteral(": no sketch elements"));
    }

    if (!dumpPath.isEmpty()) {
        const QByteArray text = svg ? dump(fogli[0].foglio) + dumpStato(stato) : dumpFogli(fogli, stato);
        QFile out(dumpPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return fail(dumpPath + QStringLiteral(": ") + out.errorString());
    }

    // The sheets one under the other, each as wide as the picture, with a gap between them.
    constexpr int gap = 24;
    std::vector<int> heights;
    int total = 0;
    for (const Schizzi::Pezzo &f : fogli) {
        heights.push_back(std::max(1, int(std::lround(width / SchizzoPittore::proporzione(f.foglio.box)))));
        total += heights.back() + (total ? gap : 0);
    }
    QImage image(width, total, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    int y = 0;
    for (std::size_t i = 0; i < fogli.size(); ++i) {
        if (i > 0) {
            painter.fillRect(QRectF(0, y + gap / 2.0 - 0.5, width, 1), QColor(0xDF, 0xE4, 0xEA));
            y += gap;
        }
        painter.save();
        painter.translate(0, y);
        SchizzoPittore(fogli[i].foglio).dipingi(painter, QSizeF(width, heights[i]), 1);
        painter.restore();
        y += heights[i];
    }
    painter.end();
    if (!image.save(output)) return fail(output + QStringLiteral(": cannot write the picture"));
    return 0;
}
