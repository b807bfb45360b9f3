// Clipping scenes to a rectangle or a clip polygon: what a paper-space viewport shows of model space.
#include <algorithm>
#include <cmath>
#include <functional>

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

using Intervals = std::vector<std::pair<double, double>>;
// The parameter intervals of p0 + t·d (t in [0, 1]) that lie inside, in rising order.
using SegmentClipper = std::function<void(geom::Vec2 p0, geom::Vec2 d, Intervals& out)>;
using InsideTest = std::function<bool(geom::Vec2)>;

void add_prim(Scene& out, ScenePrim p, std::size_t first, std::size_t count) {
  p.first = static_cast<std::uint32_t>(first);
  p.count = static_cast<std::uint32_t>(count);
  out.prims.push_back(p);
}

void clip_stroke(Scene& out, const ScenePrim& prim, std::span<const geom::Vec2> pts, const SegmentClipper& clip) {
  std::size_t run_start = out.points.size();
  auto close_run = [&] {
    if (out.points.size() - run_start >= 2) add_prim(out, prim, run_start, out.points.size() - run_start);
    else out.points.resize(run_start);
    run_start = out.points.size();
  };
  Intervals spans;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const geom::Vec2 a = pts[i], d{pts[i + 1].x - a.x, pts[i + 1].y - a.y};
    spans.clear();
    clip(a, d, spans);
    if (spans.empty()) close_run();
    for (const auto& [t0, t1] : spans) {
      if (out.points.size() == run_start || t0 > 0.0) {
        close_run();
        out.points.push_back({a.x + d.x * t0, a.y + d.y * t0});
      }
      out.points.push_back({a.x + d.x * t1, a.y + d.y * t1});
      if (t1 < 1.0) close_run();
    }
  }
  close_run();
}

// Sutherland–Hodgman of a convex polygon against a counter-clockwise convex one.
void clip_convex(std::vector<geom::Vec2>& poly, std::span<const geom::Vec2> window, std::vector<geom::Vec2>& tmp) {
  for (std::size_t e = 0; e < window.size() && !poly.empty(); ++e) {
    const geom::Vec2 w0 = window[e], w1 = window[(e + 1) % window.size()];
    auto dist = [&](geom::Vec2 p) { return (w1.x - w0.x) * (p.y - w0.y) - (w1.y - w0.y) * (p.x - w0.x); };
    tmp.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const geom::Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
      const double dp = dist(p), dq = dist(q);
      if (dp >= 0.0) tmp.push_back(p);
      if ((dp >= 0.0) != (dq >= 0.0)) {
        const double f = dp / (dp - dq);
        tmp.push_back({p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f});
      }
    }
    poly.swap(tmp);
  }
}

// Same kind and exactly the same points (a NaN never matches).
bool same_points(const Scene& a, const ScenePrim& p, const Scene& b, const ScenePrim& q) {
  if (p.kind != q.kind || p.count != q.count) return false;
  if (p.kind == PrimKind::Image && p.image != q.image) return false;
  if (p.kind == PrimKind::XLine && p.ray != q.ray) return false;
  const bool fill = p.kind == PrimKind::Fill || p.kind == PrimKind::Mask;
  const auto& pa = fill ? a.fill_points : a.points;
  const auto& pb = fill ? b.fill_points : b.points;
  for (std::uint32_t i = 0; i < p.count; ++i) {
    const geom::Vec2 u = pa[p.first + i], v = pb[q.first + i];
    if (!(u.x == v.x) || !(u.y == v.y)) return false;
  }
  return true;
}

