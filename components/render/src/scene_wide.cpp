// Polylines with widths: each chord becomes a quad from its start width to its end width, and
// neighbouring quads of the same polyline are joined at their shared corner.
#include <cmath>

#include "scene_style.hpp"

namespace render::scene {
namespace {

void quad(geom::Vec2 a, geom::Vec2 b, double wa, double wb, std::vector<geom::Vec2>& out) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (!(len > 0.0)) return;
  const geom::Vec2 n{-dy / len, dx / len};
  const geom::Vec2 a1{a.x + n.x * wa / 2, a.y + n.y * wa / 2}, a2{a.x - n.x * wa / 2, a.y - n.y * wa / 2};
  const geom::Vec2 b1{b.x + n.x * wb / 2, b.y + n.y * wb / 2}, b2{b.x - n.x * wb / 2, b.y - n.y * wb / 2};
  out.insert(out.end(), {a1, a2, b2, a1, b2, b1});
}

// A round piece at an inner vertex so that turning quads leave no notch.
void joint(geom::Vec2 c, double w, std::vector<geom::Vec2>& out) {
  if (!(w > 0.0)) return;
  constexpr int kSides = 8;
  for (int i = 0; i < kSides; ++i) {
    const double a0 = 2 * M_PI * i / kSides, a1 = 2 * M_PI * (i + 1) / kSides;
    out.insert(out.end(), {c, {c.x + w / 2 * std::cos(a0), c.y + w / 2 * std::sin(a0)},
                           {c.x + w / 2 * std::cos(a1), c.y + w / 2 * std::sin(a1)}});
  }
}

}  // namespace

void wide_polyline_triangles(std::span<const geom::PolyVertex> v, bool closed, double const_width, double tol,
                             std::vector<geom::Vec2>& out) {
  if (v.size() < 2) return;
  const bool constant = const_width > 0.0;
  const std::size_t segments = closed ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const geom::Vec2 p = v[i].p, q = v[(i + 1) % v.size()].p;
    const double w0 = constant ? const_width : v[i].start_width, w1 = constant ? const_width : v[i].end_width;
    if (i > 0 || closed) joint(p, w0, out);
    if (const auto arc = bulge_arc(p, q, v[i].bulge)) {
      const std::size_t n = arc->segments(tol);
      geom::Vec2 prev = p;
      for (std::size_t j = 1; j <= n; ++j) {
        const geom::Vec2 next = j == n ? q : arc->at(j, n);
        const double f0 = static_cast<double>(j - 1) / n, f1 = static_cast<double>(j) / n;
        quad(prev, next, w0 + (w1 - w0) * f0, w0 + (w1 - w0) * f1, out);
        if (j < n) joint(next, w0 + (w1 - w0) * f1, out);
        prev = next;
      }
    } else {
      quad(p, q, w0, w1, out);
    }
  }
}

}  // namespace render::scene
