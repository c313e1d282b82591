// Loaded into a program under measurement with LD_PRELOAD: writes one line per frame that any of its
// Qt Quick windows swaps to the file named by BENCH_FRAME_LOG, "<CLOCK_MONOTONIC ns>\n", so that a
// benchmark can time the first real frame and count frames without a hook in the program itself.
// The program's child processes (the web engine's) do not inherit the probe.
#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

int logFd = -1;

void logSwap() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
    // One short write on an O_APPEND descriptor: lines from several render threads never mix.
    if (n > 0 && ::write(logFd, line, size_t(n)) < 0) {
    }
}

// Watches every event of the application for windows being shown and hooks each Qt Quick window once.
class Hook : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Expose) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched);
                window && !window->property("_benchHooked").toBool()) {
                window->setProperty("_benchHooked", true);
                // Emitted on the render thread right after the swap.
                connect(window, &QQuickWindow::frameSwapped, window, &logSwap, Qt::DirectConnection);
            }
        }
        return false;
    }
};

void install() {
    if (logFd < 0) return;
    QCoreApplication::instance()->installEventFilter(new Hook(QCoreApplication::instance()));
}

[[gnu::constructor]] void load() {
    const char *path = std::getenv("BENCH_FRAME_LOG");
    if (path && *path) logFd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("BENCH_FRAME_LOG");
    qAddPreRoutine(install);
}

} // namespace
