#pragma once
// Fixture data shared by the main-window tests and the screenshot tool: a chat state with a thread,
// memories and deep dives, as the chat server sends it.
#include <string>

namespace Scene {

inline constexpr qint64 primoRamo = 1700000000000;

inline const std::string stato = R"({
  "items": [
    {"at": 1699999990000, "from": "ai", "ev": {"type": "bubble", "text": "ciao! what are we studying today?"}},
    {"at": 1699999995000, "from": "me", "ev": {"type": "bubble", "text": "photosynthesis, the light part"}},
    {"at": 1699999996000, "from": "ai", "ev": {"type": "bubble", "text": "ok! light hits chlorophyll and splits water. want the short version or the full story?"}}
  ],
  "memories": [
    {"text": "Studies biology for the June exam", "at": 1699990000000},
    {"text": "Prefers short answers with one example", "at": 1699990001000, "core": true},
    {"text": "Lives in Bologna"}
  ],
  "branches": [
    {"at": 1700000000000, "title": "Why is chlorophyll green?", "outcome": "It reflects green light"},
    {"at": 1700000100000, "title": "The Calvin cycle"}
  ],
  "left": 40, "limit": 50
})";

} // namespace Scene
