// Hatches: solid and gradient fills of the boundary, or pattern line families clipped to it (even-odd).
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "doc/text_util.hpp"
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

constexpr std::uint64_t kCompareBudget = 50'000'000;
constexpr std::uint64_t kIslandProductLimit = 20'000'000;

// Whether two rings of equal length match point for point within 1e-4, from any start, either way.
bool same_ring(const std::vector<geom::Vec2>& a, const std::vector<geom::Vec2>& b) {
  const std::size_t n = a.size();
  auto near = [](geom::Vec2 p, geom::Vec2 q) { return (p - q).length_sq() <= 1e-8; };
  for (std::size_t start = 0; start < n; ++start) {
    for (const int step : {1, -1}) {
      bool all = true;
      for (std::size_t i = 0; i < n && all; ++i) {
        const std::size_t j = (start + static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n) + step * static_cast<std::ptrdiff_t>(i))) % n;
        all = near(a[i], b[j]);
      }
      if (all) return true;
    }
  }
  return false;
}

// Rings of three points or more, each kept once: a loop listed twice would cancel itself under the
// even-odd rule and leave a hole where the user drew a boundary.
void drop_repeated(std::vector<std::vector<geom::Vec2>>& rings) {
  std::vector<std::vector<geom::Vec2>> kept;
  std::uint64_t budget = kCompareBudget;
  for (auto& r : rings) {
    if (r.size() <= 2) continue;
    bool repeated = false;
    for (const auto& k : kept) {
      if (k.size() != r.size()) continue;
      const std::uint64_t cost = 2 * static_cast<std::uint64_t>(r.size()) * r.size();
      if (cost > budget) {
        budget = 0;
        break;
      }
      budget -= cost;
      if (same_ring(k, r)) {
        repeated = true;
        break;
      }
    }
    if (!repeated) kept.push_back(std::move(r));
  }
  rings = std::move(kept);
}

// Even-odd crossing test of a point against a ring.
bool ring_contains(const std::vector<geom::Vec2>& ring, geom::Vec2 p) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const geom::Vec2 a = ring[i], b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Island style: 1 "outer" keeps rings nested at most one deep, 2 "ignore" only the outermost ones.
void apply_island_style(std::vector<std::vector<geom::Vec2>>& rings, std::uint8_t style) {
  if (style != 1 && style != 2) return;
  std::uint64_t points = 0;
  for (const auto& r : rings) points += r.size();
  if (points > kIslandProductLimit / std::max<std::size_t>(rings.size(), 1)) return;
  const std::size_t max_depth = style == 1 ? 1 : 0;
  std::vector<bool> keep(rings.size(), true);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    const auto& r = rings[i];
    std::optional<geom::Vec2> test;
    for (std::size_t k = 0; k < r.size() && !test; ++k) {
      const geom::Vec2 a = r[k], b = r[(k + 1) % r.size()];
      const geom::Vec2 m = geom::Vec2::midpoint(a, b);
      if ((b - a).length() > 1e-12 && m.is_finite()) test = m;
    }
    if (!test) continue;
    std::size_t depth = 0;
    for (std::size_t j = 0; j < rings.size(); ++j)
      if (j != i && rings[j].size() > 2 && ring_contains(rings[j], *test)) ++depth;
    keep[i] = depth <= max_depth;
  }
  std::size_t w = 0;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (!keep[i]) continue;
    if (w != i) rings[w] = std::move(rings[i]);
    ++w;
  }
  rings.resize(w);
}

constexpr int kBands = 64;
constexpr std::size_t kMaxGradientTriangles = 200'000;

std::uint8_t channel(double a, double b, double t) {
  return static_cast<std::uint8_t>(std::clamp(std::round(a + (b - a) * t), 0.0, 255.0));
}

// A colour between the two gradient colours; the palette index of the nearer one.
PrimColor blend(const PrimColor& c1, const PrimColor& c2, double t) {
  PrimColor c;
  c.foreground = c1.foreground && c2.foreground;
  c.red = channel(c1.red, c2.red, t);
  c.green = channel(c1.green, c2.green, t);
  c.blue = channel(c1.blue, c2.blue, t);
  c.aci = t < 0.5 ? c1.aci : c2.aci;
  return c;
}

