#include "doc/table_fragments.hpp"

#include <algorithm>
#include <cmath>

namespace doc {

namespace {
constexpr std::size_t kMaxRows = 10'000;
constexpr std::size_t kMaxFragments = 1'000;

// Widths and heights count only when positive and finite.
double clamped(double v) { return std::isfinite(v) && v > 0.0 ? v : 0.0; }

double rows_height(const Table& t, const std::vector<std::uint32_t>& rows) {
  double h = 0.0;
  for (auto r : rows) h += clamped(t.row_heights[r]);
  return h;
}

double total_width(const Table& t) {
  double w = 0.0;
  for (double c : t.col_widths) w += clamped(c);
  return w;
}

TableFragment unbroken(const Table& t, std::size_t n) {
  TableFragment f;
  f.rows.reserve(n);
  for (std::size_t r = 0; r < n; ++r) f.rows.push_back(static_cast<std::uint32_t>(r));
  f.offset = {t.insert.x, t.insert.y};
  return f;
}
}  // namespace

bool table_is_broken(const Table& t) {
  if (!t.breaks || !t.breaks->enabled) return false;
  if (clamped(t.breaks->height) > 0.0) return true;
  return std::any_of(t.breaks->heights.begin(), t.breaks->heights.end(), [](double h) { return clamped(h) > 0.0; });
}

std::vector<TableFragment> table_fragments(const Table& t) {
  const std::size_t n_rows = std::min(t.row_heights.size(), kMaxRows);
  if (!table_is_broken(t)) return {unbroken(t, n_rows)};
  const TableBreak& br = *t.breaks;

  const std::size_t labels = std::min<std::size_t>((t.title ? 1 : 0) + (t.header ? 1 : 0), t.row_heights.size());
  const bool repeat_bottom = br.repeat_bottom && n_rows > labels + 1;
  const double bottom_h = repeat_bottom ? clamped(t.row_heights[n_rows - 1]) : 0.0;
  const std::size_t body_end = repeat_bottom ? n_rows - 1 : n_rows;

  std::vector<TableFragment> out;
  std::size_t n = labels;
  while (n < body_end) {
    if (out.size() >= kMaxFragments) {
      for (; n < body_end; ++n) out.back().rows.push_back(static_cast<std::uint32_t>(n));
      break;
    }
    const std::size_t i = out.size();
    const double limit = i < br.heights.size() && clamped(br.heights[i]) > 0.0 ? clamped(br.heights[i])
                                                                                : clamped(br.height);
    TableFragment f;
    double v = bottom_h;
    if (labels > 0 && (i == 0 || br.repeat_top)) {
      for (std::size_t r = 0; r < labels; ++r) {
        f.rows.push_back(static_cast<std::uint32_t>(r));
        v += clamped(t.row_heights[r]);
      }
    }
    bool has_body = false;
    while (n < body_end) {
      const double h = clamped(t.row_heights[n]);
      if (limit > 0.0 && v + h > limit + 1e-9 && has_body) break;
      f.rows.push_back(static_cast<std::uint32_t>(n));
      v += h;
      ++n;
      has_body = true;
    }
    out.push_back(std::move(f));
  }
  if (out.empty()) return {unbroken(t, n_rows)};
  if (repeat_bottom) {
    for (auto& f : out) f.rows.push_back(static_cast<std::uint32_t>(n_rows - 1));
  }

  // Placement: each fragment steps from its predecessor's origin; the per-fragment offsets
  // displace one fragment only.
  const double w = total_width(t);
  const double s = clamped(br.spacing);
  double x = t.insert.x, y = t.insert.y;
  out[0].offset = {x, y};
  for (std::size_t m = 1; m < out.size(); ++m) {
    const double h = rows_height(t, out[m - 1].rows) + s;
    switch (br.direction) {
      case TableBreakDirection::Right: x += w + s; break;
      case TableBreakDirection::Left: x -= w + s; break;
      case TableBreakDirection::Down: y -= h; break;
    }
    Vec2 d{};
    if (m - 1 < br.offsets.size() && br.offsets[m - 1].is_finite()) d = br.offsets[m - 1];
    out[m].offset = {x + d.x, y + d.y};
  }
  return out;
}

std::vector<Vec2> table_grip_points(const Table& t) {
  std::vector<Vec2> out{{t.insert.x, t.insert.y}};
  if (!table_is_broken(t)) return out;
  auto frags = table_fragments(t);
  for (std::size_t i = 1; i < frags.size(); ++i) out.push_back(frags[i].offset);
  return out;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> table_cell_at(const Table& t, Vec2 p) {
  for (const auto& f : table_fragments(t)) {
    const double dx = p.x - f.offset.x;
    const double dy = f.offset.y - p.y;
    if (!std::isfinite(dx) || !std::isfinite(dy) || dx < 0.0 || dy < 0.0) continue;
    std::optional<std::uint32_t> row;
    double sum = 0.0;
    for (auto r : f.rows) {
      sum += clamped(t.row_heights[r]);
      if (sum >= dy) {
        row = r;
        break;
      }
    }
    if (!row) continue;
    sum = 0.0;
    for (std::size_t c = 0; c < t.col_widths.size(); ++c) {
      sum += clamped(t.col_widths[c]);
      if (sum >= dx) return std::make_pair(*row, static_cast<std::uint32_t>(c));
    }
  }
  return std::nullopt;
}

geom::Extents table_extents(const Table& t) {
  geom::Extents box;
  const double w = total_width(t);
  for (const auto& f : table_fragments(t)) {
    const double h = rows_height(t, f.rows);
    box.include_point(f.offset);
    box.include_point({f.offset.x + w, f.offset.y - h});
  }
  return box;
}

}  // namespace doc
