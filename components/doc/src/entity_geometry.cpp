#include "doc/entity_geometry.hpp"

#include <cmath>
#include <cstdlib>

#include "doc/text_util.hpp"

namespace doc {

std::optional<Face3d> polyface_face(std::span<const Vec3> vertices, const std::array<std::int32_t, 4>& face) {
  const auto [a, b, c, d] = face;
  if (a == 0 || b == 0 || c == 0) return std::nullopt;
  const std::int64_t count = static_cast<std::int64_t>(vertices.size());
  for (std::int32_t n : face) {
    if (std::llabs(static_cast<std::int64_t>(n)) > count) return std::nullopt;
  }
  auto at = [&](std::int32_t n) { return vertices[static_cast<std::size_t>(std::llabs(static_cast<std::int64_t>(n)) - 1)]; };
  Face3d f;
  f.corners = {at(a), at(b), at(c), d == 0 ? at(c) : at(d)};
  const std::int32_t signs[4] = {a, b, c, d == 0 ? c : d};
  for (int k = 0; k < 4; ++k) {
    if (signs[k] < 0) f.hidden_edges = static_cast<std::uint8_t>(f.hidden_edges | (1u << k));
  }
  return f;
}

ToleranceTextMetrics tolerance_text_metrics(const Tolerance& tol, std::span<const DimStyle> dim_styles,
                                            std::span<const TextStyle> text_styles, const HeaderVars& header) {
  DimStyle style = DimStyle::standard();
  for (const auto& s : dim_styles) {
    if (iequals(s.name, tol.style)) {
      style = s;
      break;
    }
  }
  auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  double k = 1.0;
  if (positive(style.scale)) {
    k = style.scale;
  } else if (const HeaderValue* v = header.get("DIMSCALE"); v && v->as_real() && positive(*v->as_real())) {
    k = *v->as_real();
  }
  double height = style.text_height * k;
  for (const auto& ts : text_styles) {
    if (iequals(ts.name, style.text_style)) {
      if (positive(ts.height)) height = ts.height;
      break;
    }
  }
  if (!positive(height)) height = 0.18;
  return {height, style.text_gap * k};
}

}  // namespace doc
