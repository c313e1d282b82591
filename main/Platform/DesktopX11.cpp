// The desktop on X11, over a connection of its own (its event selections on the root window do not mix
// with Qt's): EWMH for the active window, the client list and activation; XComposite for pictures where
// the server has it, else the root window's own pixels.
#include "Platform/Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

template <typename T> using Owned = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Owned<T> own(T *p) { return Owned<T>(p, &std::free); }

// The display names of the installed applications, by the lower-cased window class they run under
// (their StartupWMClass, else the desktop file's name).
QHash<QString, QString> desktopNames() {
    QHash<QString, QString> names;
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) { // earlier folders win
        const QDir dir(*folder);
        for (const QString &file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            QFile f(dir.filePath(file));
            if (f.size() > 256 * 1024 || !f.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
            QString name, wmClass;
            bool entry = false;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                if (line.startsWith(u'['))
                    entry = line == u"[Desktop Entry]";
                else if (entry && line.startsWith(u"Name="))
                    name = line.mid(5).trimmed();
                else if (entry && line.startsWith(u"StartupWMClass="))
                    wmClass = line.mid(15).trimmed();
            }
            if (name.isEmpty()) continue;
            names.insert(file.chopped(8).toLower(), name);
            if (!wmClass.isEmpty()) names.insert(wmClass.toLower(), name);
        }
    }
    return names;
}

class DesktopX11 final : public Desktop {
public:
    explicit DesktopX11(xcb_connection_t *c, int screen) : m_c(c) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen && it.rem; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        for (auto &[atom, name] : {std::pair{&m_active, "_NET_ACTIVE_WINDOW"},
                                   {&m_pid, "_NET_WM_PID"},
                                   {&m_clients, "_NET_CLIENT_LIST"},
                                   {&m_state, "_NET_WM_STATE"},
                                   {&m_skipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
                                   {&m_type, "_NET_WM_WINDOW_TYPE"},
                                   {&m_dock, "_NET_WM_WINDOW_TYPE_DOCK"},
                                   {&m_rootPixmap, "_XROOTPMAP_ID"}})
            *atom = intern(name);
        // The active window (a property of the root) and the stacking of the top-level windows.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
        // Every top-level window keeps its own pixels from now on, so a picture can be composed from
        // the others' without ours, whatever our windows cover. Done once, before they cover anything.
        // A request of an extension the server lacks would close the whole connection: asked first.
        const xcb_query_extension_reply_t *composite = xcb_get_extension_data(c, &xcb_composite_id);
        if (composite && composite->present) {
            auto version = own(xcb_composite_query_version_reply(
                c, xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
                nullptr));
            // Naming a window's pixmap came with 0.2.
            m_composite = version && (version->major_version > 0 || version->minor_version >= 2);
        }
        if (m_composite) xcb_composite_redirect_subwindows(c, m_root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_flush(c);
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &DesktopX11::drain);
    }
    ~DesktopX11() override { xcb_disconnect(m_c); }

    std::optional<qint64> activePid() override {
        const std::optional<quint32> w = activeWindow();
        scheduleDrain();
        return w ? pidOf(*w) : std::nullopt;
    }

    std::optional<AppWindow> activeApp() override {
        scheduleDrain(); // the replies below may queue events
        const std::optional<quint32> w = activeWindow();
        if (!w || ownTopLevels().contains(*w)) return std::nullopt;
        const std::optional<qint64> pid = pidOf(*w);
        if (!pid || *pid == QCoreApplication::applicationPid()) return std::nullopt;
        return AppWindow{*w, *pid, appName(*w)};
    }

    bool picturesLeaveUsOut() override { return m_composite; }

    void activate(quint32 window) override {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = m_active;
        ev.data.data32[0] = 2; // from a pager: window managers honour it without focus-stealing rules
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
        xcb_flush(m_c);
    }

    QStringList runningApps() override {
        QStringList names;
        for (quint32 w : windows(m_root, m_clients)) {
            if (atoms(w, m_state).contains(m_skipTaskbar)) continue;
            const QString name = appName(w);
            if (!name.isEmpty() && !names.contains(name)) names.append(name);
        }
        scheduleDrain();
        return names;
    }

    std::optional<qint64> panelPid() override {
        scheduleDrain();
        for (quint32 w : children(m_root))
            if (atoms(w, m_type).contains(m_dock))
                if (std::optional<qint64> pid = pidOf(w)) return pid;
        return std::nullopt;
    }

