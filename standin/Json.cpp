/*
 * Turns JSON text into a tree of values and back. A recursive-descent parser moves one position
 * through the text: each step starts at the first character of its piece and, on success, leaves
 * the position just past it, while an empty optional at any level travels up and ends the whole
 * parse. The writer walks the finished tree in the same recursive way. Lookups, typed reads and
 * set share one linear find, which is what keeps the keys of an object unique.
 */
#include "Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace json {

// Searches from the first member on, so the cost grows with the object. The pointer leads into the
// member vector and must not be used after a member is added or erased.
const Value *Object::find(std::string_view key) const {
    for (const auto &[k, v] : m_members)
        if (k == key) return &v;
    return nullptr;
}

Value *Object::find(std::string_view key) {
    for (auto &[k, v] : m_members)
        if (k == key) return &v;
    return nullptr;
}

// An existing key keeps its place: setting a, b and then a again still writes a first. The
// returned reference allows chained calls.
Object &Object::set(std::string key, Value value) {
    if (Value *existing = find(key))
        *existing = std::move(value);
    else
        m_members.emplace_back(std::move(key), std::move(value));
    return *this;
}

void Object::erase(std::string_view key) {
    std::erase_if(m_members, [&](const auto &member) { return member.first == key; });
}

std::optional<std::string> Object::string(std::string_view key) const {
    const Value *v = find(key);
    if (!v || !v->asString()) return std::nullopt;
    return *v->asString();
}

// A number held as a double gives nothing, even when it is whole: 3 is read, 3.0 is not.
std::optional<std::int64_t> Object::integer(std::string_view key) const {
    const Value *v = find(key);
    if (!v || !v->asInt()) return std::nullopt;
    return *v->asInt();
}

std::optional<bool> Object::boolean(std::string_view key) const {
    const Value *v = find(key);
    if (!v || !v->asBool()) return std::nullopt;
    return *v->asBool();
}

const Object *Object::object(std::string_view key) const {
    const Value *v = find(key);
    return v ? v->asObject() : nullptr;
}

const Array *Object::array(std::string_view key) const {
    const Value *v = find(key);
    return v ? v->asArray() : nullptr;
}

