#pragma once
// Plays the assistant's answers: each answer runs on a thread of its own, paced like someone typing,
// storing each message before it goes out on the stream (so a client that reconnects and fetches the
// state finds everything it missed). One answer at a time per conversation.
#include "Hub.h"
#include "Script.h"
#include "Store.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

class Answers {
public:
    Answers(Store &store, Hub &hub) : m_store(store), m_hub(hub) {}
    ~Answers() { stop(); }

    // Whether the assistant is still answering in this conversation.
    bool busy(const std::string &conversation);
    // Starts playing the answer to the user's message `userAt`. Work begun before a reset of the store
    // (`epoch`) stores nothing after it.
    void start(const Selector &sel, script::Answer answer, std::int64_t userAt, std::uint64_t epoch);
    // Ends every answer being played and waits for their threads.
    void stop();

private:
    void play(const Selector &sel, const script::Answer &answer, std::int64_t userAt, std::uint64_t epoch);
    // Waits, or returns false at once when stopping.
    bool pause(std::chrono::milliseconds time);

    Store &m_store;
    Hub &m_hub;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::string> m_busy;
    int m_running = 0;
    bool m_stopping = false;
};
