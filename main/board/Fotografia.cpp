#include "board/Fotografia.h"

#include "Core/QmlModule.h"
#include "board/Lavagna.h"
#include "board/Strato.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <memory>

namespace Fotografia {

std::optional<QString> jpeg(const QImage &immagine) {
    if (immagine.isNull()) return std::nullopt;
    QByteArray dati;
    QBuffer buffer(&dati);
    buffer.open(QIODevice::WriteOnly);
    if (!immagine.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 80) || dati.isEmpty())
        return std::nullopt;
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(dati.toBase64());
}

// The board's own views in a window that is never shown, grabbed at one pixel per point.
QImage fotografa(const std::vector<Vignetta> &vignette, double larghezza, double margine,
                 std::optional<std::vector<Linea>> foto) {
    static QQmlEngine *engine = new QQmlEngine; // kept for the process, as the views' types are
    Vignette modello;
    modello.setVeloce(true);
    modello.imposta(vignette);
    QVariantMap iniziali{{QStringLiteral("vignette"), QVariant::fromValue(&modello)}};
    if (foto) {
        QVariantList linee;
        for (const Linea &l : *foto)
            linee.append(variante(l));
        iniziali.insert(QStringLiteral("foto"), linee);
    }
    QQmlComponent component(engine, qmlFile(QStringLiteral("board/Lavagna.qml")));
    std::unique_ptr<QQuickItem> board(
        qobject_cast<QQuickItem *>(component.createWithInitialProperties(iniziali)));
    if (!board) {
        qWarning("%s", qPrintable(component.errorString()));
        return {};
    }
    QQuickWindow window;
    window.setColor(Qt::white);
    board->setParentItem(window.contentItem());
    board->setPosition({margine, margine});
    board->setWidth(larghezza);
    const int w = int(std::ceil(larghezza + 2 * margine));
    QImage immagine;
    // The column lays itself out while the window is rendered: grab until its height holds still.
    for (int i = 0, altezza = -1; i < 6; ++i) {
        const int h = std::max(1, int(std::ceil(board->height() + 2 * margine)));
        if (h == altezza) break;
        altezza = h;
        window.resize(w, h);
        window.contentItem()->setSize(QSizeF(w, h));
        immagine = window.grabWindow();
    }
    board.reset();
    if (immagine.isNull()) return {};
    immagine.setDevicePixelRatio(1);
    if (immagine.width() != w) // a scaled screen: back to one pixel per point
        immagine = immagine.scaled(w, int(std::lround(immagine.height() * double(w) / immagine.width())),
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return immagine;
}

} // namespace Fotografia
