#pragma once
// What the screen helper needs of the desktop around it: which other application the user was working
// in, handing the focus back to it, the applications with a taskbar entry, the desktop's panel, a
// picture of the screen without this process's windows and the accessible controls of an application.
// Plain interfaces with one X11 implementation each (DesktopX11.cpp, Atspi.cpp); tests use fakes.
#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWindow>

#include <memory>
#include <optional>

// A top-level window of another application.
struct AppWindow {
    quint32 window = 0;
    qint64 pid = 0;
    QString name; // the application's display name; may be empty
    bool operator==(const AppWindow &) const = default;
};

class Desktop : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The process that owns the active window; nothing when no window is active or it is unknown.
    virtual std::optional<qint64> activePid() = 0;
    // The active window when it is another application's; nothing when it is ours or none is active.
    virtual std::optional<AppWindow> activeApp() = 0;
    // Asks the window manager to activate the window.
    virtual void activate(quint32 window) = 0;
    // The display names of the applications that have a taskbar entry, in the window manager's order.
    virtual QStringList runningApps() = 0;
    // The process of the desktop's panel (the dock-type window), when there is one.
    virtual std::optional<qint64> panelPid() = 0;
    // A picture of `area` (root-window pixels) without this process's windows and without the pointer;
    // a null image when none can be taken. Unless `picturesLeaveUsOut()`, the picture shows whatever is on
    // the screen, our windows included: the caller hides them for the shot.
    virtual QImage picture(const QRect &area) = 0;
    virtual bool picturesLeaveUsOut() = 0;

signals:
    // Another application's window became active (never one of this process).
    void activated(const AppWindow &window);
    // A top-level window appeared, moved, or changed its place in the stack.
    void restacked();
};

// One label of another application's controls, as fractions of the reference rectangle.
struct Parola {
    QString t;
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Parola &) const = default;
};

class AccessibleWords {
public:
    virtual ~AccessibleWords() = default;
    // Turns the accessibility bus on when it is off (applications started before that stay unseen).
    virtual void enable() = 0;
    // The labels of process `pid` and then of the panel's process, relative to `f`; read on a worker
    // thread, never interrupted. Empty while the accessibility bus is off; nothing when the session has
    // no accessibility bus at all.
    virtual QFuture<std::optional<QList<Parola>>> read(qint64 pid, QRect f,
                                                       std::optional<qint64> panelPid) = 0;
};

// The X11 desktop; nothing when the application does not run on X11.
std::unique_ptr<Desktop> x11Desktop();
// The desktop session is Wayland (WAYLAND_DISPLAY or XDG_SESSION_TYPE say so), even when this
// application runs through XWayland: other applications' windows, clicks and pictures are out of reach.
bool waylandSession();
// Stacks `window`, which the window manager does not manage (it bypasses it), right under the top-level
// window that holds `above` (its frame under a window manager); nothing outside X11.
void stackUnder(QWindow *window, QWindow *above);
// Asks the window manager to show `window` on every virtual desktop (_NET_WM_DESKTOP 0xFFFFFFFF, set
// before the window is first shown); nothing outside X11.
void suTuttiIDesktop(QWindow *window);
// The AT-SPI reader.
std::unique_ptr<AccessibleWords> atspiWords();
