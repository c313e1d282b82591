#pragma once
// A small JSON value with a strict parser and a compact writer: all the stand-in needs to read request
// bodies and its own files and to write answers. Objects keep their keys in insertion order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace json {

class Value;
using Array = std::vector<Value>;

class Object {
public:
    // The value under key, or nothing.
    const Value *find(std::string_view key) const;
    Value *find(std::string_view key);
    // Sets key, replacing an existing value in its place.
    Object &set(std::string key, Value value);
    void erase(std::string_view key);
    bool empty() const { return m_members.empty(); }

    // Typed reads: nothing when the key is missing or holds another type.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    const Object *object(std::string_view key) const;
    const Array *array(std::string_view key) const;

    const std::vector<std::pair<std::string, Value>> &members() const { return m_members; }

private:
    std::vector<std::pair<std::string, Value>> m_members;
};

class Value {
public:
    Value() = default; // null
    Value(std::nullptr_t) {}
    Value(bool v) : m_v(v) {}
    Value(int v) : m_v(std::int64_t(v)) {}
    Value(std::int64_t v) : m_v(v) {}
    Value(double v) : m_v(v) {}
    Value(const char *v) : m_v(std::string(v)) {}
    Value(std::string v) : m_v(std::move(v)) {}
    Value(Array v) : m_v(std::move(v)) {}
    Value(Object v) : m_v(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(m_v); }
    const bool *asBool() const { return std::get_if<bool>(&m_v); }
    // Whole numbers within 64 bits; a number written with a fraction or exponent is a double.
    const std::int64_t *asInt() const { return std::get_if<std::int64_t>(&m_v); }
    const double *asDouble() const { return std::get_if<double>(&m_v); }
    const std::string *asString() const { return std::get_if<std::string>(&m_v); }
    const Array *asArray() const { return std::get_if<Array>(&m_v); }
    Array *asArray() { return std::get_if<Array>(&m_v); }
    const Object *asObject() const { return std::get_if<Object>(&m_v); }
    Object *asObject() { return std::get_if<Object>(&m_v); }

private:
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object> m_v;
};

// Parses one JSON text (RFC 8259: UTF-8, no trailing garbage). Nothing when it is not valid JSON.
std::optional<Value> parse(std::string_view text);

// Writes compact JSON. Strings are written as they are stored (UTF-8) with the required escapes.
std::string write(const Value &value);

} // namespace json
