#include "engine/ops.hpp"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/session.hpp"

namespace engine::ops {

namespace {
std::optional<double> finite_number(const nlohmann::ordered_json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<double> number_text(std::string_view t) {
  t = doc::trim(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double d = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}
}  // namespace

std::optional<geom::Vec2> json_point(const nlohmann::ordered_json& v) {
  if (v.is_array() && v.size() >= 2) {
    auto x = finite_number(v[0]);
    auto y = finite_number(v[1]);
    if (x && y) return geom::Vec2{*x, *y};
    return std::nullopt;
  }
  if (v.is_object()) {
    auto xi = v.find("x");
    auto yi = v.find("y");
    if (xi == v.end() || yi == v.end()) return std::nullopt;
    auto x = finite_number(*xi);
    auto y = finite_number(*yi);
    if (x && y) return geom::Vec2{*x, *y};
    return std::nullopt;
  }
  if (v.is_string()) {
    // Plain "x,y" coordinates; the full command-line point syntax joins with the units parser.
    const std::string& s = v.get_ref<const std::string&>();
    const auto comma = s.find(',');
    if (comma == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(s).substr(comma + 1);
    if (auto second = rest.find(','); second != std::string_view::npos) rest = rest.substr(0, second);
    auto x = number_text(std::string_view(s).substr(0, comma));
    auto y = number_text(rest);
    if (x && y) return geom::Vec2{*x, *y};
  }
  return std::nullopt;
}

std::optional<std::vector<geom::Vec2>> arg_points(const nlohmann::ordered_json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_array()) return std::nullopt;
  std::vector<geom::Vec2> out;
  for (const auto& e : *it) {
    auto p = json_point(e);
    if (!p) return std::nullopt;
    out.push_back(*p);
  }
  return out;
}

std::vector<geom::Vec2> dedup_points(const std::vector<geom::Vec2>& points) {
  std::vector<geom::Vec2> out;
  for (const auto& p : points)
    if (out.empty() || (p - out.back()).length() > 1e-12) out.push_back(p);
  return out;
}

std::optional<doc::Handle> handle_value(const nlohmann::ordered_json& v) {
  if (v.is_string()) return doc::Handle::parse_hex(v.get_ref<const std::string&>());
  if (v.is_number_unsigned()) return doc::Handle(v.get<std::uint64_t>());
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return doc::Handle(v.get<std::uint64_t>());
  return std::nullopt;
}

CmdResult<std::vector<doc::Handle>> target_handles(const Session& session, std::string_view op,
                                                   const nlohmann::ordered_json& args) {
  std::vector<doc::Handle> out;
  if (args.is_object() && args.contains("handles")) {
    const auto& hs = args["handles"];
    auto bad = [&] {
      return std::unexpected(CommandError::invalid_params(
          op, fmt::format("`handles` must be an array of object handles, got {}", hs.dump())));
    };
    if (!hs.is_array()) return bad();
    for (const auto& v : hs) {
      auto h = handle_value(v);
      if (!h) return bad();
      out.push_back(*h);
    }
    return out;
  }
  if (args.is_object() && args.contains("handle")) {
    const auto& v = args["handle"];
    auto h = handle_value(v);
    if (!h)
      return std::unexpected(
          CommandError::invalid_params(op, fmt::format("`handle` must be an object handle, got {}", v.dump())));
    out.push_back(*h);
    return out;
  }
  if (const OpenDocument* d = session.current()) out = d->filter_to_active_viewport();
  return out;
}

nlohmann::ordered_json handle_result(doc::Handle h) { return nlohmann::ordered_json{{"handle", h.to_hex()}}; }

}  // namespace engine::ops
