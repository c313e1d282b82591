// The labels of another application's controls through AT-SPI 2. libatspi is used from one worker
// thread only, which owns its own main context; glib's headers come before Qt's (Qt's `signals`).
#include <atspi/atspi.h>

#include "Platform/Desktop.h"
#include "Platform/Graphemes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The walk's budgets: elements read in one reading, depth, and the wait for each request.
constexpr int maxNodes = 6000;
constexpr int maxDepth = 40;
constexpr int callTimeoutMs = 500;
constexpr int maxLabel = 60; // user-perceived characters

const QString a11yBus = QStringLiteral("org.a11y.Bus");
const QString a11yPath = QStringLiteral("/org/a11y/bus");
const QString a11yStatus = QStringLiteral("org.a11y.Status");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Whether the accessibility bus is on; nothing when the session has none (no session bus, or no
// accessibility bus launcher on it).
std::optional<bool> busEnabled() {
    QDBusMessage get = QDBusMessage::createMethodCall(a11yBus, a11yPath, properties, QStringLiteral("Get"));
    get << a11yStatus << QStringLiteral("IsEnabled");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

QString take(gchar *s) {
    const QString out = QString::fromUtf8(s);
    g_free(s);
    return out;
}

// One reading: a shared element counter and result list for every root.
class Walk {
public:
    explicit Walk(QRect f) : m_f(f) {}
    QList<Parola> words;

    void giro(AtspiAccessible *el, int depth) {
        if (++m_count >= maxNodes || depth >= maxDepth) return;
        const AtspiRole role = atspi_accessible_get_role(el, nullptr);
        const QString label = labelOf(el, role);
        if (!label.isEmpty() && graphemes(label) <= maxLabel) place(el, label);
        const int n = atspi_accessible_get_child_count(el, nullptr);
        for (int i = 0; i < n && m_count < maxNodes; ++i) {
            AtspiAccessible *child = atspi_accessible_get_child_at_index(el, i, nullptr);
            if (!child) continue;
            giro(child, depth + 1);
            g_object_unref(child);
        }
    }

private:
    // The name, else the description, else the text of a label or a static text.
    static QString labelOf(AtspiAccessible *el, AtspiRole role) {
        QString label = take(atspi_accessible_get_name(el, nullptr));
        if (label.isEmpty()) label = take(atspi_accessible_get_description(el, nullptr));
        if (label.isEmpty() && (role == ATSPI_ROLE_LABEL || role == ATSPI_ROLE_STATIC)) {
            if (AtspiText *text = atspi_accessible_get_text_iface(el)) {
                const int length = atspi_text_get_character_count(text, nullptr);
                if (length > 0) label = take(atspi_text_get_text(text, 0, std::min(length, 4096), nullptr));
                g_object_unref(text);
            }
        }
        return label;
    }

    // Adds the label when its element lies wholly inside the reference rectangle.
    void place(AtspiAccessible *el, const QString &label) {
        AtspiComponent *component = atspi_accessible_get_component_iface(el);
        if (!component) return;
        AtspiRect *r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
        g_object_unref(component);
        if (!r) return;
        const QRect rect(r->x, r->y, r->width, r->height);
        g_free(r);
        if (rect.width() <= 2 || rect.height() <= 2 || !m_f.contains(rect)) return;
        const double fw = m_f.width(), fh = m_f.height();
        // Fractions of the reference rectangle from its own corner: the primary screen need not start at (0,
        // 0).
        words.append(Parola{label, (rect.x() - m_f.x()) / fw, (rect.y() - m_f.y()) / fh, rect.width() / fw,
                            rect.height() / fh});
    }

    const QRect m_f;
    int m_count = 0;
};

// The accessible application of a process, or nothing. The caller releases it.
AtspiAccessible *application(qint64 pid) {
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop) return nullptr;
    AtspiAccessible *found = nullptr;
    const int n = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < n && !found; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app) continue;
        GError *error = nullptr;
        if (qint64(atspi_accessible_get_process_id(app, &error)) == pid && !error)
            found = app;
        else
            g_object_unref(app);
        g_clear_error(&error);
    }
    g_object_unref(desktop);
    return found;
}

// The application's menu bars first, then its windows.
QList<AtspiAccessible *> roots(AtspiAccessible *app) {
    QList<AtspiAccessible *> bars, windows;
    const int n = atspi_accessible_get_child_count(app, nullptr);
    for (int i = 0; i < n; ++i)
        if (AtspiAccessible *child = atspi_accessible_get_child_at_index(app, i, nullptr))
            (atspi_accessible_get_role(child, nullptr) == ATSPI_ROLE_MENU_BAR ? bars : windows).append(child);
    return bars + windows;
}

std::optional<QList<Parola>> readWords(qint64 pid, QRect f, std::optional<qint64> panelPid) {
    thread_local bool ready = false;
    const std::optional<bool> enabled = busEnabled();
    if (!enabled) return std::nullopt;
    if (!*enabled) return QList<Parola>();
    if (!ready) {
        if (atspi_init() > 1) return std::nullopt;
        // After the init, which ties the accessibility bus to the default main context: that one is the
        // GUI thread's, whose loop would then handle the bus's watches while this thread uses the bus.
        atspi_set_main_context(g_main_context_new());
        atspi_set_timeout(callTimeoutMs, callTimeoutMs);
        ready = true;
    }
    Walk walk(f);
    for (const std::optional<qint64> &process : {std::optional(pid), panelPid}) {
        if (!process) continue;
        AtspiAccessible *app = application(*process);
        if (!app) continue;
        for (AtspiAccessible *root : roots(app)) {
            walk.giro(root, 0);
            g_object_unref(root);
        }
        g_object_unref(app);
    }
    return walk.words;
}

class AtspiWords final : public AccessibleWords {
public:
    AtspiWords() {
        m_thread.setMaxThreadCount(1);
        m_thread.setExpiryTimeout(-1); // libatspi stays initialised in that one thread
    }
    ~AtspiWords() override { m_thread.waitForDone(); }

    void enable() override {
        if (busEnabled().value_or(true)) return;
        QDBusMessage set =
            QDBusMessage::createMethodCall(a11yBus, a11yPath, properties, QStringLiteral("Set"));
        set << a11yStatus << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
        QDBusConnection::sessionBus().call(set, QDBus::Block, 2000);
    }

    QFuture<std::optional<QList<Parola>>> read(qint64 pid, QRect f, std::optional<qint64> panelPid) override {
        return QtConcurrent::run(&m_thread, readWords, pid, f, panelPid);
    }

private:
    QThreadPool m_thread;
};

} // namespace

std::unique_ptr<AccessibleWords> atspiWords() { return std::make_unique<AtspiWords>(); }
