/*
 * Decides whether a send may go on, by a count of sends without a token and by a running sum of a
 * failure rate; a mutex in each class guards its state.
 */
#include "Checks.h"

#include <algorithm>
#include <cstdio>
#include <random>

std::string HumanCheck::issue() {
    std::random_device random;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", unsigned(random()));
        token += part;
    }
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    std::erase_if(m_tokens, [&](const auto &entry) { return entry.second <= now; });
    m_tokens[token] = now + tokenLife;
    return token;
}

bool HumanCheck::accepts(const std::optional<std::string> &token) {
    if (!token) return false;
    std::lock_guard lock(m_mutex);
    const auto found = m_tokens.find(*token);
    return found != m_tokens.end() && found->second > std::chrono::steady_clock::now();
}

bool HumanCheck::admit(const std::optional<std::string> &token) {
    // accepts releases the mutex before admit takes it, since one thread cannot lock a std::mutex
    // twice.
    if (accepts(token)) {
        std::lock_guard lock(m_mutex);
        m_unchecked = 0;
        return true;
    }
    if (m_every <= 0) return true;
    std::lock_guard lock(m_mutex);
    // With m_every 3, two sends pass and the third is refused; min then holds the count at 3.
    m_unchecked = std::min(m_unchecked + 1, m_every);
    return m_unchecked < m_every;
}

bool TiredSequence::next() {
    std::lock_guard lock(m_mutex);
    m_due += m_rate;
    // The small margin absorbs rounding: ten additions of 0.1 come to slightly less than 1.
    if (m_due < 1 - 1e-9) return false;
    m_due -= 1;
    return true;
}
