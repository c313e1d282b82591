/*
 * Starts benchmark programs with a frame probe preloaded and measures them from outside: swap
 * times come from the probe's log, CPU time and memory from /proc. The Launch constructor prepares
 * folders and environment, stamps the start time and starts the process; waitFirstFrame() then
 * polls frames(), which takes in new log lines and moves the log offset on. cpuSeconds() and
 * memory() walk tree() afresh on every call, so they follow helper processes as these come and go.
 * minimise() opens its own X connection for the length of the call.
 */
#include "Launch.h"

#include <QDir>
#include <QFile>
#include <QMultiMap>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <unistd.h>
#include <xcb/xcb.h>

// The order and the names matter to callers: bench_idle takes entry 0 for its onboarding run and
// looks its results up by these names.
std::vector<Program> programs() {
    return {{"lumetto", qEnvironmentVariable("BENCH_LUMETTO", QStringLiteral(LUMETTO_BIN))},
            {"baseline", QStringLiteral(BASELINE_BIN)}};
}

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double minimum(const std::vector<double> &values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

Standin::Standin() {
    m_process.start(QStringLiteral(STANDIN_BIN), {"--port", "0", "--data", m_data.path()});
    const QByteArray prefix = "listening on ";
    QByteArray out;
    // Output may arrive in pieces, so it is gathered until a line is complete. A wait fails after
    // 10 s of silence or when the process ends, and m_base then stays empty unless the address was
    // already read.
    while (!out.contains('\n') && m_process.waitForReadyRead(10000))
        out += m_process.readAllStandardOutput();
    if (const qsizetype at = out.indexOf(prefix); at >= 0)
        m_base = QString::fromUtf8(out.mid(at + prefix.size()).trimmed());
}

Standin::~Standin() {
    // Asks first and kills after 5 s. The process has to be gone before the members are destroyed:
    // m_data is declared after m_process, so its folder is removed first.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(5000);
}

Launch::Launch(const QString &program, const QString &home, const QString &server,
               const QStringList &arguments, bool onboarding) {
    for (const char *folder : {"config/Lumetto", "cache", "data", "home", "run"})
        QDir().mkpath(home + "/" + folder);
    QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An ordinary run writes this file only when it is absent, so a home used again keeps what is
    // in it.
    QFile conf(home + "/config/Lumetto/Lumetto.conf");
    // The onboarding shows until it has been seen, so a run that wants it writes the flag each time.
    if ((onboarding || !conf.exists()) && conf.open(QIODevice::WriteOnly))
        conf.write(onboarding ? "[General]\nbenvenuto-visto=false\n" : "[General]\nbenvenuto-visto=true\n");
    conf.close();

    m_log = m_logDir.filePath("frames");
    // Starts from the caller's environment so that the display setting carries over: minimise()
    // looks for the windows on that same default display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", QStringLiteral(FRAME_PROBE));
    env.insert("BENCH_FRAME_LOG", m_log);
    env.insert("HOME", home + "/home");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("LUMETTO_SERVER", server);
    env.insert("LUMETTO_TURNSTILE_HOST", server);
    env.insert("LUMETTO_LAB", server);
    m_process.setProcessEnvironment(env);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(m_logDir.filePath("stderr"));
    // Stamped before the start, so process creation and library loading count towards the first
    // frame.
    m_startNs = monotonicNs();
    m_process.start(program, arguments);
}

Launch::~Launch() {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(5000);
}

QByteArray Launch::errorOutput() const {
    QFile file(m_logDir.filePath("stderr"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().right(4000) : QByteArray();
}

// Reads on from m_logOffset and takes complete lines only. With "100\n200\n30" in the log, end is
// 8: two swaps are stored, and the next call begins at "30". Without a newline end is 0 and
// nothing moves.
qsizetype Launch::frames() {
    QFile file(m_log);
    if (file.open(QIODevice::ReadOnly) && file.seek(m_logOffset)) {
        const QByteArray text = file.readAll();
        const qsizetype end = text.lastIndexOf('\n') + 1; // a line still being written waits
        for (const QByteArray &line : text.left(end).split('\n'))
            if (!line.isEmpty()) m_swaps.push_back(line.toLongLong());
        m_logOffset += end;
    }
    return qsizetype(m_swaps.size());
}

double Launch::waitFirstFrame(int timeoutMs) {
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
    while (frames() == 0 && m_process.state() != QProcess::NotRunning && monotonicNs() < deadline)
        m_process.waitForFinished(5); // notices an early exit, else sleeps 5 ms
    // Both times are in nanoseconds on the same clock: a start at 5,000,000,000 and a swap at
    // 5,250,000,000 give 250 ms.
    return m_swaps.empty() ? 0 : double(m_swaps.front() - m_startNs) / 1e6;
}

// Pids of the program and all its descendants.
QList<qint64> Launch::tree() const {
    QMultiMap<qint64, qint64> children;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok) continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        // The name in parentheses may itself hold spaces or brackets, so splitting begins after
        // the last one. "42 (a b) S 7" leaves "S 7", with the parent's pid at index 1.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) children.insert(fields.at(1).toLongLong(), pid);
    }
    // The list grows while it is walked, which reaches every generation: 10 adds 11 and 12, then
    // 12 adds its own child 13.
    QList<qint64> out{m_process.processId()};
    for (qsizetype i = 0; i < out.size(); ++i)
        out += children.values(out.at(i));
    return out;
}

double Launch::cpuSeconds() const {
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (qint64 pid : tree()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this read; it is then skipped.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        // After the name: state is field 3, utime 14, stime 15, cutime 16, cstime 17 (children already
        // reaped count too).
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // The split starts at field 3, so field n sits at index n - 3: 14 to 17 become 11 to 14.
        if (fields.size() > 14)
            for (int i = 11; i <= 14; ++i)
                total += fields.at(i).toDouble() / ticks;
    }
    return total;
}

Launch::Memory Launch::memory() const {
    Memory m;
    // Proportional size divides a shared page among the processes mapping it, so summing over the
    // tree does not count it in full for each.
    for (qint64 pid : tree()) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            const double kb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble();
            // The colon is part of the match, as "Pss" alone would also take in "Pss_Anon".
            if (line.startsWith("Pss:")) m.pssMb += kb / 1024;
            if (line.startsWith("Pss_Anon:")) m.anonPssMb += kb / 1024;
        }
    }
    return m;
}

