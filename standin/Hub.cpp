/*
 * Passes events from publishers to waiting streams through one queue per listener. One mutex
 * guards the list, the queues and the stop flag, and one condition variable wakes the waiters.
 */
#include "Hub.h"

#include <algorithm>

std::shared_ptr<Hub::Listener> Hub::subscribe(std::string conversation) {
    auto listener = std::make_shared<Listener>();
    listener->conversation = std::move(conversation);
    std::lock_guard lock(m_mutex);
    if (m_listeners.size() >= maxListeners) return nullptr;
    m_listeners.push_back(listener);
    return listener;
}

void Hub::unsubscribe(const std::shared_ptr<Listener> &listener) {
    std::lock_guard lock(m_mutex);
    std::erase(m_listeners, listener);
}

void Hub::publish(const std::string &conversation, const Json &event) {
    const std::string line = "data: " + event.dump() + "\n\n";
    {
        std::lock_guard lock(m_mutex);
        for (const auto &listener : m_listeners)
            if (listener->conversation == conversation) listener->queue.push_back(line);
    }
    // The waiters share the condition variable, so all are woken and each looks at its own queue.
    m_wake.notify_all();
}

bool Hub::next(Listener &listener, std::vector<std::string> &out, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, timeout, [&] { return m_stopping || !listener.queue.empty(); });
    // A timeout also gets past this line: next then returns true with out empty, so only false
    // means the end.
    if (m_stopping) return false;
    out.assign(std::make_move_iterator(listener.queue.begin()),
               std::make_move_iterator(listener.queue.end()));
    listener.queue.clear();
    return true;
}

void Hub::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
}
