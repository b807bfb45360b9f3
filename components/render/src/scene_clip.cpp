// Clipping scenes to a rectangle: what a paper-space viewport shows of model space.
#include <algorithm>
#include <cmath>

#include "render/scene.hpp"

namespace render::scene {

std::optional<std::pair<double, double>> clip_segment(geom::Vec2 p0, geom::Vec2 d, const geom::Extents& box) {
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-d.x, d.x, -d.y, d.y};
  const double q[4] = {p0.x - box.min.x, box.max.x - p0.x, p0.y - box.min.y, box.max.y - p0.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return std::nullopt;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return std::nullopt;
  }
  return std::pair{t0, t1};
}

namespace {

bool inside(const geom::Extents& box, geom::Vec2 p) {
  return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

void add_prim(Scene& out, ScenePrim p, std::size_t first, std::size_t count) {
  p.first = static_cast<std::uint32_t>(first);
  p.count = static_cast<std::uint32_t>(count);
  out.prims.push_back(p);
}

void clip_stroke(Scene& out, const ScenePrim& prim, std::span<const geom::Vec2> pts, const geom::Extents& box) {
  std::size_t run_start = out.points.size();
  auto close_run = [&] {
    if (out.points.size() - run_start >= 2) add_prim(out, prim, run_start, out.points.size() - run_start);
    else out.points.resize(run_start);
    run_start = out.points.size();
  };
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const geom::Vec2 a = pts[i], d{pts[i + 1].x - a.x, pts[i + 1].y - a.y};
    const auto t = clip_segment(a, d, box);
    if (!t) {
      close_run();
      continue;
    }
    const geom::Vec2 s{a.x + d.x * t->first, a.y + d.y * t->first};
    const geom::Vec2 e{a.x + d.x * t->second, a.y + d.y * t->second};
    if (out.points.size() == run_start || t->first > 0.0) {
      close_run();
      out.points.push_back(s);
    }
    out.points.push_back(e);
    if (t->second < 1.0) close_run();
  }
  close_run();
}

// Sutherland–Hodgman against the four sides; a convex triangle stays convex, so a fan covers the result.
void clip_triangle(std::vector<geom::Vec2>& out, const geom::Vec2* tri, const geom::Extents& box) {
  geom::Vec2 a[9], b[9];
  std::size_t n = 3;
  std::copy(tri, tri + 3, a);
  for (int side = 0; side < 4 && n > 0; ++side) {
    auto dist = [&](geom::Vec2 p) {
      switch (side) {
        case 0: return p.x - box.min.x;
        case 1: return box.max.x - p.x;
        case 2: return p.y - box.min.y;
        default: return box.max.y - p.y;
      }
    };
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const geom::Vec2 p = a[i], q = a[(i + 1) % n];
      const double dp = dist(p), dq = dist(q);
      if (dp >= 0.0) b[m++] = p;
      if ((dp >= 0.0) != (dq >= 0.0)) {
        const double f = dp / (dp - dq);
        b[m++] = {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f};
      }
    }
    n = m;
    std::copy(b, b + m, a);
  }
  for (std::size_t i = 1; i + 1 < n; ++i) out.insert(out.end(), {a[0], a[i], a[i + 1]});
}

}  // namespace

void append_clipped(Scene& out, const Scene& part, const geom::Extents& box) {
  if (box.is_empty()) return;
  for (const ScenePrim& p : part.prims) {
    switch (p.kind) {
      case PrimKind::Stroke:
        clip_stroke(out, p, std::span(part.points).subspan(p.first, p.count), box);
        break;
      case PrimKind::Dot:
        if (inside(box, part.points[p.first])) {
          add_prim(out, p, out.points.size(), 1);
          out.points.push_back(part.points[p.first]);
        }
        break;
      case PrimKind::XLine: {
        // Long enough to cross the whole box, then clipped like any segment.
        const geom::Vec2 base = part.points[p.first], dir = part.points[p.first + 1];
        const double reach = 2.0 * (std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) +
                                    std::hypot(base.x - box.min.x, base.y - box.min.y));
        const geom::Vec2 from = p.ray ? base : geom::Vec2{base.x - dir.x * reach, base.y - dir.y * reach};
        const geom::Vec2 seg[2] = {from, {base.x + dir.x * reach, base.y + dir.y * reach}};
        ScenePrim s = p;
        s.kind = PrimKind::Stroke;
        clip_stroke(out, s, seg, box);
        break;
      }
      case PrimKind::Fill:
      case PrimKind::Mask: {
        const std::size_t first = out.fill_points.size();
        for (std::uint32_t i = 0; i + 2 < p.count; i += 3) clip_triangle(out.fill_points, &part.fill_points[p.first + i], box);
        if (out.fill_points.size() > first) add_prim(out, p, first, out.fill_points.size() - first);
        break;
      }
      case PrimKind::Image: break;
    }
  }
  out.truncated = out.truncated || part.truncated;
  out.nested_count += part.nested_count;
  const geom::Extents clipped{{std::max(part.bounds.min.x, box.min.x), std::max(part.bounds.min.y, box.min.y)},
                              {std::min(part.bounds.max.x, box.max.x), std::min(part.bounds.max.y, box.max.y)}};
  out.bounds = geom::Extents::united(out.bounds, clipped);
}

}  // namespace render::scene
