// The distance from a point to an object over its curve primitives.
#include "engine/cmd/modify2/entity_distance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/entity/curves.hpp"
#include "geom/curve.hpp"

namespace engine::nearest {

namespace {

using geom::Vec2;

double to_segment(Vec2 a, Vec2 b, Vec2 p) {
  const Vec2 d = b - a;
  const double dd = d.length_sq();
  const double t = dd <= 1e-18 ? 0.0 : std::clamp((p - a).dot(d) / dd, 0.0, 1.0);
  return (a + d * t - p).length();
}

double to_curve(const geom::Curve& c, Vec2 p) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  return std::visit(
      [&](const auto& g) -> double {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, geom::Segment>) {
          if (const auto* l = g.line()) return to_segment(l->start, l->end, p);
          return (geom::Arc::closest_point(*g.arc(), p) - p).length();
        } else if constexpr (std::is_same_v<T, geom::Circle>) {
          const Vec2 v = p - g.center;
          const Vec2 u = v.length() <= 1e-9 ? Vec2{1, 0} : v / v.length();
          return (g.center + u * g.radius - p).length();
        } else if constexpr (std::is_same_v<T, geom::Ellipse>) {
          return (geom::Ellipse::closest_point(g, p) - p).length();
        } else if constexpr (std::is_same_v<T, geom::Spline>) {
          const auto pts = geom::Spline::tessellate(g, 0.001);
          if (pts.size() < 2) return inf;
          double best = inf;
          for (std::size_t i = 1; i < pts.size(); ++i) best = std::min(best, to_segment(pts[i - 1], pts[i], p));
          return best;
        } else if constexpr (std::is_same_v<T, geom::Ray>) {
          const double dd = g.dir.length_sq();
          const double t = dd <= 1e-18 ? 0.0 : (p - g.base).dot(g.dir) / dd;
          return (g.base + g.dir * t - p).length();
        } else if constexpr (std::is_same_v<T, geom::Polygon>) {
          const auto& q = g.points;
          double best = inf;
          for (std::size_t i = 0; i < q.size(); ++i) best = std::min(best, to_segment(q[i], q[(i + 1) % q.size()], p));
          return best;
        } else {
          return (g.p - p).length();
        }
      },
      static_cast<const geom::Curve::variant&>(c));
}

}  // namespace

double distance_to_entity(const doc::EntityKind& kind, Vec2 p) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& c : doc::curves::entity_curves(kind)) {
    const double d = to_curve(c, p);
    if (!std::isnan(d)) best = std::min(best, d);
  }
  return best;
}

}  // namespace engine::nearest
