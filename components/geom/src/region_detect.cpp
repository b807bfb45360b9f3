// Loops around picked points, islands and outlines in the boundary graph.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "geom/angle.hpp"
#include "geom/region.hpp"
#include "kernel_util.hpp"

namespace geom::region {

namespace {

double direction(Vec2 from, Vec2 to) { return normalize_angle(std::atan2(to.y - from.y, to.x - from.x)); }

Extents box_of(const Polygon& poly) {
  Extents b;
  for (Vec2 p : poly) b.include_point(p);
  return b;
}

bool box_contains(const Extents& outer, Vec2 p) {
  return p.x >= outer.min.x && p.x <= outer.max.x && p.y >= outer.min.y && p.y <= outer.max.y;
}

std::size_t sat_add(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

}  // namespace

bool inside(const Polygon& poly, Vec2 p) {
  bool in = false;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % n];
    if ((p.y < a.y) != (p.y < b.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

double signed_area(const Polygon& poly) {
  double s = 0.0;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) s += poly[i].cross(poly[(i + 1) % n]);
  return s * 0.5;
}

std::optional<VertexLoop> trace_face(const BoundaryGraph& g, std::size_t from, std::size_t to, std::size_t limit) {
  const std::size_t nv = g.points.size();
  VertexLoop path{from};
  std::size_t prev = from, cur = to, steps = 0;
  for (;;) {
    path.push_back(cur);
    if (prev >= nv || cur >= nv || cur >= g.adjacency.size()) return std::nullopt;
    const double back = direction(g.points[cur], g.points[prev]);
    ++steps;
    const auto& adj = g.adjacency[cur];
    std::optional<std::size_t> chosen;
    double best = 0.0;
    for (std::size_t n : adj) {
      if (n == prev && adj.size() != 1) continue;
      if (n >= nv) return std::nullopt;
      double turn = normalize_angle(back - direction(g.points[cur], g.points[n]));
      if (turn < 1e-12) turn = kTwoPi;
      if (!chosen || turn < best) {
        chosen = n;
        best = turn;
      }
    }
    if (!chosen) return std::nullopt;
    if (*chosen == to && cur == from) {
      path.pop_back();
      return path;
    }
    if (steps == limit) return std::nullopt;
    prev = cur;
    cur = *chosen;
  }
}

std::optional<Polygon> points_of(const BoundaryGraph& g, const VertexLoop& loop) {
  Polygon out;
  out.reserve(loop.size());
  for (std::size_t v : loop) {
    if (v >= g.points.size()) return std::nullopt;
    out.push_back(g.points[v]);
  }
  return out;
}

std::vector<std::size_t> edge_sources_of_loop(const BoundaryGraph& g, const VertexLoop& loop) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const std::size_t a = loop[i], b = loop[(i + 1) % loop.size()];
    auto it = g.edge_sources.find({std::min(a, b), std::max(a, b)});
    if (it != g.edge_sources.end()) out.push_back(it->second);
  }
  return out;
}

std::optional<VertexLoop> outer_loop_at(const BoundaryGraph& g, Vec2 pick) {
  struct Rec {
    double x;
    std::size_t i, j;
  };
  std::vector<Rec> recs;
  for (std::size_t i = 0; i < g.adjacency.size(); ++i) {
    for (std::size_t j : g.adjacency[i]) {
      if (j <= i || j >= g.points.size()) continue;
      const Vec2 a = g.points[i], b = g.points[j];
      if ((pick.y < a.y) == (pick.y < b.y)) continue;
      const double x = a.x + (pick.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x > pick.x) recs.push_back({x, i, j});
    }
  }
  std::stable_sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) { return detail::total_less(a.x, b.x); });
  const std::size_t limit = std::max<std::size_t>(16, 2 * g.points.size());
  for (std::size_t k = 0; k < recs.size() && k < 64; ++k) {
    const Rec& r = recs[k];
    const Vec2 pi = g.points[r.i], pj = g.points[r.j];
    const bool left = (pj - pi).cross(pick - pi) > 0.0;
    auto loop = left ? trace_face(g, r.i, r.j, limit) : trace_face(g, r.j, r.i, limit);
    if (!loop || loop->size() <= 2) continue;
    auto poly = points_of(g, *loop);
    if (!poly || !(signed_area(*poly) > 0.0) || !inside(*poly, pick)) continue;
    return loop;
  }
  return std::nullopt;
}

std::optional<Polygon> trace_outline(const BoundaryGraph& g, std::size_t v, std::size_t limit) {
  if (v >= g.adjacency.size()) return std::nullopt;
  std::optional<std::size_t> w;
  double best = 0.0;
  for (std::size_t n : g.adjacency[v]) {
    if (n >= g.points.size()) continue;
    double a = direction(g.points[v], g.points[n]);
    if (a > kPi) a -= kTwoPi;
    if (!w || !detail::total_less(a, best)) {
      w = n;
      best = a;
    }
  }
  if (!w) return std::nullopt;
  auto loop = trace_face(g, v, *w, limit);
  if (!loop) return std::nullopt;
  auto poly = points_of(g, *loop);
  if (!poly) return std::nullopt;
  std::reverse(poly->begin(), poly->end());
  return poly;
}

