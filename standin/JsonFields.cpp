/*
 * Parses JSON in two passes, a cheap scan of the nesting and then nlohmann's parser, and reads
 * typed members. The typed reads go through find, so a missing key and a parent that is not an
 * object both come back as nothing.
 */
#include "JsonFields.h"

#include <limits>

namespace {

constexpr int maxDepth = 256;

// Nesting is measured before parsing: a 32 MiB body of "[" would otherwise build millions of values.
bool nestedAtMost(std::string_view text, int max) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        // Brackets inside strings do not count, and a quote after a backslash does not end the
        // string: ["[["] has depth 1.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max) return false;
        } else if (c == ']' || c == '}') {
            // Closers are not matched by kind and the depth may drop below zero; the parser
            // refuses such text afterwards.
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<Json> parseJson(std::string_view text) {
    if (!nestedAtMost(text, maxDepth)) return std::nullopt;
    // The false turns exceptions off; bad text then gives a discarded value, which the next line
    // tests.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

namespace field {

const Json *find(const Json &object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> string(const Json &object, std::string_view key) {
    const Json *v = find(object, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::int64_t> integer(const Json &object, std::string_view key) {
    const Json *v = find(object, key);
    if (!v) return std::nullopt;
    // nlohmann keeps a parsed non-negative integer as unsigned, and is_number_integer is true for
    // it as well, so this case comes first: 9223372036854775808 would otherwise turn negative.
    if (v->is_number_unsigned()) {
        const auto n = v->get<std::uint64_t>();
        if (n > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return std::int64_t(n);
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return std::nullopt;
}

std::optional<bool> boolean(const Json &object, std::string_view key) {
    const Json *v = find(object, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

const Json *object(const Json &parent, std::string_view key) {
    const Json *v = find(parent, key);
    return v && v->is_object() ? v : nullptr;
}

const Json *array(const Json &parent, std::string_view key) {
    const Json *v = find(parent, key);
    return v && v->is_array() ? v : nullptr;
}

} // namespace field
