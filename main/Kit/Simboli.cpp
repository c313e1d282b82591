#include "Kit/Simboli.h"

#include <QFile>
#include <QJSEngine>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QSvgRenderer>

namespace {

class Provider : public QQuickImageProvider {
public:
    Provider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    // id: "<name>/<AARRGGBB>"
    QImage requestImage(const QString &id, QSize *size, const QSize &requested) override {
        // Split at the last slash: "xmark/80ff0000" gives the name "xmark" and the colour
        // "#80ff0000", whose first pair of digits is the alpha.
        const qsizetype slash = id.lastIndexOf(u'/');
        const QString name = id.left(slash);
        const QColor colour = QColor::fromString(u'#' + id.mid(slash + 1));
        // An Image without a sourceSize asks for no valid size and gets the icons' own 24 × 24.
        const QSize want = requested.isValid() && !requested.isEmpty() ? requested : QSize(24, 24);
        QImage image = Simboli::immagine(name, colour, want);
        if (size) *size = image.size();
        return image;
    }
};

} // namespace

Simboli *Simboli::create(QQmlEngine *engine, QJSEngine *) {
    static Simboli *instance = new Simboli;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    // The instance is shared by all engines but the provider belongs to one, which also takes
    // ownership of it; hence the check on each engine.
    if (engine && !engine->imageProvider(QStringLiteral("icone")))
        engine->addImageProvider(QStringLiteral("icone"), new Provider);
    return instance;
}

const QHash<QString, QString> &Simboli::nomi() {
    // The value is the base name of the SVG file. A new entry needs that file among the icon
    // resources, or immagine() fails to open it and returns a null image.
    static const QHash<QString, QString> table = {
        {"line.3.horizontal", "menu"},
        {"chevron.left", "chevron-left"},
        {"xmark", "xmark"},
        {"trash", "trash"},
        {"gearshape", "gear"},
        {"moon.zzz", "moon-zzz"},
        {"ellipsis", "ellipsis"},
        {"keyboard", "keyboard"},
        {"chart.bar", "chart-bar"},
        {"ladybug", "ladybug"},
        // the chat window
        {"plus", "plus"},
        {"mic", "mic"},
        {"arrow.up", "arrow-up"},
        {"arrowshape.turn.up.left", "reply"},
        {"magnifyingglass", "search"},
        {"hand.thumbsup", "thumbs-up"},
        {"hand.thumbsup.fill", "thumbs-up-fill"},
        {"hand.thumbsdown", "thumbs-down"},
        {"hand.thumbsdown.fill", "thumbs-down-fill"},
        {"star", "star"},
        {"star.fill", "star-fill"},
        {"play.fill", "play-fill"},
        // the screen helper's panel
        {"eye", "eye"},
        {"pause.fill", "pause-fill"},
        // the study workspace's file badges
        {"book", "book"},
        {"house", "house"},
        {"pencil.line", "pencil-line"},
        {"folder", "folder"},
        {"chevron.left.forwardslash.chevron.right", "code"},
        {"arrow.counterclockwise", "rotate-ccw"},
        {"doc.text", "doc-text"},
        // the lesson source (files panel, workspace column's chip) and the notes beside a lesson
        {"paperclip", "paperclip"},
        {"square.split.2x1", "square-split"},
    };
    return table;
}

QString Simboli::file(const QString &name) {
    const auto it = nomi().constFind(name);
    if (it == nomi().cend()) return {};
    return QStringLiteral(":/qt-project.org/imports/Lumetto/Kit/icons/") + *it + QStringLiteral(".svg");
}

QImage Simboli::immagine(const QString &name, const QColor &colour, QSize size) {
    const QString path = file(name);
    if (path.isEmpty()) return {};
    QFile svg(path);
    if (!svg.open(QIODevice::ReadOnly)) return {};
    // The icons draw with currentColor, which the SVG renderer does not know: put the colour in.
    QByteArray text = svg.readAll();
    // The colour goes in as #rrggbb, without its alpha, so a translucent one is put on the root
    // element as an opacity: alpha 128 becomes about 0.502. The match needs "<svg" followed by a
    // space.
    text.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    if (colour.alpha() < 255)
        text.replace("<svg ", "<svg opacity=\"" + QByteArray::number(colour.alphaF()) + "\" ");
    QSvgRenderer renderer(text);
    if (!renderer.isValid()) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the icon covers only some of them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

QUrl Simboli::sorgente(const QString &name, const QColor &colour) {
    return QUrl(QStringLiteral("image://icone/") + name + u'/' + colour.name(QColor::HexArgb).mid(1));
}
