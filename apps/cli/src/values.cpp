#include "values.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/utf8.hpp"

namespace cli {

std::optional<double> read_real(std::string_view text) {
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
    if (t.empty() || t.front() == '-' || t.front() == '+') return std::nullopt;
  }
  if (t.empty() || t.front() == ' ') return std::nullopt;
  // Hexadecimal is not decimal.
  if (t.find_first_of("xXpP") != std::string_view::npos && t.find_first_of("nN") == std::string_view::npos)
    return std::nullopt;
  double v = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (ptr != t.data() + t.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too large reads as infinity, too small as the nearest subnormal or zero.
    const std::string copy(t);
    v = std::strtod(copy.c_str(), nullptr);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return v;
}

std::expected<WindowRect, std::string> parse_window(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (pieces.size() != 4) return std::unexpected(std::string("expected four numbers x0,y0,x1,y1"));
  static constexpr const char* kNames[] = {"x0", "y0", "x1", "y1"};
  double v[4];
  for (int i = 0; i < 4; ++i) {
    auto r = read_real(pieces[static_cast<std::size_t>(i)]);
    if (!r || !std::isfinite(*r))
      return std::unexpected(fmt::format("{} must be a finite number, got `{}`", kNames[i], pieces[static_cast<std::size_t>(i)]));
    v[i] = *r;
  }
  if (!(v[0] < v[2]) || !(v[1] < v[3])) return std::unexpected(std::string("need x0 < x1 and y0 < y1 (lower-left corner first)"));
  const double m = std::max({std::abs(v[0]), std::abs(v[1]), std::abs(v[2]), std::abs(v[3])});
  if (m > 1e12) return std::unexpected(std::string("export window: coordinates must lie within \u00b11e12"));
  const double least = std::max(m, 1.0) * 1e-9;
  if (!(v[2] - v[0] >= least && v[3] - v[1] >= least))
    return std::unexpected(
        fmt::format("export window: width and height must be positive (got {} x {})", v[2] - v[0], v[3] - v[1]));
  return WindowRect{v[0], v[1], v[2], v[3]};
}

std::expected<std::string, std::string> parse_host_port(std::string_view text) {
  const std::string fail = "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)";
  auto ws = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && ws(text.front())) text.remove_prefix(1);
  while (!text.empty() && ws(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '-') return std::unexpected(fail);
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::unexpected(fail);
  const std::string_view host = text.substr(0, colon);
  std::string_view port = text.substr(colon + 1);
  if (host.empty() || host == "[]" || port.empty()) return std::unexpected(fail);
  if (port.front() == '+') port.remove_prefix(1);
  if (port.empty()) return std::unexpected(fail);
  std::uint64_t value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return std::unexpected(fail);
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 65535) return std::unexpected(fail);
  }
  return std::string(text);
}

std::expected<CmdCall, std::string> parse_cmd(std::string_view text) {
  const std::size_t space = text.find(' ');
  const std::string_view id = text.substr(0, space);
  const std::string_view params = space == std::string_view::npos ? std::string_view("{}") : text.substr(space + 1);
  if (id.empty()) return std::unexpected(std::string("expected a command id, then optionally its JSON parameters"));
  try {
    return CmdCall{std::string(id), nlohmann::ordered_json::parse(params)};
  } catch (const nlohmann::json::exception& e) {
    std::string what = e.what();
    if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
      what.erase(0, close + 2);
    return std::unexpected(what);
  }
}

std::expected<double, std::string> parse_tolerance(std::string_view text) {
  auto r = read_real(text);
  if (r && std::isfinite(*r) && *r >= 0) return *r;
  return std::unexpected(fmt::format("expected a number of 0 or more, got `{}`", text));
}

PerfTarget parse_perf_target(std::string_view text) {
  PerfTarget t;
  t.path = std::string(text);
  if (!engine::valid_utf8(text) || text.empty() || text == "+" || text == "-") return t;
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  std::uint64_t v = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty() || digits.front() == '-') return t;
  t.count = v == 0 ? 1 : std::min<std::uint64_t>(v, 20'000'000);
  return t;
}

std::string formats_help(std::string_view prefix, const std::vector<std::string_view>& kinds, std::string_view suffix) {
  return fmt::format("{}({}){}", prefix, fmt::join(kinds, ", "), suffix);
}

const std::vector<std::string_view>& readable_kinds() {
  static const std::vector<std::string_view> k = {"dxf", "dwg", "svg", "svgz"};
  return k;
}

const std::vector<std::string_view>& writable_kinds() {
  static const std::vector<std::string_view> k = {"dxf", "dwg", "dwt", "svg", "png", "pdf"};
  return k;
}

std::string image_only_text(std::string_view option, std::string_view output) {
  return fmt::format("{} only applies to image output (png, svg, pdf), not `{}`", option, engine::to_utf8_lossy(output));
}

std::string in_place_text(std::string_view output) {
  return fmt::format(
      "{} is an input file, so the result would replace the original: choose another output, or pass --in-place to "
      "overwrite it",
      engine::to_utf8_lossy(output));
}

std::string automation_roots_text() {
  return "--automation-read-root and --automation-write-root confine the headless MCP server; a running app enforces "
         "its own file access (not yet available: see issue #1585)";
}

}  // namespace cli
