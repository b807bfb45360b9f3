// Even-odd fills: closed rings become independent triangles, slab by slab.
#include <algorithm>
#include <cmath>

#include "render/scene.hpp"

namespace render::scene {
namespace {

struct Edge {
  geom::Vec2 lo, hi;  // lo.y < hi.y
  // Where this edge was last the left side of a span: the slab number and the span's position.
  std::size_t slab = static_cast<std::size_t>(-1);
  std::size_t slot = 0;
  double x_at(double y) const { return lo.x + (hi.x - lo.x) * (y - lo.y) / (hi.y - lo.y); }
};

constexpr std::size_t kMaxEdges = 200'000;

}  // namespace

void triangulate(std::span<const std::vector<geom::Vec2>> rings, std::vector<geom::Vec2>& out) {
  std::vector<Edge> edges;
  std::vector<double> ys;
  for (const auto& ring : rings) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n && edges.size() < kMaxEdges; ++i) {
      const geom::Vec2 p = ring[i], q = ring[(i + 1) % n];
      if (!p.is_finite() || !q.is_finite() || p.y == q.y) continue;  // horizontal edges bound no slab
      edges.push_back(p.y < q.y ? Edge{p, q} : Edge{q, p});
      ys.push_back(p.y);
      ys.push_back(q.y);
    }
  }
  if (edges.size() < 2) return;
  std::ranges::sort(ys);
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::ranges::sort(edges, {}, [](const Edge& e) { return e.lo.y; });
  std::vector<Edge*> active;
  std::vector<std::pair<double, Edge*>> crossing;
  // A span between the same two edges over several slabs is one trapezoid: the edges are straight.
  struct Open {
    Edge* l;
    const Edge* r;
    double y;
  };
  std::vector<Open> open, continued;
  auto emit = [&](const Open& o, double top) {
    const geom::Vec2 a{o.l->x_at(o.y), o.y}, bb{o.r->x_at(o.y), o.y}, c{o.r->x_at(top), top}, d{o.l->x_at(top), top};
    out.insert(out.end(), {a, bb, c, a, c, d});
  };
  std::size_t next = 0;
  for (std::size_t s = 0; s + 1 < ys.size(); ++s) {
    const double y0 = ys[s], y1 = ys[s + 1], ym = 0.5 * (y0 + y1);
    while (next < edges.size() && edges[next].lo.y <= y0) active.push_back(&edges[next++]);
    std::erase_if(active, [&](const Edge* e) { return e->hi.y <= y0; });
    crossing.clear();
    for (Edge* e : active)
      if (e->lo.y <= y0 && e->hi.y >= y1) crossing.emplace_back(e->x_at(ym), e);
    std::ranges::sort(crossing, {}, [](const auto& c) { return c.first; });
    // Even-odd: the spans between the first and second crossing, the third and fourth, ...
    continued.clear();
    for (std::size_t i = 0; i + 1 < crossing.size(); i += 2) {
      Edge* l = crossing[i].second;
      const Edge* r = crossing[i + 1].second;
      if (s > 0 && l->slab + 1 == s && open[l->slot].l == l && open[l->slot].r == r) {
        continued.push_back(open[l->slot]);
        open[l->slot].l = nullptr;
      } else {
        continued.push_back({l, r, y0});
      }
    }
    for (const Open& o : open)
      if (o.l) emit(o, y0);
    for (std::size_t i = 0; i < continued.size(); ++i) {
      continued[i].l->slab = s;
      continued[i].l->slot = i;
    }
    open.swap(continued);
  }
  for (const Open& o : open) emit(o, ys.back());
}

}  // namespace render::scene