void clip_scene(Scene& out, const Scene& part, const SegmentClipper& clip, const InsideTest& inside,
                std::span<const std::vector<geom::Vec2>> windows, const geom::Extents& box) {
  std::vector<geom::Vec2> poly, tmp;
  const bool layers = !part.prim_layers.empty();
  if (layers) out.prim_layers.resize(out.prims.size(), kNoLayer);
  // Text runs follow their glyph only when it came through whole.
  std::vector<std::uint32_t> run_of;
  if (!part.text_runs.empty()) {
    run_of.assign(part.prims.size(), kNoPrim);
    for (std::size_t r = 0; r < part.text_runs.size(); ++r)
      if (part.text_runs[r].prim < run_of.size()) run_of[part.text_runs[r].prim] = static_cast<std::uint32_t>(r);
  }
  for (std::size_t k = 0; k < part.prims.size(); ++k) {
    const ScenePrim& p = part.prims[k];
    if (layers) out.prim_layers.resize(out.prims.size(), kNoLayer);
    const std::size_t before = out.prims.size();
    switch (p.kind) {
      case PrimKind::Stroke: clip_stroke(out, p, std::span(part.points).subspan(p.first, p.count), clip); break;
      case PrimKind::Dot:
        if (inside(part.points[p.first])) {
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
        clip_stroke(out, s, seg, clip);
        break;
      }
      case PrimKind::Fill:
      case PrimKind::Mask: {
        const std::size_t first = out.fill_points.size();
        for (std::uint32_t i = 0; i + 2 < p.count; i += 3) {
          const geom::Vec2* t = &part.fill_points[p.first + i];
          for (const auto& w : windows) {
            poly.assign(t, t + 3);
            clip_convex(poly, w, tmp);
            for (std::size_t k = 1; k + 1 < poly.size(); ++k) out.fill_points.insert(out.fill_points.end(), {poly[0], poly[k], poly[k + 1]});
          }
        }
        if (out.fill_points.size() > first) add_prim(out, p, first, out.fill_points.size() - first);
        break;
      }
      case PrimKind::Image: break;
    }
    if (!run_of.empty() && run_of[k] != kNoPrim && out.prims.size() == before + 1 && before < kNoPrim &&
        same_points(out, out.prims[before], part, p)) {
      TextRun r = part.text_runs[run_of[k]];
      r.prim = static_cast<std::uint32_t>(before);
      out.text_runs.push_back(std::move(r));
    }
    if (layers && out.prims.size() > before)
      out.prim_layers.resize(out.prims.size(), k < part.prim_layers.size() ? part.prim_layers[k] : kNoLayer);
  }
  out.truncated = out.truncated || part.truncated;
  out.nested_count += part.nested_count;
  const geom::Extents clipped{{std::max(part.bounds.min.x, box.min.x), std::max(part.bounds.min.y, box.min.y)},
                              {std::min(part.bounds.max.x, box.max.x), std::min(part.bounds.max.y, box.max.y)}};
  out.bounds = geom::Extents::united(out.bounds, clipped);
}

}  // namespace

void append_clipped(Scene& out, const Scene& part, const geom::Extents& box) {
  if (box.is_empty()) return;
  const std::vector<geom::Vec2> window[1] = {{box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}}};
  clip_scene(
      out, part,
      [&](geom::Vec2 a, geom::Vec2 d, Intervals& spans) {
        if (const auto t = clip_segment(a, d, box)) spans.push_back(*t);
      },
      [&](geom::Vec2 p) { return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y; },
      window, box);
}

void append_clipped(Scene& out, const Scene& part, const ClipPolygon& poly) {
  std::vector<std::vector<geom::Vec2>> windows;
  for (std::size_t i = 0; i + 2 < poly.triangles.size(); i += 3)
    windows.push_back({poly.triangles[i], poly.triangles[i + 1], poly.triangles[i + 2]});
  std::vector<double> hits;
  clip_scene(
      out, part,
      [&](geom::Vec2 a, geom::Vec2 d, Intervals& spans) {
        // Cut where the segment crosses the boundary and keep the pieces whose middle is inside.
        hits.assign({0.0, 1.0});
        const std::size_t n = poly.points.size();
        for (std::size_t i = 0; i < n; ++i) {
          const geom::Vec2 p = poly.points[i], q = poly.points[(i + 1) % n];
          const geom::Vec2 e{q.x - p.x, q.y - p.y};
          const double den = d.x * e.y - d.y * e.x;
          if (den == 0.0) continue;
          const double t = ((p.x - a.x) * e.y - (p.y - a.y) * e.x) / den;
          const double u = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / den;
          if (t > 0.0 && t < 1.0 && u >= 0.0 && u <= 1.0) hits.push_back(t);
        }
        std::ranges::sort(hits);
        for (std::size_t i = 0; i + 1 < hits.size(); ++i) {
          const double m = (hits[i] + hits[i + 1]) / 2;
          if (hits[i + 1] <= hits[i] || !poly.contains({a.x + d.x * m, a.y + d.y * m})) continue;
          if (!spans.empty() && spans.back().second == hits[i]) spans.back().second = hits[i + 1];
          else spans.emplace_back(hits[i], hits[i + 1]);
        }
      },
      [&](geom::Vec2 p) { return poly.contains(p); }, windows, poly.bounds);
}

}  // namespace render::scene
