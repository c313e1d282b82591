#pragma once
// JSON in the stand-in: nlohmann's value, a parser that refuses what no body or file of ours holds, and
// typed reads of an object's members that give nothing for a missing key or a value of another type.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using Json = nlohmann::json;

// One JSON text (UTF-8, no trailing garbage, at most 256 levels deep). Nothing when it is not one.
std::optional<Json> parseJson(std::string_view text);

namespace field {

// The member under key of an object, or nothing (also when `object` is not an object).
const Json *find(const Json &object, std::string_view key);
std::optional<std::string> string(const Json &object, std::string_view key);
// Whole numbers written without a fraction or exponent, within 64 signed bits.
std::optional<std::int64_t> integer(const Json &object, std::string_view key);
std::optional<bool> boolean(const Json &object, std::string_view key);
// The member when it is an object (or an array), else nothing.
const Json *object(const Json &parent, std::string_view key);
const Json *array(const Json &parent, std::string_view key);

} // namespace field