bool Launch::minimise() {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, and that one must be disconnected too.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    const xcb_atom_t wmPid = atom("_NET_WM_PID"), wmState = atom("WM_STATE"),
                     clientList = atom("_NET_CLIENT_LIST"), changeState = atom("WM_CHANGE_STATE");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Matches windows by the pid they declare, against the started process itself and not its
    // descendants. The reply is null if the window has gone meanwhile.
    const auto ours = [&](xcb_window_t w) {
        xcb_get_property_reply_t *p =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool mine = p && xcb_get_property_value_length(p) == 4 &&
                          *static_cast<uint32_t *>(xcb_get_property_value(p)) == m_process.processId();
        free(p);
        return mine;
    };
    // Viewable means that the window and all its ancestors are mapped, so a window inside an
    // unmapped frame counts as gone.
    const auto shown = [&](xcb_window_t w) {
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return viewable;
    };
    int done = 0;
    // Under a window manager the windows sit in its frames: it is asked to iconify each, as a user's
    // minimise button does, and it unmaps them itself.
    xcb_get_property_reply_t *managed = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1024), nullptr);
    // A root window without this property answers with type none, which leads to the branch for no
    // window manager.
    if (managed && managed->type == XCB_ATOM_WINDOW) {
        const auto *w = static_cast<const xcb_window_t *>(xcb_get_property_value(managed));
        const int count = xcb_get_property_value_length(managed) / 4;
        // A request that meets the window manager busy with the window may be dropped: asked again
        // until the windows are gone, for a few seconds.
        for (int attempt = 0; attempt < 30; ++attempt) {
            int left = 0;
            for (int i = 0; i < count; ++i) {
                if (!ours(w[i]) || !shown(w[i])) continue;
                ++left;
                // Requests go out on attempts 0, 10 and 20, about a second apart; the passes
                // between only look whether the windows have gone.
                if (attempt % 10) continue; // waiting for the last request
                xcb_client_message_event_t message{};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = w[i];
                message.type = changeState;
                message.data.data32[0] = 3; // IconicState
                xcb_send_event(c, 0, root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                               reinterpret_cast<const char *>(&message));
                xcb_flush(c);
            }
            // Keeps the count from the first pass, since left falls to 0 as the windows disappear.
            if (attempt == 0) done = left;
            if (left == 0) break;
            QThread::msleep(100);
        }
    } else if (xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        // Without one, the windows are unmapped and marked iconic as a window manager would.
        const xcb_window_t *w = xcb_query_tree_children(t);
        for (int i = 0; i < xcb_query_tree_children_length(t); ++i) {
            if (!ours(w[i]) || !shown(w[i])) continue;
            const uint32_t iconic[] = {3 /* IconicState */, XCB_WINDOW_NONE};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w[i], wmState, wmState, 32, 2, iconic);
            xcb_unmap_window(c, w[i]);
            ++done;
        }
        free(t);
    }
    // Freed only here because w points into this reply throughout the loop above.
    free(managed);
    // Requests are buffered, so the unmaps must be sent before the connection closes.
    xcb_flush(c);
    xcb_disconnect(c);
    return done > 0;
}