// A gradient: a base fill in the middle colour, then the triangles, split finer where they are
// large, in 64 colour bands by the gradient kind.
void emit_gradient(SceneBuilder& b, const EmitContext& ctx, const doc::Gradient& g, std::vector<geom::Vec2> tris) {
  const PrimColor c1 = prim_color(g.color1, nullptr, ctx), c2 = prim_color(g.color2, nullptr, ctx);
  PrimColor mid = blend(c1, c2, 0.5);
  mid.aci = c2.aci;
  b.push_fill(ctx.pick_id, mid, tris, ctx.transform);

  std::string name(doc::trim(g.name));
  for (char& ch : name)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  bool inverted = false;
  if (name.size() > 2 && name.starts_with("INV")) inverted = true, name.erase(0, 3);
  enum class Kind { Linear, Cylinder, Curved, Spherical, Hemispherical };
  const Kind kind = name == "CURVED"          ? Kind::Curved
                    : name == "CYLINDER"      ? Kind::Cylinder
                    : name == "SPHERICAL"     ? Kind::Spherical
                    : name == "HEMISPHERICAL" ? Kind::Hemispherical
                                              : Kind::Linear;
  const double a = std::isfinite(g.angle) ? g.angle : 0.0, ca = std::cos(a), sa = std::sin(a);
  double umin = INFINITY, umax = -INFINITY, vmin = INFINITY, vmax = -INFINITY;
  for (const geom::Vec2& p : tris) {
    const double u = p.x * ca + p.y * sa, v = p.y * ca - p.x * sa;
    if (!std::isfinite(u) || !std::isfinite(v)) continue;
    umin = std::min(umin, u), umax = std::max(umax, u), vmin = std::min(vmin, v), vmax = std::max(vmax, v);
  }
  const double e = std::max(umax - umin, vmax - vmin);
  if (!(umin <= umax) || !std::isfinite(e) || !(e > 1e-12)) return;
  const double uc = umin + (umax - umin) * (g.centered ? 0.5 : 0.3);
  const double vc = kind == Kind::Hemispherical ? vmin : vmin + (vmax - vmin) * (g.centered ? 0.5 : 0.7);
  const double lo = std::max(uc - umin, 1e-12), hi = std::max(umax - uc, 1e-12);
  const double r = std::max({umax - uc, uc - umin, vc - vmin, vmax - vc, 1e-12});

  std::array<std::vector<geom::Vec2>, kBands> bands;
  std::vector<std::array<geom::Vec2, 3>> work;
  for (std::size_t i = 0; i + 3 <= tris.size(); i += 3) work.push_back({tris[i], tris[i + 1], tris[i + 2]});
  std::size_t finished = 0;
  const double limit = (e / 64) * (e / 64);
  while (!work.empty()) {
    const std::array<geom::Vec2, 3> t = work.back();
    work.pop_back();
    int longest = 0;
    double len = -1.0;
    for (int k = 0; k < 3; ++k) {
      const double l = (t[(k + 1) % 3] - t[k]).length_sq();
      if (l > len) len = l, longest = k;
    }
    if (len > limit && finished + work.size() + 2 < kMaxGradientTriangles + 1) {
      const geom::Vec2 p = t[longest], q = t[(longest + 1) % 3], o = t[(longest + 2) % 3];
      const geom::Vec2 m = geom::Vec2::midpoint(p, q);
      work.push_back({p, m, o});
      work.push_back({m, q, o});
      continue;
    }
    ++finished;
    const geom::Vec2 cpt = (t[0] + t[1] + t[2]) / 3.0;
    const double u = cpt.x * ca + cpt.y * sa, v = cpt.y * ca - cpt.x * sa;
    const double tt = u < uc ? (u - umin) * 0.5 / lo : (u - uc) * 0.5 / hi + 0.5;
    double val = tt;
    switch (kind) {
      case Kind::Linear: break;
      case Kind::Cylinder: val = 1 - 2 * std::fabs(tt - 0.5); break;
      case Kind::Curved: val = 1 - std::pow(1 - std::clamp(tt, 0.0, 1.0), 2); break;
      case Kind::Spherical:
      case Kind::Hemispherical: val = 1 - std::hypot(u - uc, v - vc) / r; break;
    }
    val = std::isfinite(val) ? std::clamp(val, 0.0, 1.0) : 0.0;
    if (inverted) val = 1 - val;
    const int band = std::clamp(static_cast<int>(std::round(63 * val)), 0, kBands - 1);
    bands[band].insert(bands[band].end(), t.begin(), t.end());
  }
  for (int k = 0; k < kBands; ++k)
    if (!bands[k].empty()) b.push_fill(ctx.pick_id, blend(c1, c2, k / 63.0), bands[k], ctx.transform);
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
  drop_repeated(rings);
  apply_island_style(rings, h.style);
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
    b.scratch.clear();
    triangulate(rings, b.scratch);
    if (h.gradient) {
      emit_gradient(b, ctx, *h.gradient, b.scratch);
      return;
    }
    b.push_fill(ctx.pick_id, color, b.scratch, ctx.transform);
    return;
  }
  emit_pattern(b, ctx, color, h, rings);
}

}  // namespace render::scene
