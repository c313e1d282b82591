#pragma once
// Small awaitables for coroutines on the GUI thread: wait for the first of several signals, and a
// cancel token that a long-lived task checks after every wait.
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

// Resumes the awaiting coroutine on the first of the given signals, or when one of the senders is
// destroyed (so a coroutine never waits forever on an object that is gone).
class AnySignal {
public:
    template <typename Sender, typename Signal> AnySignal &on(Sender *sender, Signal signal) {
        m_hooks.push_back([sender, signal](const std::function<void()> &wake) {
            return std::vector<QMetaObject::Connection>{
                QObject::connect(sender, signal, sender, [wake](auto &&...) { wake(); }),
                QObject::connect(sender, &QObject::destroyed, [wake] { wake(); })};
        });
        return *this;
    }

    bool await_ready() const noexcept { return m_hooks.empty(); }
    void await_suspend(std::coroutine_handle<> handle) {
        auto state = std::make_shared<State>();
        state->handle = handle;
        auto wake = [weak = std::weak_ptr<State>(state)] {
            auto s = weak.lock();
            if (!s || s->done) return;
            s->done = true;
            for (const auto &c : s->connections)
                QObject::disconnect(c);
            auto h = s->handle;
            s->connections.clear(); // drops the last reference to the state held by the connections
            h.resume();
        };
        for (auto &hook : m_hooks)
            for (auto &c : hook(wake))
                state->connections.push_back(c);
        m_state = state; // kept alive by this awaitable, which lives in the suspended frame
    }
    void await_resume() const noexcept {}

private:
    struct State {
        std::coroutine_handle<> handle;
        std::vector<QMetaObject::Connection> connections;
        bool done = false;
    };
    std::vector<std::function<std::vector<QMetaObject::Connection>(const std::function<void()> &)>> m_hooks;
    std::shared_ptr<State> m_state;
};

// Cancellation of one long-lived task: set once, wakes whatever the task is waiting for.
class CancelToken : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel() {
        if (m_cancelled) return;
        m_cancelled = true;
        emit cancelled();
    }
signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// Waits for the given time, ending early when the token is cancelled. QTimer runs on a monotonic clock.
inline QCoro::Task<> pauseFor(std::chrono::milliseconds delay, QPointer<CancelToken> token) {
    if (token && token->isCancelled()) co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(delay);
    AnySignal wait;
    wait.on(&timer, &QTimer::timeout);
    if (token) wait.on(token.data(), &CancelToken::cancelled);
    co_await wait;
}