std::optional<DetectedBoundary> boundary_at_point(const std::vector<Polyline>& polylines, Vec2 pick, double s,
                                                  double gap) {
  auto g = build_graph(polylines, s, gap);
  if (!g) return std::nullopt;
  auto loop = outer_loop_at(*g, pick);
  if (!loop) return std::nullopt;
  auto outer = points_of(*g, *loop);
  if (!outer) return std::nullopt;
  const std::vector<std::size_t> comp = components(*g);
  std::set<std::size_t> outer_comps;
  for (std::size_t v : *loop) outer_comps.insert(comp[v]);
  const Extents obox = box_of(*outer);
  const BoundaryGraph pruned = prune_dangling(*g);
  struct Candidate {
    std::size_t rep = 0;
    bool has_rep = false;
    std::size_t degree_sum = 0;
    std::vector<std::size_t> sources;
  };
  std::map<std::size_t, Candidate> cands;
  for (std::size_t v = 0; v < pruned.adjacency.size(); ++v) {
    if (pruned.adjacency[v].empty() || outer_comps.count(comp[v])) continue;
    Candidate& c = cands[comp[v]];
    c.degree_sum = sat_add(c.degree_sum, pruned.adjacency[v].size());
    const Vec2 p = g->points[v];
    if (!c.has_rep || p.x < g->points[c.rep].x || (p.x == g->points[c.rep].x && p.y < g->points[c.rep].y)) {
      c.rep = v;
      c.has_rep = true;
    }
  }
  for (const auto& [v, src] : g->vertex_sources) {
    auto it = cands.find(comp[v]);
    if (it != cands.end()) it->second.sources.push_back(src);
  }
  DetectedBoundary out;
  out.outer = *outer;
  std::int64_t budget = 100000000;
  for (auto& [c, cand] : cands) {  // ordered by component number
    if (out.islands.size() >= 4096) break;
    const Vec2 rp = g->points[cand.rep];
    if (!box_contains(obox, rp)) continue;
    budget -= static_cast<std::int64_t>(outer->size());
    if (budget < 0) break;
    if (outer->size() < 3 || !inside(*outer, rp)) continue;
    auto outline = trace_outline(pruned, cand.rep, sat_add(cand.degree_sum, 4));
    if (!outline || outline->size() < 3) continue;
    const double area = signed_area(*outline);
    if (!(std::isfinite(area) && area > 0.0)) continue;
    const Extents ob = box_of(*outline);
    if (ob.is_empty() || !box_contains(obox, ob.min) || !box_contains(obox, ob.max)) continue;
    budget -= static_cast<std::int64_t>(outline->size());
    if (budget < 0) break;
    if (inside(*outline, pick)) continue;
    std::vector<std::size_t> srcs = cand.sources;
    std::sort(srcs.begin(), srcs.end());
    srcs.erase(std::unique(srcs.begin(), srcs.end()), srcs.end());
    out.islands.push_back({std::move(*outline), std::move(srcs)});
  }
  out.outer_sources = edge_sources_of_loop(*g, *loop);
  std::sort(out.outer_sources.begin(), out.outer_sources.end());
  out.outer_sources.erase(std::unique(out.outer_sources.begin(), out.outer_sources.end()), out.outer_sources.end());
  return out;
}

std::optional<Polygon> loop_at_point(const std::vector<Polyline>& polylines, Vec2 pick, double s, double gap) {
  auto g = build_graph(polylines, s, gap);
  if (!g) return std::nullopt;
  auto loop = outer_loop_at(*g, pick);
  if (!loop) return std::nullopt;
  return points_of(*g, *loop);
}

std::optional<Polygon> single_outline(const std::vector<Polyline>& polylines, double s, double gap) {
  auto g = build_graph(polylines, s, gap);
  if (!g) return std::nullopt;
  const BoundaryGraph pruned = prune_dangling(*g);
  const std::vector<std::size_t> comp = components(pruned);
  std::optional<std::size_t> the_comp, start;
  std::size_t sum = 0;
  for (std::size_t v = 0; v < pruned.adjacency.size(); ++v) {
    if (pruned.adjacency[v].empty()) continue;
    if (the_comp && *the_comp != comp[v]) return std::nullopt;
    the_comp = comp[v];
    sum = sat_add(sum, pruned.adjacency[v].size());
    const Vec2 p = pruned.points[v];
    if (!start || p.x < pruned.points[*start].x || (p.x == pruned.points[*start].x && p.y < pruned.points[*start].y)) {
      start = v;
    }
  }
  if (!start) return std::nullopt;
  auto outline = trace_outline(pruned, *start, sat_add(sum, 4));
  if (!outline || outline->size() <= 2 || !(signed_area(*outline) > 0.0)) return std::nullopt;
  return outline;
}

std::optional<Vec2> interior_point(const Polygon& poly) {
  const Extents box = box_of(poly);
  if (poly.size() < 3 || box.is_empty()) return std::nullopt;
  double height = box.max.y - box.min.y;
  if (!std::isfinite(height)) height = std::numeric_limits<double>::max();
  if (!(height > 0.0)) return std::nullopt;
  std::optional<std::pair<double, Vec2>> best;  // width, point
  const std::size_t n = poly.size();
  for (double f : {0.5, 0.381966, 0.618034, 0.25, 0.75}) {
    const double y = box.min.y + f * height;
    std::vector<double> xs;
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 a = poly[i], b = poly[(i + 1) % n];
      if ((y < a.y) != (y < b.y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end(), detail::total_less);
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      const double w = xs[i + 1] - xs[i];
      if (!std::isfinite(w)) continue;
      if (!best || w > best->first) best = {{w, Vec2{(xs[i] + xs[i + 1]) * 0.5, y}}};
    }
  }
  if (!best || !(best->first > 0.0)) return std::nullopt;
  return best->second;
}

}  // namespace geom::region
