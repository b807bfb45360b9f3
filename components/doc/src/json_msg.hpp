#pragma once
// Error texts of the JSON readers of the style records, in one wording for the whole model.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace doc::json_msg {

// How a JSON value is named in an error: "integer `5`", "string \"x\"", "map", ...
std::string unexpected(const nlohmann::json& v);
std::string invalid_type(const nlohmann::json& v, std::string_view expected);
std::string invalid_value(const nlohmann::json& v, std::string_view expected);
std::string invalid_length(std::size_t n, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
// "unknown variant `x`, expected one of `a`, `b`"
std::string unknown_variant(std::string_view got, std::initializer_list<std::string_view> expected);

// A JSON integer (written without fraction or exponent) that fits in [lo, hi].
bool is_integer(const nlohmann::json& v);
std::optional<std::int64_t> integer_in(const nlohmann::json& v, std::int64_t lo, std::int64_t hi);
// Reads an integer of the given range, or the error text naming the type.
std::string int_error(const nlohmann::json& v, std::string_view type_name);

// A real as a JSON number, or null when it is not finite.
nlohmann::json real_or_null(double v);
nlohmann::ordered_json oreal(double v);
// The same value with its object members kept in insertion order (for writers with a declared key order).
nlohmann::ordered_json to_ordered(const nlohmann::json& v);

}  // namespace doc::json_msg
