#include "engine/entity_segments.hpp"

#include <cmath>

#include "geom/angle.hpp"
#include "geom/ellipse.hpp"
#include "geom/polyline.hpp"

namespace engine {

namespace {

void straight_pieces(const std::vector<geom::Vec2>& pts, std::vector<geom::PathSegment>& out) {
  for (std::size_t i = 1; i < pts.size(); ++i) out.emplace_back(geom::Line{pts[i - 1], pts[i]});
}

geom::ArcSegment arc(geom::Vec2 c, double r, double a0, double a1) {
  geom::ArcSegment s;
  s.center = c;
  s.radius = r;
  s.start = a0;
  s.end = a1;
  s.ccw = true;
  return s;
}

}  // namespace

std::optional<EntityPath> entity_segments(const doc::EntityKind& kind) {
  EntityPath p;
  const bool known = std::visit(
      doc::overloaded{
          [&](const doc::Line& l) {
            p.segments.emplace_back(geom::Line{l.a.xy(), l.b.xy()});
            return true;
          },
          [&](const doc::Circle& c) {
            const double r = std::fabs(c.radius);
            p.segments.emplace_back(arc(c.center.xy(), r, 0, geom::kPi));
            p.segments.emplace_back(arc(c.center.xy(), r, geom::kPi, 0));
            p.closed = true;
            return true;
          },
          [&](const doc::Arc& a) {
            p.segments.emplace_back(arc(a.center.xy(), std::fabs(a.radius), geom::normalize_angle(a.start),
                                        geom::normalize_angle(a.end)));
            return true;
          },
          [&](const doc::Ellipse& e) {
            const geom::Ellipse g{e.center.xy(), e.major.xy(), e.ratio, e.start, e.end};
            std::vector<geom::Vec2> pts;
            geom::Ellipse::tessellate(g, 1e-4 * e.major.xy().length(), pts);
            straight_pieces(pts, p.segments);
            const double s = geom::sweep_of(e.start, e.end);
            p.closed = s <= 1e-9 || std::fabs(s - geom::kTwoPi) <= 1e-9;
            return true;
          },
          [&](const doc::LwPolyline& pl) {
            p.segments = geom::polyline::segments(pl.vertices, pl.closed);
            p.closed = pl.closed;
            return true;
          },
          [&](const doc::Polyline3d& pl) {
            std::vector<geom::Vec2> pts;
            for (const auto& v : pl.points) pts.push_back(v.xy());
            if (pl.closed && !pts.empty()) pts.push_back(pts.front());
            straight_pieces(pts, p.segments);
            p.closed = pl.closed;
            return true;
          },
          [&](const doc::Spline& s) {
            straight_pieces(geom::Spline::tessellate(s, 1e-4), p.segments);
            p.closed = s.closed;
            return true;
          },
          [](const auto&) { return false; },
      },
      kind);
  if (!known) return std::nullopt;
  return p;
}

}  // namespace engine
