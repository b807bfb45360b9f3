// The geometry of tracking lines: validity, range, the closest point to the cursor, pieces, and the
// sameness of acquirable points.
#include <cmath>

#include "engine/snap/snap.hpp"
#include "engine/snap/tracking.hpp"
#include "geom/angle.hpp"
#include "geom/ellipse.hpp"

namespace engine {

using geom::Vec2;

namespace {

bool finite(double v) { return std::isfinite(v); }

Vec2 minor_of(const TrackEllipse& e) { return Vec2{-e.major.y, e.major.x} * e.ratio; }
Vec2 ellipse_at(const TrackEllipse& e, double t) { return e.center + e.major * std::cos(t) + minor_of(e) * std::sin(t); }

double ellipse_param(const TrackEllipse& e, Vec2 p) {
  const double r = e.major.length();
  if (r < 1e-9) return 0.0;
  const Vec2 u = e.major / r, q = p - e.center;
  return geom::normalize_angle(std::atan2(q.dot({-u.y, u.x}) / std::fmax(r * e.ratio, 1e-9), q.dot(u) / r));
}

bool same_point(Vec2 p, Vec2 q) { return (p - q).length() <= (std::fmax(p.length(), q.length()) + 1) * 1e-9; }

bool same_line(Vec2 ap, Vec2 ad, Vec2 bp, Vec2 bd) {
  return std::fabs(bd.y * ad.x - bd.x * ad.y) < 1e-9 &&
         std::fabs(ad.y * (ap.x - bp.x) - ad.x * (ap.y - bp.y)) <= (ap.length() + 1) * 1e-9;
}

}  // namespace

bool TrackCurve::is_valid(const TrackCurve& c) {
  return std::visit(doc::overloaded{
                        [](const TrackRay& r) { return r.origin.is_finite() && r.dir.is_finite() && !(r.dir == Vec2{}); },
                        [](const TrackLineGeom& l) { return l.point.is_finite() && l.dir.is_finite() && !(l.dir == Vec2{}); },
                        [](const TrackCircle& ci) { return ci.center.is_finite() && finite(ci.radius) && ci.radius > 1e-9; },
                        [](const TrackEllipse& e) {
                          return e.center.is_finite() && e.major.is_finite() && e.major.length() > 1e-9 &&
                                 finite(e.ratio) && e.ratio > 1e-9 && e.ratio <= 1e9;
                        },
                    },
                    static_cast<const TrackCurve::variant&>(c));
}

bool TrackCurve::contains_point(const TrackCurve& c, Vec2 p) {
  return std::visit(doc::overloaded{
                        [&](const TrackRay& r) { return (p - r.origin).dot(r.dir) >= -1e-9; },
                        [](const TrackLineGeom&) { return true; },
                        [&](const TrackCircle& ci) {
                          if (!ci.arc) return true;
                          const Vec2 v = p - ci.center;
                          return snap::in_sweep(std::atan2(v.y, v.x), ci.start, ci.end);
                        },
                        [&](const TrackEllipse& e) { return !e.arc || snap::in_sweep(ellipse_param(e, p), e.start, e.end); },
                    },
                    static_cast<const TrackCurve::variant&>(c));
}

std::optional<Vec2> TrackCurve::closest_point(const TrackCurve& c, Vec2 p) {
  std::optional<Vec2> q = std::visit(
      doc::overloaded{
          [&](const TrackRay& r) -> std::optional<Vec2> {
            const double s = (p - r.origin).dot(r.dir);
            if (!(s > 0)) return std::nullopt;
            return r.origin + r.dir * s;
          },
          [&](const TrackLineGeom& l) -> std::optional<Vec2> { return l.point + l.dir * (p - l.point).dot(l.dir); },
          [&](const TrackCircle& ci) -> std::optional<Vec2> {
            const Vec2 v = p - ci.center;
            const double len = v.length();
            if (!(len > 1e-9)) return std::nullopt;
            return ci.center + v * (ci.radius / len);
          },
          [&](const TrackEllipse& e) -> std::optional<Vec2> {
            const geom::Ellipse g{e.center, e.major, e.ratio, e.arc ? e.start : 0.0, e.arc ? e.end : geom::kTwoPi};
            double t = ellipse_param(e, geom::Ellipse::nearest_on_flattening(g, p));
            const Vec2 N = minor_of(e);
            Vec2 at = ellipse_at(e, t);
            for (int i = 0; i < 8; ++i) {
              at = ellipse_at(e, t);
              const Vec2 d = e.major * -std::sin(t) + N * std::cos(t);
              const double f = d.dot(at - p);
              const double fp = d.length_sq() + (e.center - at).dot(at - p);
              const double nt = t - f / fp;
              if (!std::isfinite(nt)) return at;
              t = nt;
              if (std::fabs(fp) < 1e-300) return at;
              at = ellipse_at(e, t);
            }
            return at;
          },
      },
      static_cast<const TrackCurve::variant&>(c));
  if (!q || !q->is_finite() || !contains_point(c, *q)) return std::nullopt;
  return q;
}

std::vector<geom::PathSegment> TrackCurve::pieces(const TrackCurve& c) {
  std::vector<geom::PathSegment> out;
  std::visit(doc::overloaded{
                 [&](const TrackRay& r) { out.emplace_back(geom::Line{r.origin, r.origin + r.dir}); },
                 [&](const TrackLineGeom& l) { out.emplace_back(geom::Line{l.point, l.point + l.dir}); },
                 [&](const TrackCircle& ci) {
                   geom::ArcSegment a;
                   a.center = ci.center;
                   a.radius = std::fabs(ci.radius);
                   a.start = 0;
                   a.end = geom::kPi;
                   a.ccw = true;
                   out.emplace_back(a);
                 },
                 [&](const TrackEllipse& e) {
                   const geom::Ellipse g{e.center, e.major, e.ratio, e.arc ? e.start : 0.0, e.arc ? e.end : geom::kTwoPi};
                   std::vector<Vec2> pts;
                   geom::Ellipse::tessellate(g, 0.001 * e.major.length(), pts);
                   for (std::size_t i = 1; i < pts.size(); ++i) out.emplace_back(geom::Line{pts[i - 1], pts[i]});
                 },
             },
             static_cast<const TrackCurve::variant&>(c));
  return out;
}

bool TrackPoint::same_as(const TrackPoint& a, const TrackPoint& b) {
  if (a.index() != b.index()) return false;
  if (const auto* s = std::get_if<TrackSnapped>(&a)) return same_point(s->point, std::get<TrackSnapped>(b).point);
  if (const auto* t = std::get_if<TrackTemporary>(&a)) return same_point(t->point, std::get<TrackTemporary>(b).point);
  if (const auto* p = std::get_if<TrackParallel>(&a)) {
    const auto& q = std::get<TrackParallel>(b);
    return same_line(p->point, p->dir, q.point, q.dir);
  }
  const auto& ca = std::get<TrackApparent>(a).curve;
  const auto& cb = std::get<TrackApparent>(b).curve;
  if (const auto* x = std::get_if<TrackCircle>(&ca)) {
    const auto* y = std::get_if<TrackCircle>(&cb);
    return y && (x->center - y->center).length() <= (x->center.length() + 1) * 1e-9 &&
           std::fabs(x->radius - y->radius) <= (x->radius + 1) * 1e-9;
  }
  if (const auto* x = std::get_if<TrackLineGeom>(&ca)) {
    const auto* y = std::get_if<TrackLineGeom>(&cb);
    return y && same_line(x->point, x->dir, y->point, y->dir);
  }
  return false;
}

std::optional<std::vector<doc::EntityKind>> polyline_pieces_to_entities(const std::vector<geom::PathSegment>& pieces,
                                                                        const geom::Affine2& m, double z) {
  std::vector<doc::EntityKind> out;
  for (const auto& piece : pieces) {
    if (const auto* l = piece.line()) {
      const Vec2 a = m.apply(l->start), b = m.apply(l->end);
      out.emplace_back(doc::Line{{a.x, a.y, z}, {b.x, b.y, z}});
      continue;
    }
    const auto* a = piece.arc();
    const geom::Ellipse e = geom::Ellipse::transformed({a->center, {a->radius, 0}, 1.0, a->start, a->end}, m);
    const double len = e.major.length();
    if (!std::isfinite(len) || !(len > 0) || !std::isfinite(e.ratio) || !(e.ratio > 0)) return std::nullopt;
    doc::Ellipse out_e;
    out_e.center = {e.center.x, e.center.y, z};
    out_e.major = {e.major.x, e.major.y, 0};
    out_e.ratio = e.ratio;
    out_e.start = e.start;
    out_e.end = e.end;
    out.emplace_back(out_e);
  }
  return out;
}

namespace track {

std::vector<TrackLineNear> near_lines(const std::vector<TrackLine>& lines, Vec2 p, double reach, double tol) {
  std::vector<TrackLineNear> out;
  for (const auto& l : lines) {
    const auto q = TrackCurve::closest_point(l.curve, p);
    if (!q) continue;
    const double d = (*q - p).length();
    if (d <= reach && (*q - l.anchor).length() > tol) out.push_back({&l, *q, d});
    if (out.size() >= 64) break;
  }
  return out;
}

}  // namespace track
}  // namespace engine
