// The planar boundary graph: snapped vertices, split crossings and bridged gaps.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "geom/region.hpp"
#include "kernel_util.hpp"

namespace geom::region {

namespace {

constexpr std::size_t kMaxSegments = 60000;
constexpr std::size_t kMaxCellPairs = 60000000;
constexpr std::size_t kMaxTests = 20000000;

struct Seg {
  Vec2 a, b;
  std::size_t source;
  std::size_t c0, c1, r0, r1;
  bool is_long = false;
};

std::int64_t snap_coord(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

struct KeyHash {
  std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const {
    return std::hash<std::int64_t>()(k.first) * 1000003u ^ std::hash<std::int64_t>()(k.second);
  }
};

void add_neighbour(std::vector<std::size_t>& list, std::size_t v) {
  if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

// Total order on doubles for sorting (NaN after everything).
}  // namespace

void segment_crossing(const std::vector<SegmentRecord>& segs, std::size_t i, std::size_t j,
                      std::vector<std::vector<double>>& params) {
  const Vec2 p1 = segs[i].start, d1 = segs[i].end - segs[i].start;
  const Vec2 p3 = segs[j].start, d2 = segs[j].end - segs[j].start;
  const double c = d1.cross(d2);
  if (std::fabs(c) < std::max(d1.length() * d2.length(), 1e-300) * 1e-14) return;
  const Vec2 w = p3 - p1;
  const double t = w.cross(d2) / c;
  const double u = w.cross(d1) / c;
  if (!(t >= -1e-9 && t <= 1.0 + 1e-9 && u >= -1e-9 && u <= 1.0 + 1e-9)) return;
  const Vec2 x = p1 + d1 * t;
  auto project = [&](std::size_t k) {
    const Vec2 d = segs[k].end - segs[k].start;
    const double len2 = d.length_sq();
    if (len2 <= 1e-18) return 0.0;
    return std::clamp((x - segs[k].start).dot(d) / len2, 0.0, 1.0);
  };
  params[i].push_back(project(i));
  params[j].push_back(project(j));
}

std::vector<OpenEnd> open_ends(const BoundaryGraph& g, std::size_t limit) {
  std::vector<OpenEnd> out;
  for (std::size_t v = 0; v < g.adjacency.size() && out.size() < limit; ++v) {
    if (g.adjacency[v].size() == 1) out.push_back({v, g.points[v]});
  }
  return out;
}

std::optional<BoundaryGraph> build_graph(const std::vector<Polyline>& polylines, double s, double gap) {
  const double t = std::isnan(s) ? 1e-12 : std::max(s, 1e-12);
  const bool length_test = std::isfinite(t) && std::isnormal(t);
  std::vector<Seg> segs;
  for (std::size_t src = 0; src < polylines.size(); ++src) {
    const Polyline& pl = polylines[src];
    for (std::size_t i = 0; i + 1 < pl.size(); ++i) {
      const Vec2 a = pl[i], b = pl[i + 1];
      if (!a.is_finite() || !b.is_finite()) continue;
      if (length_test && (b - a).length() <= t) continue;
      segs.push_back(Seg{a, b, src, 0, 0, 0, 0});
    }
    if (segs.size() > kMaxSegments) return std::nullopt;
  }
  if (segs.empty()) return std::nullopt;
  Vec2 mn{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  Vec2 mx = -mn;
  for (const Seg& sg : segs) {
    for (Vec2 p : {sg.a, sg.b}) {
      mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
      mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
  }
  const auto G = static_cast<std::size_t>(
      std::clamp(std::ceil(std::sqrt(static_cast<double>(segs.size()))), 1.0, 512.0));
  auto cell_size = [&](double lo, double hi) {
    double d = hi - lo;
    if (!std::isfinite(d)) d = std::numeric_limits<double>::max();
    return std::max(d / static_cast<double>(G), 1e-12);
  };
  const double cw = cell_size(mn.x, mx.x), ch = cell_size(mn.y, mx.y);
  auto cell = [&](double v, double lo, double size) {
    const double c = std::floor((v - lo) / size);
    if (!(c > 0.0)) return std::size_t{0};
    return std::min(static_cast<std::size_t>(std::min(c, 1e9)), G - 1);
  };
  std::vector<std::vector<std::size_t>> cells(G * G);
  std::vector<std::size_t> long_segs;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    Seg& sg = segs[i];
    sg.c0 = cell(std::min(sg.a.x, sg.b.x), mn.x, cw);
    sg.c1 = cell(std::max(sg.a.x, sg.b.x), mn.x, cw);
    sg.r0 = cell(std::min(sg.a.y, sg.b.y), mn.y, ch);
    sg.r1 = cell(std::max(sg.a.y, sg.b.y), mn.y, ch);
    if ((sg.c1 - sg.c0 + 1) * (sg.r1 - sg.r0 + 1) > 4096) {
      sg.is_long = true;
      long_segs.push_back(i);
      continue;
    }
    for (std::size_t r = sg.r0; r <= sg.r1; ++r) {
      for (std::size_t c = sg.c0; c <= sg.c1; ++c) cells[r * G + c].push_back(i);
    }
  }
  std::vector<SegmentRecord> recs;
  recs.reserve(segs.size());
  for (const Seg& sg : segs) recs.push_back({sg.a, sg.b});
  std::vector<std::vector<double>> params(segs.size(), std::vector<double>{0.0, 1.0});
  std::size_t pairs = 0, tests = 0;
  for (std::size_t r = 0; r < G; ++r) {
    for (std::size_t c = 0; c < G; ++c) {
      const auto& list = cells[r * G + c];
      for (std::size_t x = 0; x < list.size(); ++x) {
        for (std::size_t y = x + 1; y < list.size(); ++y) {
          if (++pairs > kMaxCellPairs) return std::nullopt;
          const Seg& A = segs[list[x]];
          const Seg& B = segs[list[y]];
          if (std::max(A.c0, B.c0) != c || std::max(A.r0, B.r0) != r) continue;
          if (++tests > kMaxTests) return std::nullopt;
          segment_crossing(recs, list[x], list[y], params);
        }
      }
    }
  }
  for (std::size_t li : long_segs) {
    for (std::size_t j = 0; j < segs.size(); ++j) {
      if (j == li || (segs[j].is_long && j < li)) continue;
      if (++tests > kMaxTests) return std::nullopt;
      segment_crossing(recs, li, j, params);
    }
  }
  BoundaryGraph g;
  std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::size_t, KeyHash> index;
  auto snap = [&](Vec2 p) {
    const std::pair<std::int64_t, std::int64_t> key{snap_coord((p.x - mn.x) / t), snap_coord((p.y - mn.y) / t)};
    auto [it, inserted] = index.try_emplace(key, g.points.size());
    if (inserted) {
      g.points.push_back(p);
      g.adjacency.emplace_back();
    }
    return it->second;
  };
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const Seg& sg = segs[i];
    g.vertex_sources.emplace_back(snap(sg.a), sg.source);
    std::vector<double>& ps = params[i];
    std::stable_sort(ps.begin(), ps.end(), detail::total_less);
    std::vector<double> kept;
    for (double v : ps) {
      if (kept.empty() || !(std::fabs(v - kept.back()) <= 1e-12)) kept.push_back(v);
    }
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
      const std::size_t a = snap(sg.a + (sg.b - sg.a) * kept[k]);
      const std::size_t b = snap(sg.a + (sg.b - sg.a) * kept[k + 1]);
      if (a == b) continue;
      g.edge_sources.try_emplace({std::min(a, b), std::max(a, b)}, sg.source);
      add_neighbour(g.adjacency[a], b);
      add_neighbour(g.adjacency[b], a);
    }
  }
  if (std::isfinite(gap) && gap > s) {
    std::vector<OpenEnd> ends = open_ends(g, 50000);
    std::stable_sort(ends.begin(), ends.end(), [](const OpenEnd& a, const OpenEnd& b) { return detail::total_less(a.point.x, b.point.x); });
    std::vector<bool> used(ends.size(), false);
    std::size_t budget = 5000000;
    for (std::size_t h = 0; h < ends.size(); ++h) {
      if (used[h]) continue;
      const double xh = ends[h].point.x;
      auto first = std::partition_point(ends.begin(), ends.end(), [&](const OpenEnd& e) { return e.point.x < xh - gap; });
      std::optional<std::size_t> best;
      double best_d = 0.0;
      const std::size_t V = ends[h].vertex;
      for (auto it = first; it != ends.end() && it->point.x <= xh + gap; ++it) {
        const auto idx = static_cast<std::size_t>(it - ends.begin());
        if (idx == h || used[idx]) continue;
        const auto& adj = g.adjacency[V];
        if (std::find(adj.begin(), adj.end(), it->vertex) != adj.end()) continue;
        if (budget == 0) break;
        --budget;
        const double d = (it->point - ends[h].point).length();
        if (d <= gap && (!best || d < best_d)) {
          best = idx;
          best_d = d;
        }
      }
      if (!best) continue;
      const std::size_t W = ends[*best].vertex;
      std::optional<std::size_t> src;
      if (!g.adjacency[V].empty()) {
        const std::size_t n0 = g.adjacency[V].front();
        auto e = g.edge_sources.find({std::min(V, n0), std::max(V, n0)});
        if (e != g.edge_sources.end()) src = e->second;
      }
      add_neighbour(g.adjacency[V], W);
      add_neighbour(g.adjacency[W], V);
      if (src) g.edge_sources[{std::min(V, W), std::max(V, W)}] = *src;
      used[h] = used[*best] = true;
    }
  }
  return g;
}

std::vector<Polyline> snap_open_ends(const std::vector<Polyline>& input, double e, double s) {
  std::vector<Polyline> out = input;
  if (!std::isfinite(e) || !(e > s)) return out;
  std::size_t total = 0;
  for (const auto& pl : input) total += pl.size() > 1 ? pl.size() - 1 : 0;
  if (total > kMaxSegments) return out;
  const bool s_valid = s == 0.0 || (std::isfinite(s) && s > 0.0);
  struct Insertion {
    std::size_t poly, seg;
    double t;
    Vec2 p;
  };
  std::vector<Insertion> ins;
  std::size_t budget = 5000000;
  bool out_of_budget = false;
  for (std::size_t pi = 0; pi < input.size() && !out_of_budget; ++pi) {
    const Polyline& pl = input[pi];
    if (pl.size() < 2) continue;
    if (s_valid && (pl.back() - pl.front()).length() <= s) continue;
    for (int end = 0; end < 2 && !out_of_budget; ++end) {
      const std::size_t vi = end == 0 ? 0 : pl.size() - 1;
      const Vec2 P = pl[vi];
      if (!P.is_finite()) continue;
      bool touches = false;
      std::optional<Insertion> best;
      double best_d = 0.0;
      for (std::size_t qi = 0; qi < input.size() && !out_of_budget; ++qi) {
        if (qi == pi) continue;
        const Polyline& q = input[qi];
        for (std::size_t k = 0; k + 1 < q.size(); ++k) {
          if (budget == 0) {
            out_of_budget = true;
            break;
          }
          --budget;
          const Vec2 a = q[k], b = q[k + 1];
          if (!a.is_finite() || !b.is_finite()) continue;
          if (P.x < std::min(a.x, b.x) - e || P.x > std::max(a.x, b.x) + e || P.y < std::min(a.y, b.y) - e ||
              P.y > std::max(a.y, b.y) + e) {
            continue;
          }
          const Vec2 d = b - a;
          const double len2 = d.length_sq();
          const double t = len2 <= 1e-18 ? 0.0 : std::clamp((P - a).dot(d) / len2, 0.0, 1.0);
          const Vec2 X = a + d * t;
          const double L = (X - P).length();
          if (L <= s) {
            touches = true;
          } else if (L <= e && (!best || L < best_d)) {
            best = Insertion{qi, k, t, X};
            best_d = L;
          }
        }
      }
      if (out_of_budget) break;
      if (touches || !best) continue;
      out[pi][vi] = best->p;
      const Vec2 a = input[best->poly][best->seg], b = input[best->poly][best->seg + 1];
      if (!(s_valid && ((best->p - a).length() <= s || (best->p - b).length() <= s))) ins.push_back(*best);
    }
  }
  std::stable_sort(ins.begin(), ins.end(), [](const Insertion& x, const Insertion& y) {
    if (x.poly != y.poly) return x.poly > y.poly;
    if (x.seg != y.seg) return x.seg > y.seg;
    return x.t > y.t;
  });
  for (const Insertion& i : ins) {
    auto& pl = out[i.poly];
    pl.insert(pl.begin() + static_cast<std::ptrdiff_t>(i.seg + 1), i.p);
  }
  return out;
}

BoundaryGraph prune_dangling(const BoundaryGraph& g) {
  BoundaryGraph out;
  out.points = g.points;
  out.adjacency = g.adjacency;
  auto& adj = out.adjacency;
  std::vector<std::size_t> stack;
  for (std::size_t v = 0; v < adj.size(); ++v) {
    if (adj[v].size() == 1) stack.push_back(v);
  }
  while (!stack.empty()) {
    const std::size_t v = stack.back();
    stack.pop_back();
    if (adj[v].size() != 1) continue;
    const std::size_t u = adj[v].front();
    adj[v].clear();
    auto& au = adj[u];
    au.erase(std::remove(au.begin(), au.end(), v), au.end());
    if (au.size() == 1) stack.push_back(u);
  }
  return out;
}

std::vector<std::size_t> components(const BoundaryGraph& g) {
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> comp(g.points.size(), kNone);
  std::size_t next = 0;
  std::vector<std::size_t> stack;
  for (std::size_t v = 0; v < comp.size(); ++v) {
    if (comp[v] != kNone) continue;
    comp[v] = next;
    stack.push_back(v);
    while (!stack.empty()) {
      const std::size_t x = stack.back();
      stack.pop_back();
      for (std::size_t n : g.adjacency[x]) {
        if (n < comp.size() && comp[n] == kNone) {
          comp[n] = next;
          stack.push_back(n);
        }
      }
    }
    ++next;
  }
  return comp;
}

}  // namespace geom::region
