#include "doc/array_items.hpp"

#include <cmath>
#include <numbers>

#include "doc/text_util.hpp"

namespace doc {

namespace {

constexpr std::uint64_t kMaxItems = 10'000'000;

// The kind's two counts: columns and rows, or polar items and rows.
std::pair<std::uint64_t, std::uint64_t> counts(const ArrayParams& p) {
  if (const auto* r = std::get_if<RectArray>(&p.kind)) return {r->cols, r->rows};
  const auto& q = std::get<PolarArray>(p.kind);
  return {q.items, q.rows};
}

}  // namespace

bool is_valid(const ArrayParams& p) {
  auto [a, b] = counts(p);
  if (a == 0 || b == 0 || p.levels == 0) return false;
  // Each factor fits 32 bits, so a * b cannot overflow and the bound is checked before the third.
  if (a * b > kMaxItems || a * b * p.levels > kMaxItems) return false;
  if (trim(p.source).empty()) return false;
  bool finite = std::isfinite(p.level_spacing);
  if (const auto* r = std::get_if<RectArray>(&p.kind)) {
    finite = finite && std::isfinite(r->col_spacing) && std::isfinite(r->row_spacing) &&
             std::isfinite(r->axis_angle) && std::isfinite(r->row_elevation);
  } else {
    const auto& q = std::get<PolarArray>(p.kind);
    finite = finite && std::isfinite(q.center.x) && std::isfinite(q.center.y) && std::isfinite(q.fill) &&
             std::isfinite(q.row_spacing) && std::isfinite(q.row_elevation);
  }
  return finite && p.replaced.size() <= kMaxItems;
}

std::optional<std::vector<ArrayItem>> item_transforms(const ArrayParams& p) {
  if (!is_valid(p)) return std::nullopt;
  auto [cols, rows] = counts(p);
  std::vector<ArrayItem> out;
  out.reserve(cols * rows * p.levels);
  const auto* rect = std::get_if<RectArray>(&p.kind);
  const auto* polar = std::get_if<PolarArray>(&p.kind);
  double step = 0.0;
  geom::Vec2 dir{1.0, 0.0};
  if (polar) {
    double fill = polar->fill * 0.017453292519943295;
    bool full = std::abs(std::abs(fill) - 2.0 * std::numbers::pi) <= 1e-9;
    std::uint64_t steps = full ? polar->items : (polar->items == 0 ? 0 : polar->items - 1);
    step = steps == 0 ? fill : fill / static_cast<double>(steps);
    double len = std::hypot(polar->center.x, polar->center.y);
    if (len > 1e-9) dir = {-polar->center.x / len, -polar->center.y / len};
  }
  for (std::uint32_t v = 0; v < p.levels; ++v) {
    for (std::uint32_t k = 0; k < rows; ++k) {
      for (std::uint32_t l = 0; l < cols; ++l) {
        ArrayItem item;
        item.i = l;
        item.j = k;
        item.level = v;
        if (rect) {
          double a = rect->axis_angle, dx = l * rect->col_spacing, dy = k * rect->row_spacing;
          item.position = {std::cos(a) * dx - std::sin(a) * dy, std::sin(a) * dx + std::cos(a) * dy,
                           k * rect->row_elevation + v * p.level_spacing};
        } else {
          geom::Vec2 c = polar->center;
          geom::Vec2 base{k * polar->row_spacing * dir.x - c.x, k * polar->row_spacing * dir.y - c.y};
          double t = l * step;
          item.position = {c.x + std::cos(t) * base.x - std::sin(t) * base.y,
                           c.y + std::sin(t) * base.x + std::cos(t) * base.y,
                           k * polar->row_elevation + v * p.level_spacing};
          item.rotation = polar->rotate ? t : 0.0;
        }
        out.push_back(item);
      }
    }
  }
  return out;
}

}  // namespace doc
