// Turning the JSON values that reach SETVAR into the numbers, flags, points and lists variables need.
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/document.hpp"
#include "engine/ops.hpp"
#include "engine/sysvars.hpp"
#include "engine/units.hpp"

namespace engine::sysvars {

namespace {

std::optional<std::int64_t> integer_text(std::string_view t) {
  t = doc::trim(t);
  if (t.empty()) return std::nullopt;
  std::string_view digits = t;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (t.front() == '+') t.remove_prefix(1);
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> json_integer(const nlohmann::ordered_json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

std::optional<double> whole_below_1e15(std::optional<double> d) {
  if (!d || !std::isfinite(*d) || std::trunc(*d) != *d || std::abs(*d) >= 1e15) return std::nullopt;
  return d;
}

}  // namespace

std::optional<std::int64_t> value_int(const nlohmann::ordered_json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) return json_integer(v);
  if (v.is_string()) return integer_text(v.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::uint8_t> value_small_int(const nlohmann::ordered_json& v, std::uint8_t max) {
  const auto n = value_int(v);
  if (!n || *n < 0 || *n > max) return std::nullopt;
  return static_cast<std::uint8_t>(*n);
}

std::optional<bool> value_flag(const nlohmann::ordered_json& v) {
  if (v.is_boolean()) return v.get<bool>();
  const auto n = v.is_number_float() ? std::nullopt : value_int(v);
  if (!n) return std::nullopt;
  return *n != 0;
}

std::optional<double> value_real(const nlohmann::ordered_json& v) {
  std::optional<double> d;
  if (v.is_number()) d = v.get<double>();
  if (v.is_string()) d = units::parse_distance(v.get_ref<const std::string&>());
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

std::optional<geom::Vec2> value_point(const nlohmann::ordered_json& v) {
  if (auto p = ops::json_point(v)) return p;
  if (v.is_array() || v.is_object()) return std::nullopt;
  const auto d = value_real(v);
  if (!d) return std::nullopt;
  return geom::Vec2{*d, *d};
}

std::optional<std::uint64_t> value_osmode(const nlohmann::ordered_json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n < 0) return std::nullopt;
    return static_cast<std::uint64_t>(n);
  }
  if (!v.is_string()) return std::nullopt;
  std::string_view t = doc::trim(v.get_ref<const std::string&>());
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t u = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), u);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return u;
}

std::optional<std::int64_t> value_whole(const nlohmann::ordered_json& v) {
  if (auto n = value_int(v)) return n;
  std::optional<double> d;
  if (v.is_number()) d = v.get<double>();
  if (v.is_string()) d = units::parse_distance(v.get_ref<const std::string&>());
  if (auto w = whole_below_1e15(d)) return static_cast<std::int64_t>(*w);
  return std::nullopt;
}

std::optional<std::string> value_angle_list_text(const nlohmann::ordered_json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) {
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return v.is_number_float() ? fmt::format("{}", d) : v.dump();
  }
  return std::nullopt;
}

std::optional<std::vector<double>> parse_angle_list(std::string_view text) {
  std::vector<double> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = doc::trim(text.substr(start, end - start));
    if (!piece.empty()) {
      const auto d = units::read_number(piece);
      if (!d || !std::isfinite(*d)) return std::nullopt;
      if (out.size() == 10) return std::nullopt;
      out.push_back(*d * std::numbers::pi / 180.0);
    }
    start = end + 1;
  }
  return out;
}

std::string format_angle_list(const std::vector<double>& radians) {
  std::string out;
  for (double a : radians) {
    const double deg = std::round(a * 180.0 / std::numbers::pi * 1e6) / 1e6;
    if (!out.empty()) out += ';';
    // Shortest text that reads back, never with an exponent.
    std::string t = fmt::format("{:.6f}", deg);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    if (t == "-0") t = "0";
    out += t;
  }
  return out;
}

std::optional<geom::Vec2> check_unit_pair(std::string_view name, geom::Vec2 p) {
  if (!p.is_finite()) return std::nullopt;
  const bool grid = name == "GRIDUNIT";
  if (grid ? (p.x < 0 || p.y < 0) : (p.x <= 0 || p.y <= 0)) return std::nullopt;
  return p;
}

nlohmann::ordered_json point_json(double x, double y, double z) {
  auto c = [](double v) { return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr); };
  return nlohmann::ordered_json::array({c(x), c(y), c(z)});
}

std::string dwg_prefix(std::string_view path) {
  if (path.find_first_not_of("/\\") == std::string_view::npos) return "";  // empty, or a root
  const auto sep = path.find_last_of("/\\");
  if (sep == std::string_view::npos) return "\\";
  std::string folder(path.substr(0, sep));
  if (folder.empty()) folder = std::string(path.substr(0, 1));  // the root itself
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::string current_layout_text(const OpenDocument& document) { return document.layout ? *document.layout : "Model"; }

std::int64_t undo_control_bits(const OpenDocument& d) {
  std::int64_t bits = d.undo_control == UndoControl::All ? 1 : d.undo_control == UndoControl::None ? 0 : 3;
  if (d.undo_auto) bits += 4;
  if (d.undo_group) bits += 8;
  if (d.undo_combine) bits += 16;
  if (d.undo_layer) bits += 32;
  return bits;
}

CommandError invalid_value(std::string_view name) {
  return CommandError::invalid_params_owned("setvar", fmt::format("invalid value for {}", name));
}

}  // namespace engine::sysvars
