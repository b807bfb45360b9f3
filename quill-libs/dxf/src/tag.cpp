#include "quill_dxf/tag.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <fast_float/fast_float.h>

namespace quill_dxf {

namespace {

constexpr ValueKind kind_of_code(std::int32_t c) {
  auto in = [c](std::int32_t lo, std::int32_t hi) { return c >= lo && c <= hi; };
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) return ValueKind::Real;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
    return ValueKind::Int16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || c == 1071) return ValueKind::Int32;
  if (in(160, 169)) return ValueKind::Int64;
  if (in(290, 299)) return ValueKind::Flag;
  if (in(310, 319) || c == 1004) return ValueKind::Binary;
  return ValueKind::Text;
}

// The kinds of every code up to 1071 (the last one not Text), looked up once per tag; built at compile
// time so that readers running during static initialisation see it too.
constexpr auto kind_table = [] {
  std::array<ValueKind, 1072> kinds{};
  for (std::int32_t c = 0; c < 1072; ++c) kinds[static_cast<std::size_t>(c)] = kind_of_code(c);
  return kinds;
}();

}  // namespace

ValueKind value_kind(std::int32_t c) {
  return static_cast<std::uint32_t>(c) < 1072 ? kind_table[static_cast<std::size_t>(c)] : ValueKind::Text;
}

namespace {

// Byte length of a Unicode White_Space character starting at s[0], 0 when none.
std::size_t ws_front(std::string_view s) {
  if (s.empty()) return 0;
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c < 0x80) return 0;
  if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (s.size() >= 3) {
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (c == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) return 3;
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  }
  return 0;
}

std::size_t ws_back(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s.back());
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c < 0x80) return 0;
  if (s.size() >= 2 && ws_front(s.substr(s.size() - 2)) == 2) return 2;
  if (s.size() >= 3 && ws_front(s.substr(s.size() - 3)) == 3) return 3;
  return 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }


// Saturating truncation of a finite real toward zero.
std::int64_t saturate(double d) {
  if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

}  // namespace

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string_view trim_ws(std::string_view s) {
  while (std::size_t n = ws_front(s)) s.remove_prefix(n);
  while (std::size_t n = ws_back(s)) s.remove_suffix(n);
  return s;
}

std::string_view trim_end_ws(std::string_view s) {
  while (std::size_t n = ws_back(s)) s.remove_suffix(n);
  return s;
}

bool parse_int64(std::string_view s, std::int64_t& out) {
  std::size_t i = 0, n = s.size();
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == n || n - i > 19) {
    if (i == n) return false;
    // Long digit strings: leave the range check to the library.
    for (std::size_t k = i; k < n; ++k)
      if (!is_digit(s[k])) return false;
    std::int64_t v = 0;
    std::string_view digits = s.substr(neg ? i - 1 : i);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc{} || p != digits.data() + digits.size()) return false;
    out = v;
    return true;
  }
  std::uint64_t v = 0;
  for (std::size_t k = i; k < n; ++k) {
    if (!is_digit(s[k])) return false;
    v = v * 10 + static_cast<std::uint64_t>(s[k] - '0');
  }
  // Nineteen digits can still exceed the signed range.
  if (neg ? v > 9223372036854775808ULL : v > 9223372036854775807ULL) return false;
  out = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

bool parse_real(std::string_view s, double& out) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (iequals_ascii(s, "inf") || iequals_ascii(s, "infinity")) {
    out = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (iequals_ascii(s, "nan")) {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // Check the syntax first: from_chars alone would also accept forms we refuse.
  std::size_t i = 0, n = s.size();
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < n && is_digit(s[i])) ++i, ++int_digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(s[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != n) return false;
  // fast_float rounds correctly like strtod: overflow gives infinity, underflow zero or a subnormal.
  double v = 0.0;
  auto [p, ec] = fast_float::from_chars(s.data(), s.data() + n, v);
  if (ec == std::errc::result_out_of_range) {
    std::string copy(s);
    v = std::strtod(copy.c_str(), nullptr);
  } else if (ec != std::errc{} || p != s.data() + n) {
    return false;
  }
  out = neg ? -v : v;
  return true;
}

void format_real(double x, std::string& out) {
  if (!std::isfinite(x)) {
    out += "0.0";
    return;
  }
  char buf[64];
  double a = std::fabs(x);
  if (x == 0.0 || (a >= 1e-10 && a < 1e16)) {
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
    out += t;
    if (t.find('.') == std::string_view::npos) out += ".0";
    return;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
  std::size_t e = t.find('e');
  std::string_view mant = t.substr(0, e);
  std::string_view ex = t.substr(e + 1);
  out += mant;
  if (mant.find('.') == std::string_view::npos) out += ".0";
  out += 'E';
  bool eneg = !ex.empty() && ex[0] == '-';
  if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) ex.remove_prefix(1);
  while (ex.size() > 2 && ex[0] == '0') ex.remove_prefix(1);
  out += eneg ? '-' : '+';
  if (ex.size() < 2) out += '0';
  out += ex;
}

std::string format_real(double x) {
  std::string s;
  format_real(x, s);
  return s;
}

std::string_view DxfValue::str() const {
  if (auto* t = std::get_if<Text>(&v)) return t->value;
  if (auto* b = std::get_if<Binary>(&v)) return b->hex;
  return {};
}

std::string DxfValue::to_text() const {
  switch (v.index()) {
    case 0: return std::get<Text>(v).value;
    case 1: return format_real(std::get<Real>(v).value);
    case 2: return std::to_string(std::get<Integer>(v).value);
    case 3: return std::get<Flag>(v).value ? "1" : "0";
    default: return std::get<Binary>(v).hex;
  }
}

std::int64_t DxfValue::as_int() const {
  switch (v.index()) {
    case 0: {
      std::string_view t = trim_ws(std::get<Text>(v).value);
      std::int64_t i = 0;
      if (parse_int64(t, i)) return i;
      double d = 0.0;
      if (!parse_real(t, d) || !std::isfinite(d)) return 0;
      return saturate(d);
    }
    case 1: {
      double d = std::get<Real>(v).value;
      return std::isfinite(d) ? saturate(d) : 0;
    }
    case 2: return std::get<Integer>(v).value;
    case 3: return std::get<Flag>(v).value ? 1 : 0;
    default: return 0;
  }
}

double DxfValue::as_f64() const {
  switch (v.index()) {
    case 0: {
      double d = 0.0;
      if (!parse_real(trim_ws(std::get<Text>(v).value), d) || !std::isfinite(d)) return 0.0;
      return d;
    }
    case 1: {
      double d = std::get<Real>(v).value;
      return std::isfinite(d) ? d : 0.0;
    }
    case 2: return static_cast<double>(std::get<Integer>(v).value);
    case 3: return std::get<Flag>(v).value ? 1.0 : 0.0;
    default: return 0.0;
  }
}

}  // namespace quill_dxf
