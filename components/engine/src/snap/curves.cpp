// Snap-side operations on curve primitives: mapping by a placement, aperture and box tests, pieces.
#include <cmath>
#include <limits>

#include "engine/snap/snap.hpp"
#include "geom/angle.hpp"

namespace engine::snap {

using geom::Vec2;

namespace {

constexpr double kFullArcEnd = 6.283185307178586;  // 2π less 1e-12: a full circle as an arc piece
constexpr double kLongLine = 10'000'000.0;

bool valid(const geom::Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }
bool finite(const geom::Extents& b) { return b.min.is_finite() && b.max.is_finite(); }
bool overlaps(const geom::Extents& a, const geom::Extents& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

geom::Extents box_of(Vec2 a, Vec2 b) {
  geom::Extents e;
  e.include_point(a);
  e.include_point(b);
  return e;
}

geom::Extents piece_bounds(const geom::PathSegment& p) {
  if (const auto* l = p.line()) return box_of(l->start, l->end);
  return geom::Arc::bounds(*p.arc());
}

void segments_of(const std::vector<Vec2>& pts, std::vector<geom::PathSegment>& out) {
  for (std::size_t i = 1; i < pts.size(); ++i) out.emplace_back(geom::Line{pts[i - 1], pts[i]});
}

geom::Ellipse circle_as_ellipse(Vec2 c, double r, double start, double end) { return {c, {r, 0}, 1.0, start, end}; }

}  // namespace

geom::Curve transformed(const geom::Curve& curve, const geom::Affine2& m) {
  const Vec2 col0{m.a, m.b}, col1{m.c, m.d};
  const double l0 = col0.length(), l1 = col1.length();
  const double mx = std::fmax(l0, l1), eps = mx * 1e-9;
  const bool similarity = std::fabs(l0 - l1) <= eps && l0 > 0 && std::fabs(col0.dot(col1)) <= mx * eps;
  const bool reverses = col0.y * col1.x > col0.x * col1.y;
  return std::visit(
      doc::overloaded{
          [&](const geom::Segment& s) -> geom::Curve {
            if (const auto* l = s.line()) return geom::Segment{geom::Line{m.apply(l->start), m.apply(l->end)}};
            const geom::ArcSegment& a = *s.arc();
            if (!similarity)
              return geom::Ellipse::transformed(circle_as_ellipse(a.center, a.radius, a.start, a.end), m);
            geom::ArcSegment out;
            out.center = m.apply(a.center);
            out.radius = std::fabs(a.radius * l0);
            const Vec2 ps = m.apply(geom::Arc::point_at_angle(a, a.start)) - out.center;
            const Vec2 pe = m.apply(geom::Arc::point_at_angle(a, a.end)) - out.center;
            out.start = geom::normalize_angle(std::atan2(ps.y, ps.x));
            out.end = geom::normalize_angle(std::atan2(pe.y, pe.x));
            out.ccw = a.ccw;
            if (reverses) {
              std::swap(out.start, out.end);
              out.ccw = !out.ccw;
            }
            return geom::Segment{out};
          },
          [&](const geom::Circle& c) -> geom::Curve {
            if (similarity) return geom::Circle{m.apply(c.center), std::fabs(c.radius * l0)};
            return geom::Ellipse::transformed(circle_as_ellipse(c.center, c.radius, 0, geom::kTwoPi), m);
          },
          [&](const geom::Ellipse& e) -> geom::Curve { return geom::Ellipse::transformed(e, m); },
          [&](const geom::Spline& s) -> geom::Curve {
            geom::Spline out = s;
            for (auto& p : out.control) p = m.apply(p);
            for (auto& p : out.fit) p = m.apply(p);
            return out;
          },
          [&](const geom::Point& p) -> geom::Curve { return geom::Point{m.apply(p.p)}; },
          [&](const geom::Ray& r) -> geom::Curve {
            const Vec2 d = m.apply_vec(r.dir);
            const double len = d.length();
            return geom::Ray{m.apply(r.base), len > 1e-9 ? d / len : Vec2{}, r.one_sided};
          },
          [&](const geom::Polygon& p) -> geom::Curve {
            geom::Polygon out;
            out.points.reserve(p.points.size());
            for (const Vec2 q : p.points) out.points.push_back(m.apply(q));
            return out;
          },
      },
      static_cast<const geom::Curve::variant&>(curve));
}

bool meets_aperture(const geom::Curve& curve, const geom::Extents& square, double aperture) {
  if (std::holds_alternative<geom::Ray>(curve)) return true;
  geom::Extents b = std::visit(
      doc::overloaded{
          [](const geom::Segment& s) { return piece_bounds(s); },
          [](const geom::Circle& c) {
            return box_of(c.center - Vec2{c.radius, c.radius}, c.center + Vec2{c.radius, c.radius});
          },
          [](const geom::Ellipse& e) { return geom::Ellipse::bounds(e); },
          [](const geom::Spline& s) {
            geom::Extents e;
            for (const Vec2 p : s.control) e.include_point(p);
            return e;
          },
          [](const geom::Point& p) { return box_of(p.p, p.p); },
          [](const geom::Ray&) { return geom::Extents{}; },
          [](const geom::Polygon& p) {
            geom::Extents e;
            for (const Vec2 q : p.points) e.include_point(q);
            return e;
          },
      },
      static_cast<const geom::Curve::variant&>(curve));
  if (!valid(b) || !valid(square)) return false;
  b = {{b.min.x - aperture, b.min.y - aperture}, {b.max.x + aperture, b.max.y + aperture}};
  return overlaps(b, square);
}

std::vector<geom::PathSegment> pieces(const geom::Curve& curve) {
  std::vector<geom::PathSegment> out;
  std::visit(doc::overloaded{
                 [&](const geom::Segment& s) { out.push_back(s); },
                 [&](const geom::Circle& c) {
                   geom::ArcSegment a;
                   a.center = c.center;
                   a.radius = std::fabs(c.radius);
                   a.start = a.end = 0.0;
                   a.ccw = true;
                   out.emplace_back(a);
                 },
                 [&](const geom::Ellipse& e) {
                   std::vector<Vec2> pts;
                   geom::Ellipse::tessellate(e, 0.001 * e.major.length(), pts);
                   segments_of(pts, out);
                 },
                 [&](const geom::Spline& s) { segments_of(geom::Spline::tessellate(s, 0.001), out); },
                 [](const geom::Point&) {},
                 [&](const geom::Ray& r) {
                   out.emplace_back(geom::Line{r.base - r.dir * kLongLine, r.base + r.dir * kLongLine});
                 },
                 [&](const geom::Polygon& p) {
                   const std::size_t n = p.points.size();
                   for (std::size_t i = 0; i < n; ++i) out.emplace_back(geom::Line{p.points[i], p.points[(i + 1) % n]});
                 },
             },
             static_cast<const geom::Curve::variant&>(curve));
  return out;
}

geom::PathSegment full_circle_normalised(const geom::PathSegment& p) {
  const auto* a = p.arc();
  if (a == nullptr || std::fabs(a->end - a->start) >= 1e-15) return p;
  geom::ArcSegment out = *a;
  out.start = 0.0;
  out.end = kFullArcEnd;
  return out;
}

bool meets_box(const geom::PathSegment& piece, const std::optional<geom::Extents>& box) {
  if (!box) return true;
  const geom::Extents b = piece_bounds(piece);
  if (!valid(b) || !finite(b)) return true;
  constexpr double kMax = std::numeric_limits<double>::max();
  double w = b.max.x - b.min.x, h = b.max.y - b.min.y;
  if (std::isinf(w)) w = kMax;
  if (std::isinf(h)) h = kMax;
  const double g = std::fmax(1.0, std::fmax(std::fmax(std::fmax(std::fabs(b.min.x), std::fabs(b.min.y)),
                                                      std::fmax(std::fabs(b.max.x), std::fabs(b.max.y))),
                                            std::fmax(w, h))) *
                   1e-9;
  const geom::Extents grown{{b.min.x - g, b.min.y - g}, {b.max.x + g, b.max.y + g}};
  return valid(*box) && overlaps(grown, *box);
}

}  // namespace engine::snap
