#pragma once
// Readers for records given as JSON objects (fields by key) or positional arrays, and for enumerations
// given by name; each reports the first problem as text.
#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json_msg.hpp"

namespace doc::json_record {

using nlohmann::json;

// An enumeration value: its name (letter case counts), or an object whose only key is the name and whose
// value is null.
template <class E, std::size_t N>
std::optional<std::string> read_enum(const json& v, const std::array<std::string_view, N>& names, E& out) {
  std::string name;
  if (v.is_string()) {
    name = v.get<std::string>();
  } else if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) {
    name = v.begin().key();
  } else {
    return json_msg::invalid_type(v, "enum");
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) {
      out = static_cast<E>(i);
      return std::nullopt;
    }
  }
  std::string list;
  for (auto n : names) {
    if (!list.empty()) list += ", ";
    list += "`" + std::string(n) + "`";
  }
  return "unknown variant `" + name + "`, expected one of " + list;
}

inline std::optional<std::string> read_string(const json& v, std::string& out) {
  if (!v.is_string()) return json_msg::invalid_type(v, "a string");
  out = v.get<std::string>();
  return std::nullopt;
}

inline std::optional<std::string> read_number(const json& v, double& out) {
  if (!v.is_number()) return json_msg::invalid_type(v, "f64");
  out = v.get<double>();
  return std::nullopt;
}

// A record in its object form or its positional array form (fields in declaration order, trailing ones
// may be missing); ReadField(index, value, record) sets one field or returns the problem.
template <class T, std::size_t N, class ReadField>
std::expected<T, std::string> read(const json& j, const std::array<std::string_view, N>& keys, ReadField read_field,
                                   std::string_view type_name) {
  T out;
  if (j.is_object()) {
    for (std::size_t f = 0; f < N; ++f) {
      auto it = j.find(std::string(keys[f]));
      if (it == j.end()) continue;
      if (auto err = read_field(f, *it, out)) return std::unexpected(*err);
    }
    return out;
  }
  if (j.is_array()) {
    if (j.size() > N) return std::unexpected(json_msg::invalid_length(j.size(), "fewer elements in array"));
    for (std::size_t f = 0; f < j.size(); ++f) {
      if (auto err = read_field(f, j[f], out)) return std::unexpected(*err);
    }
    return out;
  }
  return std::unexpected(json_msg::invalid_type(j, type_name));
}

}  // namespace doc::json_record
