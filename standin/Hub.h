#pragma once
// The event streams: every open GET /api/events is one listener with its own queue, subscribed to one
// conversation. Publishing copies the event into the queue of every listener of that conversation, so
// several windows (or a test beside the app) each get every event. Each open stream holds one of the
// server's threads, so their number is capped well below the server's pool: the other requests always
// find a thread.
#include "JsonFields.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Hub {
public:
    struct Listener {
        std::string conversation;
        std::deque<std::string> queue; // framed "data: {...}\n\n" lines, oldest first
    };

    static constexpr std::size_t maxListeners = 32;

    // A new listener, or nothing when `maxListeners` streams are open already.
    std::shared_ptr<Listener> subscribe(std::string conversation);
    void unsubscribe(const std::shared_ptr<Listener> &listener);

    // Sends one event to every listener of the conversation.
    void publish(const std::string &conversation, const Json &event);

    // Waits up to `timeout` for events of this listener and moves them into `out`. False once the hub stops.
    bool next(Listener &listener, std::vector<std::string> &out, std::chrono::milliseconds timeout);

    // Ends every stream: the waiting providers return and their connections close.
    void stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<Listener>> m_listeners;
    bool m_stopping = false;
};
