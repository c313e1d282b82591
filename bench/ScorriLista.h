#pragma once
// A list scrolled up from its end, one step of 60 pixels a frame: the mean time per frame, in ms.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>

inline double scorriLista(QQuickWindow &window, QQuickItem *list, int steps) {
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QEventLoop loop;
    int frames = 0;
    QElapsedTimer scrolling;
    const QMetaObject::Connection step = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (frames == 0) scrolling.start();
        if (++frames > steps) return loop.quit();
        list->setProperty("contentY", list->property("contentY").toReal() - 60);
        window.update();
    });
    window.update();
    loop.exec();
    QObject::disconnect(step);
    return scrolling.nsecsElapsed() / 1e6 / steps;
}
