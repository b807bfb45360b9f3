#include "engine/units.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <vector>

#include <fmt/format.h>

#include "doc/header_vars.hpp"
#include "doc/text_util.hpp"

namespace engine::units {

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kFullTurn = 6.283185307179586;
constexpr double kRangeGuard = 9e18;

int clamp_precision(std::int64_t p) { return static_cast<int>(std::clamp<std::int64_t>(p, 0, 8)); }

std::string_view trim(std::string_view s) { return doc::trim(s); }

std::optional<double> finite(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

bool iequals_word(std::string_view a, std::string_view word) {
  if (a.size() != word.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Digits of |value| in 15-significant-digit scientific form, and its decimal exponent.
struct Digits {
  std::string digits;  // 15 digits
  int exponent = 0;
};

Digits scientific_digits(double magnitude) {
  const std::string s = fmt::format("{:.14e}", magnitude);
  Digits d;
  const auto e = s.find('e');
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] >= '0' && s[i] <= '9') d.digits += s[i];
  d.exponent = std::stoi(s.substr(e + 1));
  return d;
}

// Standard nearest formatting (exact halves to even) with `decimals` decimals.
std::string standard_fixed(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals); }

std::string fraction_text(std::int64_t numerator, std::int64_t denominator) {
  if (numerator == 0) return {};
  const std::int64_t g = std::gcd(numerator, denominator);
  return fmt::format(" {}/{}", numerator / g, denominator / g);
}

// Replaces an angle that prints as the full turn by 0.
double fold_full_turn(double angle, double period, int decimals) {
  const std::string t = standard_fixed(period, decimals);
  const auto back = read_number(t);
  const bool exact = back && *back == period;
  if ((exact || period - angle < 1e-6) && standard_fixed(angle, decimals) == t) return 0.0;
  return angle;
}

// Splits `text` at white space into words.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

bool signed_start(std::string_view t) {
  t = trim(t);
  return !t.empty() && (t.front() == '+' || t.front() == '-');
}

std::optional<double> fraction_word(std::string_view w) {
  const auto slash = w.find('/');
  if (slash == std::string_view::npos) return read_number(w);
  const auto num = read_number(trim(w.substr(0, slash)));
  const auto den = read_number(trim(w.substr(slash + 1)));
  if (!num || !den || *den == 0.0) return std::nullopt;
  return *num / *den;
}

std::string_view drop_trailing(std::string_view s, char c) {
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<double> read_number(std::string_view t) {
  if (t.empty()) return std::nullopt;
  bool negative = false;
  std::string_view body = t;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (iequals_word(body, "inf") || iequals_word(body, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (iequals_word(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // Only the plain decimal shape: digits, an optional point, at least one digit, an optional exponent.
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
    const std::size_t exp_start = j;
    while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j;
    if (j == exp_start) return std::nullopt;
    i = j;
  }
  if (i != body.size()) return std::nullopt;
  double v = 0.0;
  const auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (p != body.data() + body.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as zero, as the C reader gives them.
    v = std::strtod(std::string(body).c_str(), nullptr);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

std::string format_fixed(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const Digits d = scientific_digits(std::abs(value));
  const int keep = d.exponent + decimals + 1;
  std::string kept;
  for (int i = 0; i < keep; ++i) kept += i < 15 ? d.digits[static_cast<std::size_t>(i)] : '0';
  if (keep >= 0 && keep < 15 && d.digits[static_cast<std::size_t>(keep)] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0; --i) {
      if (kept[static_cast<std::size_t>(i)] == '9') {
        kept[static_cast<std::size_t>(i)] = '0';
      } else {
        ++kept[static_cast<std::size_t>(i)];
        break;
      }
    }
    if (i < 0) kept.insert(kept.begin(), '1');
  }
  const auto first = kept.find_first_not_of('0');
  kept = first == std::string::npos ? std::string() : kept.substr(first);
  if (kept.size() < static_cast<std::size_t>(decimals) + 1)
    kept.insert(0, static_cast<std::size_t>(decimals) + 1 - kept.size(), '0');
  if (decimals > 0) kept.insert(kept.size() - static_cast<std::size_t>(decimals), ".");
  if (value < 0 && kept.find_first_of("123456789") != std::string::npos) kept.insert(0, "-");
  return kept;
}

std::string format_distance(double value, std::int64_t lunits, std::int64_t luprec) {
  if (!std::isfinite(value)) return "0";
  const int p = clamp_precision(luprec);
  const double scale = std::ldexp(1.0, p);
  const double m = std::abs(value);
  const std::string sign = value < 0 ? "-" : "";
  switch (lunits) {
    case 1: {
      const std::string s = fmt::format("{:.14e}", value);
      const auto e = s.find('e');
      double mantissa = *read_number(s.substr(0, e));
      int exponent = std::stoi(s.substr(e + 1));
      std::string text = format_fixed(mantissa, p);
      const std::string_view bare = text.front() == '-' ? std::string_view(text).substr(1) : std::string_view(text);
      if (bare.size() > 1 && bare.starts_with("10")) {
        text = format_fixed(mantissa / 10.0, p);
        ++exponent;
      }
      return fmt::format("{}E{}{:02}", text, exponent >= 0 ? "+" : "-", std::abs(exponent));
    }
    case 3: {
      const double pow10 = std::pow(10.0, p);
      double g = std::round(m * pow10) / pow10;
      if (!std::isfinite(g)) g = m;
      const double feet = std::floor(g / 12.0);
      if (feet >= kRangeGuard) return standard_fixed(value, p);
      const double inches = g - 12.0 * feet;
      return fmt::format("{}{:.0f}'-{}\"", sign, feet, standard_fixed(inches, p));
    }
    case 4:
    case 5: {
      const double rounded = std::round(m * scale);
      if (!(rounded < kRangeGuard)) return standard_fixed(value, p);
      const auto n = static_cast<std::int64_t>(rounded);
      const auto d = static_cast<std::int64_t>(scale);
      if (lunits == 5) return fmt::format("{}{}{}", sign, n / d, fraction_text(n % d, d));
      const std::int64_t feet = n / (12 * d);
      const std::int64_t r = n - feet * 12 * d;
      return fmt::format("{}{}'-{}{}\"", sign, feet, r / d, fraction_text(r % d, d));
    }
    default:
      return format_fixed(value, p);
  }
}

std::string format_dms(double degrees, int precision) {
  const int q = std::clamp(precision, 0, 8);
  const int s = q >= 5 ? q - 4 : 0;
  const auto b = static_cast<std::int64_t>(std::pow(10, s));
  const double per_degree = q == 0 ? 1.0 : q <= 2 ? 60.0 : 3600.0 * static_cast<double>(b);
  const double to_seconds = q == 0 ? 3600.0 * static_cast<double>(b) : q <= 2 ? 60.0 * static_cast<double>(b) : 1.0;
  const double turn = 360.0 * 3600.0 * static_cast<double>(b);
  double t = std::fmod(std::round(degrees * per_degree) * to_seconds, turn);
  if (!std::isfinite(t) || t < 0) t = 0;
  const auto total = static_cast<std::int64_t>(t);
  const std::int64_t deg = total / (3600 * b);
  const std::int64_t min = (total / (60 * b)) % 60;
  if (q == 0) return fmt::format("{}d", deg);
  if (q <= 2) return fmt::format("{}d{}'", deg, min);
  const double sec = static_cast<double>(total % (60 * b)) / static_cast<double>(b);
  return fmt::format("{}d{}'{}\"", deg, min, standard_fixed(sec, s));
}

std::string format_angle(double radians, std::int64_t aunits, std::int64_t auprec) {
  double a = std::isfinite(radians) ? std::fmod(radians, kFullTurn) : 0.0;
  if (a < 0) a += kFullTurn;
  if (a >= kFullTurn) a = 0.0;
  const double deg = a * kDegPerRad;
  const int c = clamp_precision(auprec);
  switch (aunits) {
    case 1:
      return format_dms(deg, c);
    case 2:
      return standard_fixed(fold_full_turn(deg / 0.9, 400.0, c), c) + "g";
    case 3:
      return standard_fixed(fold_full_turn(a, kFullTurn, c), c) + "r";
    case 4: {
      const char* first = "N";
      const char* last = "E";
      double bearing = 0.0;
      if (deg <= 90) {
        bearing = 90 - deg;
      } else if (deg <= 180) {
        bearing = deg - 90;
        last = "W";
      } else if (deg <= 270) {
        first = "S";
        bearing = 270 - deg;
        last = "W";
      } else {
        first = "S";
        bearing = deg - 270;
      }
      const std::string body = format_dms(bearing, c);
      if (auprec > 0) {
        if (body == format_dms(0, c)) return first;
        if (body == format_dms(90, c)) return last;
      }
      return fmt::format("{} {} {}", first, body, last);
    }
    default:
      return standard_fixed(fold_full_turn(deg, 360.0, c), c);
  }
}

std::optional<double> parse_distance(std::string_view text) {
  std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  if (auto whole = read_number(t)) return finite(whole);
  bool negative = false;
  if (t.front() == '-') {
    negative = true;
    t = trim(t.substr(1));
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) return std::nullopt;
  }
  double feet_inches = 0.0;
  std::string_view inch_part;
  if (const auto apostrophe = t.find('\''); apostrophe != std::string_view::npos) {
    const auto feet = read_number(trim(t.substr(0, apostrophe)));
    if (!feet) return std::nullopt;
    feet_inches = *feet * 12.0;
    std::string_view rest = t.substr(apostrophe + 1);
    while (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
    rest = trim(drop_trailing(trim(rest), '"'));
    if (rest.empty()) return finite(negative ? -feet_inches : feet_inches);
    inch_part = rest;
  } else {
    inch_part = trim(drop_trailing(t, '"'));
    if (inch_part.empty()) return std::nullopt;
  }
  const auto w = words(inch_part);
  std::optional<double> inches;
  if (w.size() == 1) {
    inches = fraction_word(w[0]);
  } else if (w.size() == 2) {
    const auto slash = w[1].find('/');
    if (slash == std::string_view::npos || signed_start(w[1].substr(0, slash)) || signed_start(w[1].substr(slash + 1)))
      return std::nullopt;
    const auto first = read_number(w[0]);
    const auto frac = fraction_word(w[1]);
    if (first && frac) inches = *first + *frac;
  }
  if (!inches) return std::nullopt;
  const double total = feet_inches + *inches;
  return finite(negative ? -total : total);
}

std::optional<double> parse_dms(std::string_view text) {
  std::string_view t = trim(text);
  bool negative = false;
  if (!t.empty() && t.front() == '-') {
    negative = true;
    t = trim(t.substr(1));
  }
  const auto d = t.find('d');
  const auto degrees = read_number(trim(t.substr(0, d)));
  if (!degrees) return std::nullopt;
  double total = *degrees;
  const std::string_view rest = d == std::string_view::npos ? std::string_view() : trim(t.substr(d + 1));
  if (!rest.empty()) {
    const auto apostrophe = rest.find('\'');
    const std::string_view minutes = trim(rest.substr(0, apostrophe));
    if (!minutes.empty()) {
      const auto m = read_number(minutes);
      if (!m || !(*m >= 0 && *m <= 60)) return std::nullopt;
      total += *m / 60.0;
    }
    if (apostrophe != std::string_view::npos) {
      const std::string_view seconds = drop_trailing(trim(rest.substr(apostrophe + 1)), '"');
      if (!seconds.empty()) {
        const auto sec = read_number(seconds);
        if (!sec || !(*sec >= 0 && *sec <= 60)) return std::nullopt;
        total += *sec / 3600.0;
      }
    }
  }
  if (!std::isfinite(total)) return std::nullopt;
  return negative ? -total : total;
}

std::optional<ParsedAngle> parse_angle(std::string_view text, std::int64_t aunits) {
  const std::string t = doc::ascii_lower(trim(text));
  if (t.empty()) return std::nullopt;
  auto plain_deg = [](std::optional<double> deg) -> std::optional<ParsedAngle> {
    if (!deg || !std::isfinite(*deg * kRadPerDeg)) return std::nullopt;
    return ParsedAngle{ParsedAngle::Kind::Plain, *deg * kRadPerDeg};
  };
  auto compass_deg = [](double deg) { return ParsedAngle{ParsedAngle::Kind::Compass, deg * kRadPerDeg}; };
  const std::string_view v = t;
  if (v.back() == 'g') {
    const auto g = read_number(trim(v.substr(0, v.size() - 1)));
    return g ? plain_deg(*g * 0.9) : std::nullopt;
  }
  if (v.back() == 'r') {
    const auto r = finite(read_number(trim(v.substr(0, v.size() - 1))));
    if (!r) return std::nullopt;
    return ParsedAngle{ParsedAngle::Kind::Plain, *r};
  }
  if (v == "e") return compass_deg(0);
  if (v == "n") return compass_deg(90);
  if (v == "w") return compass_deg(180);
  if (v == "s") return compass_deg(270);
  if (v.size() >= 2 && (v.front() == 'n' || v.front() == 's') && (v.back() == 'e' || v.back() == 'w')) {
    const auto b = parse_dms(v.substr(1, v.size() - 2));
    if (b && *b >= 0 && *b <= 90) {
      const bool north = v.front() == 'n';
      const bool east = v.back() == 'e';
      return compass_deg(north ? (east ? 90 - *b : 90 + *b) : (east ? 270 + *b : 270 - *b));
    }
  }
  if (const auto n = read_number(v)) {
    if (!std::isfinite(*n)) return std::nullopt;
    if (aunits == 2) return plain_deg(*n * 0.9);
    if (aunits == 3) return ParsedAngle{ParsedAngle::Kind::Plain, *n};
    return plain_deg(*n);
  }
  return plain_deg(parse_dms(v));
}

std::optional<double> parse_angle_input(const AngleSettings& settings, std::string_view text) {
  const std::string_view t = trim(text);
  std::optional<double> out;
  if (t.size() >= 3 && t.starts_with("<<<")) {
    if (auto a = parse_angle(t.substr(3), settings.aunits)) out = a->radians + settings.ucs_angle;
  } else if (t.size() >= 2 && t.starts_with("<<")) {
    if (auto a = parse_angle(t.substr(2), 0); a && a->kind == ParsedAngle::Kind::Plain)
      out = a->radians + settings.ucs_angle;
  } else if (auto a = parse_angle(t, settings.aunits)) {
    out = (settings.clockwise ? -a->radians : a->radians) + settings.angbase + settings.ucs_angle;
  }
  return finite(out);
}

AngleSettings angle_settings_from_header(const doc::HeaderVars& header) {
  AngleSettings s;
  if (const auto* v = header.get("AUNITS")) s.aunits = v->as_int().value_or(0);
  if (const auto* v = header.get("ANGBASE")) {
    double base = 0.0;
    if (v->if_point() == nullptr) base = v->as_real().value_or(0.0);
    s.angbase = std::isfinite(base) ? base : 0.0;
  }
  if (const auto* v = header.get("ANGDIR")) s.clockwise = v->as_int().value_or(0) != 0;
  return s;
}

}  // namespace engine::units
