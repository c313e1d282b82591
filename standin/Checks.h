#pragma once
// The send's gates that live only as long as the process: the human check with its tokens, and the
// "tired" failures at a set rate.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class HumanCheck {
public:
    static constexpr std::chrono::minutes tokenLife{2};

    // Every `every`-th send without a valid token needs a check; 0 never asks.
    explicit HumanCheck(int every) : m_every(every) {}

    // A new random token, accepted for two minutes.
    std::string issue();
    // Whether the token was issued here and has not expired.
    bool accepts(const std::optional<std::string> &token);
    // Decides one send: true when it may go on. A valid token always passes and starts the count again;
    // once a check is due, every send without a token is refused until one comes with a token.
    bool admit(const std::optional<std::string> &token);

private:
    const int m_every;
    std::mutex m_mutex;
    std::map<std::string, std::chrono::steady_clock::time_point> m_tokens; // token → expiry
    int m_unchecked = 0;
};

// A deterministic failure sequence at a given rate: at 0.25 every fourth send fails, at 1 every send.
class TiredSequence {
public:
    explicit TiredSequence(double rate) : m_rate(rate) {}
    bool next();

private:
    const double m_rate;
    std::mutex m_mutex;
    double m_due = 0;
};
