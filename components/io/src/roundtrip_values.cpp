#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "io/roundtrip.hpp"

namespace io::roundtrip {

using json = nlohmann::json;

namespace {

std::string shown(const std::string& path) { return path.empty() ? std::string("value") : path; }

bool fits_i64(const json& v) {
  return v.is_number_integer() && (v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT64_MAX : true);
}

bool numbers_equal(const json& a, const json& b, const std::string& path, const CompareCtx& ctx) {
  if (fits_i64(a) && fits_i64(b)) return a.get<std::int64_t>() == b.get<std::int64_t>();
  const double x = a.get<double>(), y = b.get<double>();
  if (x == y) return true;
  const double d = std::fabs(x - y);
  const double m = std::max(std::fabs(x), std::fabs(y));
  const double tol = ctx.options.abs_tol + ctx.options.rel_tol * m;
  if (tol >= d) return true;
  if (is_angle_key(path)) {
    constexpr double kTurn = 2 * std::numbers::pi;
    double r = std::fmod(x - y, kTurn);
    if (r < 0) r += kTurn;
    if (tol >= r || tol >= kTurn - r) return true;
  }
  return false;
}

bool is_null_handle(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
  return v.empty() || std::all_of(v.begin(), v.end(), [](char c) { return c == '0'; });
}

std::string_view trimmed(std::string_view v) {
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  return v;
}

std::optional<double> as_real(std::string_view v) {
  v = trimmed(v);
  if (v.empty()) return std::nullopt;
  double out = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  if (ec != std::errc() || p != v.data() + v.size()) return std::nullopt;
  return out;
}

bool groups_agree(const doc::RawTag& a, const doc::RawTag& b, double abs_tol, double rel_tol) {
  if (a.code != b.code) return false;
  if (is_handle_code(a.code)) return is_null_handle(a.value) == is_null_handle(b.value);
  if (a.value == b.value || trimmed(a.value) == trimmed(b.value)) return true;
  auto x = as_real(a.value), y = as_real(b.value);
  if (!x || !y) return false;
  return *x == *y || std::fabs(*x - *y) <= abs_tol + rel_tol * std::max(std::fabs(*x), std::fabs(*y));
}

}  // namespace

bool is_handle_code(std::int32_t c) {
  return c == 5 || c == 105 || c == 480 || c == 481 || c == 1005 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399);
}

std::string cut_text(std::string_view text, std::size_t n) {
  if (n == 0) return "…";
  std::size_t chars = 0, cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == n - 1) cut = std::min(cut, i);
    ++chars;
  }
  if (chars <= n) return std::string(text);
  return std::string(text.substr(0, cut)) + "…";
}

std::string value_text(const json& v) {
  std::string t;
  if (v.is_string())
    t = "\"" + v.get<std::string>() + "\"";
  else if (v.is_array())
    t = fmt::format("[{} items]", v.size());
  else if (v.is_object())
    t = "{…}";
  else
    t = v.dump();
  return cut_text(t, 60);
}

bool is_angle_key(std::string_view path) {
  std::string_view seg = path.substr(path.rfind('.') == std::string_view::npos ? 0 : path.rfind('.') + 1);
  seg = seg.substr(0, seg.find('['));
  if (seg.empty()) return false;
  const std::string low = [&] {
    std::string s(seg);
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }();
  for (std::string_view end : {"angle", "rotation", "start", "end", "twist", "oblique"})
    if (low.ends_with(end)) return true;
  return false;
}

void compare_values(const json& a, const json& b, std::string& path, const CompareCtx& ctx, Notes& notes,
                    int depth) {
  if (notes.omitted() > 1000) return;
  if (depth > 64) {
    if (a != b) notes.push(fmt::format("{}: differs", shown(path)));
    return;
  }
  if (a.is_number() && b.is_number()) {
    if (!numbers_equal(a, b, path, ctx)) notes.push(fmt::format("{}: {} → {}", shown(path), a.dump(), b.dump()));
    return;
  }
  if (a.is_string() && b.is_string()) {
    const auto& x = a.get_ref<const std::string&>();
    const auto& y = b.get_ref<const std::string&>();
    if (x == y) return;
    if (!x.empty() && x[0] == '*' && !ctx.block_renames.empty()) {
      auto it = ctx.block_renames.find(ascii_upper(x));
      if (it != ctx.block_renames.end() && ascii_upper(it->second) == ascii_upper(y)) return;
    }
    notes.push(fmt::format("{}: {} → {}", shown(path), value_text(a), value_text(b)));
    return;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) notes.push(fmt::format("{}: {} items → {}", shown(path), a.size(), b.size()));
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (notes.omitted() > 1000) break;
      const std::size_t len = path.size();
      path += fmt::format("[{}]", i);
      compare_values(a[i], b[i], path, ctx, notes, depth + 1);
      path.resize(len);
    }
    return;
  }
  if (a.is_object() && b.is_object()) {
    // Both objects hold their keys in byte order: walk them together.
    auto ia = a.begin(), ib = b.begin();
    while (ia != a.end() || ib != b.end()) {
      const bool take_a = ib == b.end() || (ia != a.end() && ia.key() <= ib.key());
      const bool take_b = ia == a.end() || (ib != b.end() && ib.key() <= ia.key());
      const std::string& key = take_a ? ia.key() : ib.key();
      const std::size_t len = path.size();
      if (!path.empty()) path += '.';
      path += key;
      if (take_a && take_b)
        compare_values(*ia, *ib, path, ctx, notes, depth + 1);
      else if (take_a && !ia->is_null())
        notes.push(fmt::format("{}: {} → (none)", path, value_text(*ia)));
      else if (take_b && !ib->is_null())
        notes.push(fmt::format("{}: (none) → {}", path, value_text(*ib)));
      path.resize(len);
      if (take_a) ++ia;
      if (take_b) ++ib;
    }
    return;
  }
  if (a != b) notes.push(fmt::format("{}: {} → {}", shown(path), value_text(a), value_text(b)));
}

std::string group_text(std::span<const doc::RawTag> groups, std::size_t i) {
  if (i >= groups.size()) return "(end)";
  return fmt::format("({}, {})", groups[i].code, cut_text(groups[i].value, 60));
}

std::optional<std::string> compare_groups(std::span<const doc::RawTag> a, std::span<const doc::RawTag> b,
                                          double abs_tol, double rel_tol) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t first = n;
  for (std::size_t i = 0; i < n; ++i)
    if (!groups_agree(a[i], b[i], abs_tol, rel_tol)) {
      first = i;
      break;
    }
  if (first == n && a.size() == b.size()) return std::nullopt;
  std::string out;
  if (a.size() != b.size()) out = fmt::format("{} groups → {}; ", a.size(), b.size());
  out += fmt::format("first difference at group #{}: {} → {}", first, group_text(a, first), group_text(b, first));
  return out;
}

void canonical_text(const json& v, std::string& out, int depth) {
  if (depth > 64) return;
  if (v.is_number()) {
    double d = v.get<double>();
    if (std::fabs(d) < 1e-9) d = 0;
    out += fmt::format("{:.6f}", d);
  } else if (v.is_array()) {
    out += '[';
    for (const auto& e : v) {
      canonical_text(e, out, depth + 1);
      out += ',';
    }
    out += ']';
  } else if (v.is_object()) {
    out += '{';
    for (auto it = v.begin(); it != v.end(); ++it) {
      out += it.key();
      out += ':';
      canonical_text(*it, out, depth + 1);
      out += ',';
    }
    out += '}';
  } else {
    out += v.dump();
  }
}

}  // namespace io::roundtrip
