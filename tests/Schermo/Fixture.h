#pragma once
// The fixture application (tests/support/FixtureApp.cpp) as a child process of the test, and what the
// tests do on the X server around it: set properties as a window manager would, read its labels.
#include "Platform/Desktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <xcb/xcb.h>

class Fixture {
public:
    explicit Fixture(QStringList args) : m_args(std::move(args)) {}
    ~Fixture() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Starts it and waits for its window.
    bool start() {
        m_process.start(qEnvironmentVariable("LUMETTO_FIXTURE"), m_args);
        if (!m_process.waitForStarted(10000)) return false;
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(20000))
            out += m_process.readAll();
        if (!out.startsWith("ready ")) return false;
        const qsizetype end = out.indexOf('\n');
        window = out.mid(6, end - 6).trimmed().toUInt();
        m_out = out.mid(end + 1);
        return window != 0;
    }
    qint64 pid() const { return m_process.processId(); }
    // Waits until the application has printed `line` (after "ready") `times` times in all.
    bool said(const QByteArray &line, int times = 1) {
        return QTest::qWaitFor(
            [&] {
                m_out += m_process.readAll();
                return m_out.split('\n').count(line) >= times;
            },
            20000);
    }
    quint32 window = 0;

private:
    QStringList m_args;
    QProcess m_process;
    QByteArray m_out; // what it printed after the ready line
};

namespace {

xcb_connection_t *connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char *name) {
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Sets a property of 32-bit items, as a window manager does. The desktop under test reads on a
// connection of its own, and the server may serve that one first: waiting for the server's answer
// makes the change visible to every read that follows.
[[maybe_unused]] void setX11Property(quint32 window, const char *property, xcb_atom_t type,
                                     const QList<quint32> &items) {
    free(xcb_request_check(
        connection(), xcb_change_property_checked(connection(), XCB_PROP_MODE_REPLACE, window, atom(property),
                                                  type, 32, uint32_t(items.size()), items.constData())));
}

[[maybe_unused]] quint32 root() { return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root; }

const Parola *find(const QList<Parola> &words, const QString &t) {
    for (const Parola &p : words)
        if (p.t == t) return &p;
    return nullptr;
}

// Reads until the fixture's controls have shown up on the accessibility bus.
[[maybe_unused]] QList<Parola> readWhenThere(AccessibleWords &words, qint64 pid, QRect f, std::optional<qint64> panel,
                            const QString &expected) {
    QList<Parola> out;
    for (int attempt = 0; attempt < 60; ++attempt) {
        QFuture<std::optional<QList<Parola>>> future = words.read(pid, f, panel);
        if (!QTest::qWaitFor([&] { return future.isFinished(); }, 20000)) return {};
        out = future.result().value_or(QList<Parola>());
        if (find(out, expected)) return out;
        QTest::qWait(250);
    }
    return out;
}

} // namespace
