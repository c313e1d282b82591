/*
 * Works on bytes, not on characters or the locale, so results are the same on every machine. Bytes
 * from 0x80 up, which make up the non-ASCII characters of UTF-8, pass through whole. readDataUrl
 * ties several helpers together: it lowers the header, checks the media type and decodes the
 * payload, and gives nothing as soon as one step fails.
 */
#include "Text.h"

#include <algorithm>

namespace text {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The result points into s, so it is valid only as long as the text behind s.
std::string_view trim(std::string_view s) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::string word;
    for (const char c : s) {
        const unsigned char u = c;
        // "Don't stop!" gives "Don't" and "stop"; the case is kept.
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '\'' ||
            u >= 0x80) {
            word += c;
        } else if (!word.empty()) {
            out.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

std::uint32_t hash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (const char c : s) {
        // Without the cast a negative char would be sign-extended and change the upper bits too.
        h ^= (unsigned char)c;
        h *= 16777619u;
    }
    return h;
}

std::string shorten(std::string_view s, std::size_t max) {
    if (s.size() <= max) return std::string(s);
    std::size_t cut = max;
    // For "caffè" (6 bytes) and max 5, byte 5 continues the è, so cut steps back to 4 and the
    // result is "caff…". The ellipsis comes on top of max.
    while (cut > 0 && ((unsigned char)s[cut] & 0xC0) == 0x80)
        --cut; // not inside a character
    return std::string(trim(s.substr(0, cut))) + "…";
}

namespace {

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::optional<std::string> base64Decode(std::string_view in) {
    while (!in.empty() && in.back() == '=')
        in.remove_suffix(1);
    // One digit left over carries only 6 bits, too few for a byte.
    if (in.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(in.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (const char c : in) {
        const int d = base64Digit(c);
        if (d < 0) return std::nullopt;
        acc = (acc << 6) | std::uint32_t(d);
        bits += 6;
        // "TWE" has the digits 19, 22 and 4: after the second, 12 bits give "M" and leave 4; after
        // the third, 10 give "a" and leave 2, which are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return out;
}

bool validMediaType(std::string_view t) {
    const std::size_t slash = t.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == t.size()) return false;
    return std::all_of(t.begin(), t.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '+' ||
               c == '-';
    });
}

} // namespace

std::optional<DataUrl> readDataUrl(std::string_view url) {
    if (url.substr(0, 5) != "data:") return std::nullopt;
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string header = lower(url.substr(5, comma - 5));
    constexpr std::string_view marker = ";base64";
    if (header.size() < marker.size() || header.substr(header.size() - marker.size()) != marker)
        return std::nullopt;
    // Parameters are dropped: "text/plain;charset=utf-8;base64" gives "text/plain".
    std::string type = header.substr(0, header.find(';'));
    if (!validMediaType(type)) return std::nullopt;
    std::optional<std::string> bytes = base64Decode(url.substr(comma + 1));
    if (!bytes) return std::nullopt;
    return DataUrl{std::move(type), std::move(*bytes)};
}

} // namespace text
