#include "io/dxf_values.hpp"

#include <cmath>
#include <numbers>

namespace io {

bool has_code(Tags tags, std::int32_t code) { return first_tag(tags, code) != nullptr; }

double real_of(Tags tags, std::int32_t code) {
  const DxfTag* t = first_tag(tags, code);
  if (!t) return 0.0;
  double v = t->value.as_f64();
  return std::isfinite(v) ? v : 0.0;
}

std::optional<std::int64_t> int_of(Tags tags, std::int32_t code) {
  const DxfTag* t = first_tag(tags, code);
  if (!t) return std::nullopt;
  return t->value.as_int();
}

std::optional<std::string> text_of(Tags tags, std::int32_t code) {
  const DxfTag* t = first_tag(tags, code);
  if (!t) return std::nullopt;
  return t->value.to_text();
}

std::string text_or_empty(Tags tags, std::int32_t code) { return text_of(tags, code).value_or(std::string{}); }

double value_real(const DxfValue& v) {
  double d = v.as_f64();
  return std::isfinite(d) ? d : 0.0;
}

geom::Vec3 point_at(Tags tags, std::int32_t code) {
  auto get = [&](std::int32_t c) {
    const DxfTag* t = first_tag(tags, c);
    return t ? value_real(t->value) : 0.0;
  };
  return {get(code), get(code + 10), get(code + 20)};
}

std::vector<double> reals_by_codes(Tags tags, std::span<const std::int32_t> codes) {
  std::vector<double> out;
  out.reserve(codes.size());
  for (std::int32_t c : codes) {
    const DxfTag* t = first_tag(tags, c);
    out.push_back(t ? value_real(t->value) : 0.0);
  }
  return out;
}

std::optional<std::int64_t> text_int(const DxfValue& v) {
  std::string text = v.to_text();
  std::int64_t out = 0;
  if (!quill_dxf::parse_int64(quill_dxf::trim_ws(text), out)) return std::nullopt;
  return out;
}

double normalize_angle(double radians) {
  constexpr double two_pi = 2.0 * std::numbers::pi;
  double r = std::fmod(radians, two_pi);
  if (r < 0) r += two_pi;
  if (!std::isfinite(r) || r >= two_pi) return 0.0;
  return r;
}

}  // namespace io
