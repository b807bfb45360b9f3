#include "doc/entity_geometry.hpp"

#include <algorithm>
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

std::vector<std::optional<std::pair<Vec2, Vec2>>> points_bounds(const std::vector<std::vector<Vec2>>& lists) {
  std::vector<std::optional<std::pair<Vec2, Vec2>>> out;
  out.reserve(lists.size());
  for (const auto& pts : lists) {
    const bool ok = !pts.empty() && std::all_of(pts.begin(), pts.end(), [](Vec2 p) { return p.is_finite(); });
    if (!ok) {
      out.emplace_back();
      continue;
    }
    Vec2 lo = pts.front(), hi = pts.front();
    for (Vec2 p : pts) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    out.emplace_back(std::pair{lo, hi});
  }
  return out;
}

std::size_t longest_line(std::string_view text, std::string_view separator, std::size_t start) {
  auto chars = [](std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  };
  std::size_t best = start;
  if (separator.empty()) return std::max(best, chars(text));
  while (true) {
    const std::size_t at = text.find(separator);
    best = std::max(best, chars(text.substr(0, at)));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + separator.size());
  }
  return best;
}

bool dim_marks_is_default(const DimMarks& marks) { return marks == DimMarks{}; }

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
  } else if (const double d = header.real_or("DIMSCALE", 1.0); positive(d)) {
    k = d;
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