namespace {

// Deep nesting is refused rather than recursed into without end.
constexpr int maxDepth = 256;

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    // Spaces are allowed at both ends, but the position must reach the end of the text: "1 2" is
    // refused.
    std::optional<Value> document() {
        skipSpace();
        std::optional<Value> v = value(0);
        skipSpace();
        if (!v || m_pos != m_text.size()) return std::nullopt;
        return v;
    }

private:
    std::optional<Value> value(int depth) {
        // The outermost value has depth 0 and each container adds one, so depth 256 still passes
        // and 257 is refused. The second test catches text that ends where a value is due.
        if (depth > maxDepth || m_pos >= m_text.size()) return std::nullopt;
        switch (m_text[m_pos]) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"': {
            std::optional<std::string> s = string();
            if (!s) return std::nullopt;
            return Value(std::move(*s));
        }
        case 't':
            return literal("true", Value(true));
        case 'f':
            return literal("false", Value(false));
        case 'n':
            return literal("null", Value());
        default:
            return number();
        }
    }

    std::optional<Value> literal(std::string_view word, Value v) {
        // A cut-off word such as "tru" compares unequal. Extra letters, as in "truex", are left
        // for the caller, which finds no comma, bracket or end there and refuses.
        if (m_text.substr(m_pos, word.size()) != word) return std::nullopt;
        m_pos += word.size();
        return v;
    }

    std::optional<Value> object(int depth) {
        ++m_pos; // {
        Object out;
        skipSpace();
        // Only an empty object may close here; after a comma the loop demands a key, so {"a":1,}
        // is refused.
        if (consume('}')) return Value(std::move(out));
        for (;;) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') return std::nullopt;
            std::optional<std::string> key = string();
            if (!key) return std::nullopt;
            skipSpace();
            if (!consume(':')) return std::nullopt;
            skipSpace();
            std::optional<Value> v = value(depth + 1);
            if (!v) return std::nullopt;
            out.set(std::move(*key), std::move(*v)); // a repeated key: the last one wins
            skipSpace();
            if (consume('}')) return Value(std::move(out));
            if (!consume(',')) return std::nullopt;
        }
    }

    std::optional<Value> array(int depth) {
        ++m_pos; // [
        Array out;
        skipSpace();
        if (consume(']')) return Value(std::move(out));
        for (;;) {
            skipSpace();
            // After a comma a "]" falls through to number() and fails there, so [1,] is refused.
            std::optional<Value> v = value(depth + 1);
            if (!v) return std::nullopt;
            out.push_back(std::move(*v));
            skipSpace();
            if (consume(']')) return Value(std::move(out));
            if (!consume(',')) return std::nullopt;
        }
    }

    std::optional<Value> number() {
        const std::size_t start = m_pos;
        bool whole = true;
        consume('-');
        // A leading zero stands alone: "01" is read as 0, and the 1 left over makes the caller
        // refuse the text. The scan enforces JSON's grammar, since from_chars by itself would
        // accept "01".
        if (consume('0')) {
        } else if (!digits()) {
            return std::nullopt;
        }
        if (consume('.')) {
            whole = false;
            if (!digits()) return std::nullopt;
        }
        if (consume('e') || consume('E')) {
            whole = false;
            if (!consume('+')) consume('-');
            if (!digits()) return std::nullopt;
        }
        const char *first = m_text.data() + start, *last = m_text.data() + m_pos;
        if (whole) {
            std::int64_t i = 0;
            // A whole number too large for 64 bits is not refused here but falls through to the
            // double below: 9223372036854775808 becomes about 9.22e18.
            if (std::from_chars(first, last, i).ec == std::errc()) return Value(i);
        }
        double d = 0;
        const auto [end, ec] = std::from_chars(first, last, d);
        // A number beyond the range of a double, such as 1e999, refuses the text instead of
        // becoming infinity.
        if (ec != std::errc() || end != last || !std::isfinite(d)) return std::nullopt;
        return Value(d);
    }

    bool digits() {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
            ++m_pos;
        // At least one digit is required, which is what refuses "1." and "1e".
        return m_pos > start;
    }

    std::optional<std::string> string() {
        ++m_pos; // "
        std::string out;
        while (m_pos < m_text.size()) {
            // Unsigned, because as a negative char a byte of a UTF-8 sequence would pass for a
            // control character in the test against 0x20.
            const unsigned char ch = m_text[m_pos];
            if (ch == '"') {
                ++m_pos;
                return out;
            }
            if (ch < 0x20) return std::nullopt; // control characters must be escaped
            if (ch == '\\') {
                if (!escape(out)) return std::nullopt;
                continue;
            }
            if (ch < 0x80) {
                out += char(ch);
                ++m_pos;
                continue;
            }
            const std::size_t len = utf8Length(m_text.substr(m_pos));
            if (len == 0) return std::nullopt;
            out.append(m_text.substr(m_pos, len));
            m_pos += len;
        }
        return std::nullopt;
    }

    bool escape(std::string &out) {
        // Enters on the backslash and, on success, leaves the position past the whole escape.
        if (++m_pos >= m_text.size()) return false;
        const char ch = m_text[m_pos++];
        switch (ch) {
        case '"':
            out += '"';
            return true;
        case '\\':
            out += '\\';
            return true;
        case '/':
            out += '/';
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        std::optional<std::uint32_t> code = hex4();
        if (!code) return false;
        if (*code >= 0xD800 && *code <= 0xDBFF) { // a high surrogate must be followed by a low one
            if (m_text.substr(m_pos, 2) != "\\u") return false;
            m_pos += 2;
            const std::optional<std::uint32_t> low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        } else if (*code >= 0xDC00 && *code <= 0xDFFF) {
            // A low surrogate alone is no character and has no UTF-8 form.
            return false;
        }
        appendUtf8(out, *code);
        return true;
    }

    std::optional<std::uint32_t> hex4() {
        if (m_pos + 4 > m_text.size()) return std::nullopt;
        std::uint32_t v = 0;
        const auto [end, ec] = std::from_chars(m_text.data() + m_pos, m_text.data() + m_pos + 4, v, 16);
        // from_chars stops at the first character that is not a hex digit, so the end must be
        // checked too: "12g4" would otherwise be read as 0x12.
        if (ec != std::errc() || end != m_text.data() + m_pos + 4) return std::nullopt;
        m_pos += 4;
        return v;
    }

    // The length of the well-formed UTF-8 sequence at the start of s, or 0.
    static std::size_t utf8Length(std::string_view s) {
        // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by
        // the end of the text fails without a read out of bounds.
        const auto byte = [&](std::size_t i) { return i < s.size() ? (unsigned char)s[i] : 0u; };
        const unsigned b0 = byte(0);
        const auto cont = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through to 0, as
        // does a stray continuation byte.
        if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            const unsigned b1 = byte(1);
            if (b0 == 0xE0 && b1 < 0xA0) return 0; // overlong
            if (b0 == 0xED && b1 > 0x9F) return 0; // surrogates
            return cont(1) && cont(2) ? 3 : 0;
        }
        if (b0 >= 0xF0 && b0 <= 0xF4) {
            const unsigned b1 = byte(1);
            // Below 0x90 the code would fit in three bytes; after 0xF4, a second byte above 0x8F
            // would pass U+10FFFF, the last code point.
            if (b0 == 0xF0 && b1 < 0x90) return 0;
            if (b0 == 0xF4 && b1 > 0x8F) return 0;
            return cont(1) && cont(2) && cont(3) ? 4 : 0;
        }
        return 0;
    }

    // Splits the code into groups of six bits behind a lead byte that tells the length. U+20AC
    // takes three bytes: 0xE2, 0x82, 0xAC.
    static void appendUtf8(std::string &out, std::uint32_t code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }

    bool consume(char ch) {
        if (m_pos < m_text.size() && m_text[m_pos] == ch) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::string_view m_text;
    // Index of the next unread character. It may equal the size of the text but never exceed it,
    // because substr throws on a start past the end.
    std::size_t m_pos = 0;
};

