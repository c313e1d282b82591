#pragma once
// What the screenshot tools share: waiting with the event loop running, and saving a window's picture.
#include "Core/Defaults.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QTimer>

namespace Scatti {

// The application's names (so settings land where the app's do) and the output folder: the first
// argument, or "shots"; made when missing.
inline QDir cartella(int argc, char *argv[]) {
    QGuiApplication::setApplicationName(QStringLiteral("Lumetto"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lumetto"));
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots"));
    QDir().mkpath(out.path());
    return out;
}

inline void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The settings every picture starts from: onboarding seen, the chat tab, light, English.
inline void impostazioni(bool latoChiuso) {
    Defaults &d = Defaults::shared();
    d.set("benvenuto-visto", true);
    d.set("scheda", "chat");
    d.set("latoChiuso", latoChiuso);
    d.set("aspetto", "chiaro");
    d.set("lingua", "en");
}

// The window's picture with its native child windows (the onboarding's card) drawn in, each through
// its shape, as the X server shows them.
inline QImage picture(QQuickWindow *window) {
    QImage image = window->grabWindow();
    QPainter painter(&image);
    for (QQuickWindow *child : window->findChildren<QQuickWindow *>(Qt::FindDirectChildrenOnly)) {
        if (child->parent() != window || !child->isVisible()) continue;
        painter.save();
        painter.translate(child->position());
        if (!child->mask().isEmpty()) painter.setClipRegion(child->mask());
        painter.drawImage(0, 0, picture(child));
        painter.restore();
    }
    return image;
}

// Saves the window as `name`.png in `out` and prints the path; false when it could not be saved.
inline bool salva(QQuickWindow *window, const QDir &out, const char *name) {
    const QString path = out.filePath(QString::fromLatin1(name) + ".png");
    if (!window || !picture(window).save(path)) return false;
    qInfo().noquote() << path;
    return true;
}

} // namespace Scatti
