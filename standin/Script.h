#pragma once
// The scripted assistant: from one user message (and a little of its conversation) it decides the whole
// answer. It has no state and no clock: the same message in the same place always gets the same answer.
#include "Allegato.h"
#include "JsonFields.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace script {

// The assistant's last message before the one being answered.
struct Said {
    std::int64_t at = 0;
    std::string text;
};

struct Message {
    std::string text;
    bool voice = false;
    // This is the user's n-th message in its conversation, from 1.
    std::int64_t number = 1;
    bool inDeepDive = false;
    // Whether the conversation's last typed message looked Italian (a voice note has no text to judge).
    bool italianBefore = false;
    std::optional<Said> lastAnswer;
    // What the stand-in could tell of the attachment (a picture, a document, a voice note).
    std::optional<allegato::Detto> received;
};

struct Answer {
    bool italian = false;
    // From the user's message to the first sign of thinking.
    std::chrono::milliseconds delay{600};
    std::string filler;
    bool search = false;
    // The "ev" object of each assistant message, in order; a "file" one carries the file's text.
    std::vector<Json> messages;
    // A gesture for the mascot, carried in the last message's "ev".
    std::optional<std::string> corpo;
    // The "s", "more" and "deep" of a "feel" event.
    std::optional<Json> feel;
    // A fact to remember about the user.
    std::optional<std::string> memory;
    // Open a deep dive from this main-chat message, with this title.
    std::optional<Said> deepDive;
};

bool looksItalian(std::string_view text);

Answer answer(const Message &message);

} // namespace script
