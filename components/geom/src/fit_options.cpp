#include <cctype>
#include <cmath>
#include <string>

#include "geom/types.hpp"

namespace geom {

std::optional<KnotParam> FitOptions::parse_knots(std::string_view text) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  std::string t(text);
  for (char& c : t) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (t == "c" || t == "0" || t == "chord") return KnotParam::Chord;
  if (t == "s" || t == "1" || t == "sqrt" || t == "squareroot" || t == "square root" || t == "centripetal") {
    return KnotParam::SqrtChord;
  }
  if (t == "u" || t == "2" || t == "uniform") return KnotParam::Uniform;
  return std::nullopt;
}

FitOptions FitOptions::normalized(const FitOptions& opts) {
  FitOptions out = opts;
  auto norm = [](const std::optional<Vec2>& v) -> std::optional<Vec2> {
    if (!v || !v->is_finite()) return std::nullopt;
    const double len = v->length();
    if (!(len > 1e-12)) return std::nullopt;
    if (len > 1e-9) return *v / len;
    return Vec2{};
  };
  out.start_tangent = norm(opts.start_tangent);
  out.end_tangent = norm(opts.end_tangent);
  out.tolerance = std::isfinite(opts.tolerance) && opts.tolerance > 0.0 ? opts.tolerance : 0.0;
  return out;
}

}  // namespace geom