    QImage picture(const QRect &area) override {
        QImage out(area.size(), QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter painter(&out);
        painter.translate(-area.topLeft());
        // Without XComposite only the screen as it is can be read.
        if (!m_composite) {
            draw(painter, m_root, QRect(QPoint(0, 0), rootSize()), area);
            scheduleDrain();
            return out;
        }
        // The desktop background, when a background setter has published it.
        const QList<quint32> background = windows(m_root, m_rootPixmap, XCB_ATOM_PIXMAP);
        if (!background.isEmpty()) draw(painter, background.first(), QRect(QPoint(0, 0), rootSize()), area);

        const QSet<quint32> ours = ownTopLevels();
        for (quint32 w : children(m_root)) { // bottom to top
            if (ours.contains(w)) continue;
            auto attrs =
                own(xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr));
            if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE ||
                attrs->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
                continue;
            auto geo = own(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr));
            if (!geo) continue;
            const QRect frame(geo->x, geo->y, geo->width + 2 * geo->border_width,
                              geo->height + 2 * geo->border_width);
            if (!frame.intersects(area)) continue;
            const xcb_pixmap_t pixmap = xcb_generate_id(m_c);
            xcb_composite_name_window_pixmap(m_c, w, pixmap);
            draw(painter, pixmap, frame, area);
            xcb_free_pixmap(m_c, pixmap);
        }
        scheduleDrain();
        return out;
    }

private:
    xcb_atom_t intern(const char *name) {
        auto r =
            own(xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A property of 32-bit items (windows, atoms, cardinals), at most 4096 of them.
    QList<quint32> windows(quint32 w, xcb_atom_t property, xcb_atom_t type = XCB_ATOM_ANY) {
        auto r =
            own(xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, property, type, 0, 4096), nullptr));
        QList<quint32> out;
        if (!r || r->format != 32) return out;
        const auto *items = static_cast<const quint32 *>(xcb_get_property_value(r.get()));
        const int n = xcb_get_property_value_length(r.get()) / 4;
        for (int i = 0; i < n; ++i)
            out.append(items[i]);
        return out;
    }
    QList<quint32> atoms(quint32 w, xcb_atom_t property) { return windows(w, property, XCB_ATOM_ATOM); }

    std::optional<quint32> activeWindow() {
        const QList<quint32> w = windows(m_root, m_active, XCB_ATOM_WINDOW);
        if (w.isEmpty() || w.first() == 0) return std::nullopt;
        return w.first();
    }

    std::optional<qint64> pidOf(quint32 w) {
        const QList<quint32> pid = windows(w, m_pid, XCB_ATOM_CARDINAL);
        if (pid.isEmpty()) return std::nullopt;
        return qint64(pid.first());
    }

    QList<quint32> children(quint32 w) {
        auto tree = own(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr));
        QList<quint32> out;
        if (!tree) return out;
        const xcb_window_t *kids = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            out.append(kids[i]);
        return out;
    }

    // The children of the root window that hold this process's windows (a window manager's frames).
    QSet<quint32> ownTopLevels() {
        QSet<quint32> out;
        for (QWindow *window : QGuiApplication::allWindows()) {
            if (!window->handle()) continue;
            quint32 w = quint32(window->winId());
            for (int depth = 0; depth < 16; ++depth) {
                auto tree = own(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr));
                if (!tree) break;
                if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE) {
                    out.insert(w);
                    break;
                }
                w = tree->parent;
            }
        }
        return out;
    }

    QSize rootSize() {
        auto geo = own(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_root), nullptr));
        return geo ? QSize(geo->width, geo->height) : QSize();
    }

    // Draws the part of a drawable (placed at `frame` on the root window) that falls inside `area`.
    void draw(QPainter &painter, quint32 drawable, const QRect &frame, const QRect &area) {
        const QRect part = frame.intersected(area);
        if (part.isEmpty()) return;
        const QPoint at = part.topLeft() - frame.topLeft();
        auto img = own(xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(at.x()), int16_t(at.y()),
                          uint16_t(part.width()), uint16_t(part.height()), ~0u),
            nullptr));
        if (!img || (img->depth != 24 && img->depth != 32)) return;
        const int bytes = xcb_get_image_data_length(img.get());
        if (bytes < part.width() * part.height() * 4) return;
        // Depth-32 windows are drawn opaque: their alpha is not composited.
        const QImage pixels(xcb_get_image_data(img.get()), part.width(), part.height(), part.width() * 4,
                            QImage::Format_RGB32);
        painter.drawImage(part.topLeft(), pixels);
    }

    QString appName(quint32 w) {
        auto r = own(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (!r) return {};
        const QByteArray raw(static_cast<const char *>(xcb_get_property_value(r.get())),
                             xcb_get_property_value_length(r.get()));
        const QList<QByteArray> parts = raw.split('\0'); // instance, class
        const QString instance = QString::fromLocal8Bit(parts.value(0));
        const QString klass = QString::fromLocal8Bit(parts.value(1));
        if (!m_desktopNames) m_desktopNames = desktopNames();
        for (const QString &key : {klass, instance})
            if (const auto it = m_desktopNames->constFind(key.toLower());
                !key.isEmpty() && it != m_desktopNames->cend())
                return *it;
        return klass.isEmpty() ? instance : klass;
    }

    // Waiting for a reply reads whatever events came before it into xcb's queue, where the socket
    // notifier no longer sees them: every call that waits for replies drains the queue afterwards.
    void scheduleDrain() { QTimer::singleShot(0, this, &DesktopX11::drain); }

    // Reads every event that has arrived; an active-window change reports another application's window,
    // a top-level window that moved in the stack or appeared reports a restacking.
    void drain() {
        if (xcb_connection_has_error(m_c)) { // the X server has gone: its socket would wake us for ever
            m_notifier->setEnabled(false);
            return;
        }
        bool activeChanged = false, restacked = false;
        while (auto ev = own(xcb_poll_for_event(m_c))) {
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t *>(ev.get())->atom == m_active)
                activeChanged = true;
            else if (type == XCB_CONFIGURE_NOTIFY || type == XCB_MAP_NOTIFY)
                restacked = true;
        }
        if (restacked) emit this->restacked();
        if (!activeChanged) return;
        if (const std::optional<AppWindow> app = activeApp()) emit activated(*app);
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    xcb_atom_t m_active = 0, m_pid = 0, m_clients = 0, m_state = 0, m_skipTaskbar = 0, m_type = 0, m_dock = 0,
               m_rootPixmap = 0;
    bool m_composite = false; // the server has XComposite 0.2 or later, and our pictures use it
    QSocketNotifier *m_notifier = nullptr;
    std::optional<QHash<QString, QString>> m_desktopNames;
};

} // namespace

