// Hatches: solid and gradient fills of the boundary, or pattern line families clipped to it (even-odd).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/scene.hpp"
#include "scene_style.hpp"

namespace render::scene {
namespace {

constexpr double kMaxLinesPerFamily = 20'000;
constexpr double kMaxLinesInWindow = 100'000;

geom::Vec2 sub(geom::Vec2 a, geom::Vec2 b) { return {a.x - b.x, a.y - b.y}; }
double cross(geom::Vec2 a, geom::Vec2 b) { return a.x * b.y - a.y * b.x; }
double dot(geom::Vec2 a, geom::Vec2 b) { return a.x * b.x + a.y * b.y; }

// Draws the dashes of one pattern line over the parameter span [t0, t1] (t measured from the line's base).
void dash_span(SceneBuilder& b, const EmitContext& ctx, PrimColor c, geom::Vec2 base, geom::Vec2 u,
               const std::vector<double>& dashes, double period, double t0, double t1) {
  auto at = [&](double t) { return geom::Vec2{base.x + u.x * t, base.y + u.y * t}; };
  if (dashes.empty() || !(period > 1e-12) || (t1 - t0) / period > 10'000) {
    const geom::Vec2 seg[2] = {at(t0), at(t1)};
    b.push_polyline(ctx, c, 0.0f, seg);
    return;
  }
  double t = std::floor(t0 / period) * period;
  while (t < t1) {
    for (const double d : dashes) {
      const double len = std::abs(d);
      if (d > 0.0) {
        const double a = std::max(t, t0), z = std::min(t + len, t1);
        if (z > a) {
          const geom::Vec2 seg[2] = {at(a), at(z)};
          b.push_polyline(ctx, c, 0.0f, seg);
        }
      } else if (d == 0.0 && t >= t0 && t <= t1) {
        b.push_dot(ctx, c, at(t));
      }
      t += len;
      if (t >= t1) break;
    }
  }
}

void emit_pattern(SceneBuilder& b, const EmitContext& ctx, PrimColor c, const doc::Hatch& h,
                  const std::vector<std::vector<geom::Vec2>>& rings) {
  geom::Extents box;
  for (const auto& r : rings)
    for (const geom::Vec2& p : r) box.include_point(p);
  if (box.is_empty()) return;
  // Only the part of the hatch in view is scanned, which lets denser patterns through.
  const std::optional<geom::Extents> window = window_in_entity(b, ctx);
  if (window) {
    box = {{std::max(box.min.x, window->min.x), std::max(box.min.y, window->min.y)},
           {std::min(box.max.x, window->max.x), std::min(box.max.y, window->max.y)}};
    if (box.is_empty()) return;
  }
  const double max_lines = window ? kMaxLinesInWindow : kMaxLinesPerFamily;
  const geom::Vec2 corners[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
  std::vector<double> hits;
  for (const doc::PatternLine& pl : h.pattern_lines) {
    const double a = pl.angle * std::numbers::pi / 180.0;
    const geom::Vec2 u{std::cos(a), std::sin(a)};
    // The offset to the next line is stored in drawing coordinates; its part across the lines is the spacing.
    const double step = cross(u, pl.delta);
    if (!(std::abs(step) > 1e-9) || !std::isfinite(step)) continue;
    double lo = INFINITY, hi = -INFINITY;
    for (const geom::Vec2& p : corners) {
      const double k = cross(u, sub(p, pl.origin)) / step;
      lo = std::min(lo, k);
      hi = std::max(hi, k);
    }
    if (!(hi - lo < max_lines)) continue;  // far too dense to draw: leave the family out
    double period = 0.0;
    for (const double d : pl.dashes) period += std::abs(d);
    for (double k = std::ceil(lo); k <= hi; k += 1.0) {
      const geom::Vec2 base{pl.origin.x + k * pl.delta.x, pl.origin.y + k * pl.delta.y};
      hits.clear();
      for (const auto& ring : rings) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
          const geom::Vec2 p = ring[i], q = ring[(i + 1) % n];
          const double sp = cross(u, sub(p, base)), sq = cross(u, sub(q, base));
          if ((sp > 0.0) == (sq > 0.0)) continue;  // half-open test: a vertex on the line counts once
          const double f = sp / (sp - sq);
          const geom::Vec2 x{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f};
          hits.push_back(dot(u, sub(x, base)));
        }
      }
      std::ranges::sort(hits);
      for (std::size_t i = 0; i + 1 < hits.size(); i += 2)
        dash_span(b, ctx, c, base, u, pl.dashes, period, hits[i], hits[i + 1]);
    }
  }
}

}  // namespace

void emit_hatch(SceneBuilder& b, const EmitContext& ctx, PrimColor color, const doc::Hatch& h) {
  std::vector<std::vector<geom::Vec2>> rings;
  for (const doc::HatchLoop& loop : h.loops)
    if (loop.vertices.size() >= 2) {
      rings.emplace_back();
      bulge_points(loop.vertices, true, b.chord_tolerance, rings.back());
      if (rings.back().size() > 1) rings.back().pop_back();  // the ring closes by itself
    }
  if (rings.empty()) return;
  const bool fills = !b.settings || b.settings->show_fills;
  if (h.background && fills) {
    b.scratch.clear();
    triangulate(rings, b.scratch);
    const PrimColor bg = prim_color(*h.background, nullptr, ctx);
    b.push_fill(ctx.pick_id, bg, b.scratch, ctx.transform);
  }
  if (h.solid || h.gradient) {
    if (!fills) return;
    PrimColor c = color;
    if (h.gradient) c = prim_color(h.gradient->color1, nullptr, ctx);
    b.scratch.clear();
    triangulate(rings, b.scratch);
    b.push_fill(ctx.pick_id, c, b.scratch, ctx.transform);
    return;
  }
  emit_pattern(b, ctx, color, h, rings);
}

}  // namespace render::scene
