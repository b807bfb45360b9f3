// Dimension text: measured values formatted under the dimension's style, and the override text.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "render/dim_graphics.hpp"

namespace render::dim {

namespace {

// Fixed-point text with the leading zero (bit 4) and trailing zeros (bit 8) suppressed on request.
std::string fixed(double v, int decimals, std::string_view separator, bool leading_bit, bool trailing_bit) {
  std::string s = fmt::format("{:.{}f}", v, std::clamp(decimals, 0, 8));
  if (s.find_first_not_of("-0.") == std::string::npos && s.starts_with('-')) s.erase(0, 1);  // no "-0.00"
  if (trailing_bit && s.find('.') != std::string::npos) {
    while (s.ends_with('0')) s.pop_back();
    if (s.ends_with('.')) s.pop_back();
  }
  if (leading_bit) {
    if (s.starts_with("0.")) s.erase(0, 1);
    else if (s.starts_with("-0.")) s.erase(1, 1);
  }
  if (separator != "." && !separator.empty()) {
    if (const auto dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, separator);
  }
  return s;
}

// A value in inches as a whole number and a fraction of 2^decimals at most, reduced.
std::string fraction(double v, int decimals) {
  const std::int64_t den = std::int64_t{1} << std::clamp(decimals, 0, 8);
  const bool neg = v < 0;
  const auto units = static_cast<std::int64_t>(std::llround(std::fabs(v) * static_cast<double>(den)));
  std::int64_t whole = units / den, num = units % den, d = den;
  while (num != 0 && num % 2 == 0) num /= 2, d /= 2;
  std::string s = neg && units != 0 ? "-" : "";
  if (num == 0) return s + std::to_string(whole);
  if (whole != 0) s += std::to_string(whole) + " ";
  return s + fmt::format("{}/{}", num, d);
}

std::string place_in_post(const std::string& value, const std::string& post) {
  if (post.empty()) return value;
  if (const auto at = post.find("<>"); at != std::string::npos) return post.substr(0, at) + value + post.substr(at + 2);
  return value + post;
}

}  // namespace

std::string format_length_text(double value, const doc::DimStyle& s) {
  double v = std::isfinite(value) ? value * s.linear_factor : 0.0;
  if (!std::isfinite(v)) v = 0.0;
  if (std::isfinite(s.round) && s.round > 0.0) v = std::round(v / s.round) * s.round;
  const bool lead = (s.zero_suppression & 4) != 0, trail = (s.zero_suppression & 8) != 0;
  std::string text;
  switch (s.linear_unit) {
    case 1: text = fmt::format("{:.{}E}", v, std::clamp<int>(s.decimals, 0, 8)); break;
    case 4: {  // feet and fractional inches
      const double total = std::fabs(v);
      auto feet = static_cast<std::int64_t>(std::floor(total / 12.0));
      std::string inches = fraction(total - static_cast<double>(feet) * 12.0, s.decimals);
      if (inches == "12") ++feet, inches = "0";
      text = fmt::format("{}{}'-{}\"", v < 0 ? "-" : "", feet, inches);
      break;
    }
    case 5: text = fraction(v, s.decimals); break;
    default: text = fixed(v, s.decimals, s.decimal_separator, lead, trail);
  }
  if (s.tolerance) {
    if (s.tol_plus == s.tol_minus) {
      text += "%%p" + fixed(s.tol_plus, s.tol_decimals, s.decimal_separator,
                            (s.tol_zero_suppression & 4) != 0, (s.tol_zero_suppression & 8) != 0);
    } else {
      auto tol = [&](double t) {
        return fixed(t, s.tol_decimals, s.decimal_separator, (s.tol_zero_suppression & 4) != 0,
                     (s.tol_zero_suppression & 8) != 0);
      };
      text += fmt::format("{{\\H{}x;\\S+{}^-{};}}", s.tol_scale, tol(s.tol_plus), tol(s.tol_minus));
    }
  } else if (s.limits) {
    const double hi = v + s.tol_plus, lo = v - s.tol_minus;
    auto lim = [&](double t) { return fixed(t, s.decimals, s.decimal_separator, lead, trail); };
    text = fmt::format("{{\\S{}^{};}}", lim(hi), lim(lo));
  }
  text = place_in_post(text, s.post);
  if (s.alt) {
    const double a = (std::isfinite(value) ? value * s.linear_factor : 0.0) * s.alt_factor;
    std::string alt = fixed(std::isfinite(s.alt_round) && s.alt_round > 0 ? std::round(a / s.alt_round) * s.alt_round : a,
                            s.alt_decimals, s.decimal_separator,
                            (s.alt_zero_suppression & 4) != 0, (s.alt_zero_suppression & 8) != 0);
    text += " [" + place_in_post(alt, s.alt_post) + "]";
  }
  return text;
}

std::string format_angle_text(double radians, std::uint8_t unit, int decimals, std::uint8_t zin) {
  const double a = std::isfinite(radians) ? radians : 0.0;
  const bool lead = (zin & 1) != 0, trail = (zin & 2) != 0;
  const int dec = std::clamp(decimals, 0, 8);
  switch (unit) {
    case 1: {
      const double deg = a * 180.0 / std::numbers::pi;
      const int sec_dec = std::max(0, dec - 4);
      const double unit_s = std::pow(10.0, -sec_dec);
      double total = std::round(std::fabs(deg) * 3600.0 / unit_s) * unit_s;
      const auto d = static_cast<std::int64_t>(total / 3600.0);
      total -= static_cast<double>(d) * 3600.0;
      const auto m = static_cast<std::int64_t>(total / 60.0);
      const double sec = total - static_cast<double>(m) * 60.0;
      std::string s = fmt::format("{}{}%%d", deg < 0 ? "-" : "", d);
      if (dec >= 1) s += fmt::format("{}'", m);
      if (dec >= 3) s += fmt::format("{:.{}f}\"", sec, sec_dec);
      return s;
    }
    case 2: return fixed(a * 200.0 / std::numbers::pi, dec, ".", lead, trail) + "g";
    case 3: return fixed(a, dec, ".", lead, trail) + "r";
    default: return fixed(a * 180.0 / std::numbers::pi, dec, ".", lead, trail) + "%%d";
  }
}

}  // namespace render::dim