std::unique_ptr<Desktop> x11Desktop() {
    if (QGuiApplication::platformName() != u"xcb") return nullptr;
    int screen = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<DesktopX11>(c, screen);
}

bool waylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(u"wayland", Qt::CaseInsensitive) == 0;
}

void stackUnder(QWindow *window, QWindow *above) {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window || !above || !window->handle() || !above->handle()) return;
    xcb_connection_t *c = x11->connection();
    // The child of the root window that holds `above`: its own window, or the frame a window manager
    // put around it. Only a sibling can be stacked against.
    xcb_window_t sibling = xcb_window_t(above->winId());
    xcb_window_t root = XCB_WINDOW_NONE;
    for (int depth = 0; depth < 16; ++depth) {
        auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, sibling), nullptr));
        if (!tree) return;
        root = tree->root;
        if (tree->parent == tree->root) break;
        sibling = tree->parent;
    }
    // Already there: nothing is sent (a restack is itself a change others may answer to).
    const xcb_window_t own_ = xcb_window_t(window->winId());
    if (auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr))) {
        const xcb_window_t *kids = xcb_query_tree_children(tree.get()); // bottom to top
        const int n = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i + 1 < n; ++i)
            if (kids[i] == own_ && kids[i + 1] == sibling) return;
    }
    const uint32_t values[] = {sibling, XCB_STACK_MODE_BELOW};
    free(
        xcb_request_check(c, xcb_configure_window_checked(
                                 c, own_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values)));
}

void suTuttiIDesktop(QWindow *window) {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window) return;
    xcb_connection_t *c = x11->connection();
    xcb_intern_atom_reply_t *a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 15, "_NET_WM_DESKTOP"), nullptr);
    if (!a) return;
    const uint32_t ovunque = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), a->atom, XCB_ATOM_CARDINAL,
                        32, 1, &ovunque);
    free(a);
    xcb_flush(c);
}
