#pragma once
// The real main window for end-to-end tests: the application pointed at a server, the onboarding already
// seen, English texts, the window shown at a size and the chat loaded.
#include <QMimeData>
#include <QPoint>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSize>
#include <QString>

#include <memory>

struct MainWindowTest {
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    // False when the window does not come up or the chat does not load.
    bool open(const QString &server, QSize size = {1000, 760}, bool sidebar = false);
    void close() {
        engine.reset();
        window = nullptr;
    }
    // What a drag and drop from another application delivers: `data` entering, moving over and dropped at
    // `at` (window coordinates), the source offering `offered`. The answer the source is given: the
    // action done, or Qt::IgnoreAction when the drop was refused.
    Qt::DropAction drop(QPoint at, const QMimeData &data,
                        Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction);
};
