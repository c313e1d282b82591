#include "Answers.h"

#include <iostream>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Pacing between the steps of an answer, after the message's own delay.
constexpr auto searchTime = 500ms;
constexpr auto thinkingTime = 400ms;
constexpr auto betweenMessages = 300ms;

} // namespace

bool Answers::busy(const std::string &conversation) {
    std::lock_guard lock(m_mutex);
    return m_busy.contains(conversation);
}

void Answers::start(const Selector &sel, script::Answer answer, std::int64_t userAt, std::uint64_t epoch) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_busy.insert(sel.key());
        ++m_running;
    }
    std::thread([this, sel, answer = std::move(answer), userAt, epoch] {
        try {
            play(sel, answer, userAt, epoch);
        } catch (const std::exception &error) {
            std::cerr << "lumetto-standin: answer failed: " << error.what() << std::endl;
        }
        bool stopping;
        {
            std::lock_guard lock(m_mutex);
            m_busy.erase(sel.key());
            stopping = m_stopping;
        }
        // Free before it says so: a client that sees "idle" may send at once.
        if (!stopping) m_hub.publish(sel.key(), Json{{"t", "state"}, {"s", "idle"}});
        std::lock_guard lock(m_mutex);
        --m_running;
        m_changed.notify_all();
    }).detach(); // stop() waits for it through m_running
}

void Answers::stop() {
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_running == 0; });
}

bool Answers::pause(std::chrono::milliseconds time) {
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_for(lock, time, [&] { return m_stopping; });
}

void Answers::play(const Selector &sel, const script::Answer &answer, std::int64_t userAt,
                   std::uint64_t epoch) {
    const std::string conversation = sel.key();
    if (!pause(answer.delay)) return;
    m_hub.publish(conversation, Json{{"t", "state"}, {"s", "pensa"}});
    m_hub.publish(conversation, Json{{"t", "filler"}, {"text", answer.filler}});
    if (answer.search) {
        if (!pause(searchTime)) return;
        m_hub.publish(conversation, Json{{"t", "search"}});
    }
    if (!pause(thinkingTime)) return;

    // What the answer says it did is done before the answer arrives.
    if (answer.deepDive) m_store.openDeepDive(answer.deepDive->at, answer.deepDive->text, epoch);
    if (answer.memory) m_store.remember(*answer.memory, userAt, epoch);

    for (std::size_t n = 0; n < answer.messages.size(); ++n) {
        if (n > 0 && !pause(betweenMessages)) return;
        Json ev = answer.messages[n];
        if (answer.corpo && n + 1 == answer.messages.size()) ev["corpo"] = *answer.corpo;
        const std::int64_t at = m_store.newAt();
        const bool isFile = field::string(ev, "type") == "file";
        const std::string content = field::string(ev, "text").value_or("");
        Json item{{"at", at}, {"from", "ai"}, {"ev", std::move(ev)}};
        if (!m_store.append(sel, item, epoch)) break; // the chat was deleted meanwhile
        if (isFile) m_store.putBlob(BlobKind::File, at, Blob{content, "text/plain; charset=utf-8"});
        m_hub.publish(conversation, Json{{"t", "item"}, {"item", std::move(item)}});
    }
    if (answer.feel) {
        Json feel = *answer.feel;
        feel["t"] = "feel";
        m_hub.publish(conversation, feel);
    }
}