void writeString(std::string &out, const std::string &s) {
    out += '"';
    for (const char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if ((unsigned char)c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", (unsigned char)c);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Calls itself for each element and member, so the stack grows with the nesting. A value that
// matches none of the types tested is null.
void writeValue(std::string &out, const Value &v) {
    if (const bool *b = v.asBool()) {
        out += *b ? "true" : "false";
    } else if (const std::int64_t *i = v.asInt()) {
        out += std::to_string(*i);
    } else if (const double *d = v.asDouble()) {
        char buf[32];
        // to_chars gives the shortest digits that read back as the same double. A whole one loses
        // its fraction: 2.0 is written as 2 and would be parsed as an integer.
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
        // JSON has no form for infinity or NaN, so both are written as null.
        if (ec == std::errc() && std::isfinite(*d))
            out.append(buf, end);
        else
            out += "null";
    } else if (const std::string *s = v.asString()) {
        writeString(out, *s);
    } else if (const Array *a = v.asArray()) {
        out += '[';
        for (std::size_t n = 0; n < a->size(); ++n) {
            if (n) out += ',';
            writeValue(out, (*a)[n]);
        }
        out += ']';
    } else if (const Object *o = v.asObject()) {
        out += '{';
        bool first = true;
        for (const auto &[key, member] : o->members()) {
            if (!first) out += ',';
            first = false;
            writeString(out, key);
            out += ':';
            writeValue(out, member);
        }
        out += '}';
    } else {
        out += "null";
    }
}

} // namespace

std::optional<Value> parse(std::string_view text) { return Parser(text).document(); }

std::string write(const Value &value) {
    std::string out;
    writeValue(out, value);
    return out;
}

} // namespace json
