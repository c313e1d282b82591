#pragma once
// Small text helpers for the stand-in: case folding for matching, trimming, a stable hash that makes the
// scripted answers deterministic, and the Base64 payload of data URLs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// ASCII letters lowered; other bytes (UTF-8 included) unchanged.
std::string lower(std::string_view s);
// Without leading and trailing ASCII white space.
std::string_view trim(std::string_view s);
// The words of s: runs of ASCII letters, digits, apostrophes and any non-ASCII bytes (accented letters).
std::vector<std::string> words(std::string_view s);
// FNV-1a: the same text always gives the same number, on every machine and every run.
std::uint32_t hash(std::string_view s);
// At most `max` bytes of s, cut at a UTF-8 character boundary, with "…" added when something was cut.
std::string shorten(std::string_view s, std::size_t max);

struct DataUrl {
    std::string mediaType; // lowered, e.g. "audio/mp4"
    std::string bytes;
};
// Reads "data:<type>;base64,<payload>". Nothing for any other form or invalid Base64.
std::optional<DataUrl> readDataUrl(std::string_view url);

} // namespace text
