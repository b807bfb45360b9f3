// The geometry of LENGTHEN: lines, arcs, open polylines with a straight end segment, elliptical arcs and open
// splines.
#include <cmath>

#include "engine/cmd/modify/lengthen.hpp"
#include "engine/cmd/modify/spline_param.hpp"
#include "engine/entity_segments.hpp"
#include "geom/angle.hpp"
#include "geom/ellipse.hpp"
#include "geom/polyline.hpp"

namespace engine::lengthen {

using geom::Vec2;

namespace {

CommandError msg(const char* t) { return CommandError::message(t); }
const char* kNegative = "Lengthening would make the object zero length or negative.";
const char* kAngles = "Angle options apply to arcs.";

double norm(double a) {
  if (!std::isfinite(a)) return 0;
  const double n = geom::normalize_angle(a);
  return n >= geom::kTwoPi ? 0 : n;
}
double sweep(double a0, double a1) {
  const double s = norm(a1 - a0);
  return s <= 1e-9 ? geom::kTwoPi : s;
}

bool end_moves(Vec2 start, Vec2 end, std::optional<Vec2> pick) {
  return !pick || (*pick - end).length() <= (*pick - start).length();
}

bool angle_mode(const Mode& m) { return std::holds_alternative<DeltaAngle>(m) || std::holds_alternative<TotalAngle>(m); }

// The new length of a straight piece of length `ls` in a curve of length `whole`; none for angle modes.
double straight_target(const Mode& m, double whole, double ls, Vec2 fixed, Vec2 u) {
  if (const auto* d = std::get_if<DeltaLength>(&m)) return ls + d->d;
  if (const auto* p = std::get_if<Percent>(&m)) return ls + whole * p->p / 100 - whole;
  if (const auto* t = std::get_if<Total>(&m)) return ls + t->t - whole;
  return (std::get<Dynamic>(m).to - fixed).dot(u);
}

CmdResult<doc::EntityKind> line(const doc::Line& l, std::optional<Vec2> pick, const Mode& m) {
  const bool at_end = end_moves(l.a.xy(), l.b.xy(), pick);
  const doc::Vec3 f = at_end ? l.a : l.b, mv = at_end ? l.b : l.a;
  const Vec2 d = mv.xy() - f.xy();
  const double len = d.length();
  if (len <= 1e-9) return std::unexpected(msg("Zero-length line."));
  if (angle_mode(m)) return std::unexpected(msg(kAngles));
  const Vec2 u = d / len;
  const double n = straight_target(m, len, len, f.xy(), u);
  if (!(n > 1e-12) || !std::isfinite(n)) return std::unexpected(msg(kNegative));
  const Vec2 p = f.xy() + u * n;
  doc::Line out = l;
  (at_end ? out.b : out.a) = {p.x, p.y, mv.z};
  return out;
}

CmdResult<doc::EntityKind> arc(const doc::Arc& a, std::optional<Vec2> pick, const Mode& m) {
  const double r = std::fabs(a.radius), rr = std::max(r, 1e-300);
  const double a0 = norm(a.start), a1 = norm(a.end), s = sweep(a0, a1);
  const geom::Arc g{a.center.xy(), r, a0, a1};
  const bool at_end = end_moves(geom::Arc::start_point(g), geom::Arc::end_point(g), pick);
  double v = 0;
  if (const auto* d = std::get_if<DeltaLength>(&m)) v = s + d->d / rr;
  else if (const auto* da = std::get_if<DeltaAngle>(&m)) v = s + da->theta;
  else if (const auto* p = std::get_if<Percent>(&m)) v = s * p->p / 100;
  else if (const auto* t = std::get_if<Total>(&m)) v = t->t / rr;
  else if (const auto* ta = std::get_if<TotalAngle>(&m)) v = ta->theta;
  else {
    const Vec2 to = std::get<Dynamic>(m).to;
    const double ang = norm(std::atan2(to.y - a.center.y, to.x - a.center.x));
    v = at_end ? norm(ang - a0) : norm(a1 - ang);
    if (!(v > 1e-9)) v = 0;
  }
  if (!(v > 1e-12) || !(v < 6.283185306179586))
    return std::unexpected(msg("The new arc would be zero length or a full circle."));
  doc::Arc out = a;
  out.radius = r;
  if (at_end) out.start = a0, out.end = norm(a0 + v);
  else out.start = norm(a1 - v), out.end = a1;
  return out;
}

doc::LwPolyline reversed(const doc::LwPolyline& pl) {
  doc::LwPolyline out = pl;
  const auto& v = pl.vertices;
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& src = v[n - 1 - i];
    if (i + 1 < n) {
      const auto& seg = v[n - 2 - i];  // the segment now leaving vertex i
      out.vertices[i] = {src.p, -seg.bulge, seg.end_width, seg.start_width};
    } else {
      out.vertices[i] = {src.p, 0, 0, 0};
    }
  }
  return out;
}

CmdResult<doc::EntityKind> polyline(const doc::LwPolyline& pl, std::optional<Vec2> pick, const Mode& m) {
  const auto& v = pl.vertices;
  const bool at_end = end_moves(v.front().p, v.back().p, pick);
  doc::LwPolyline work = at_end ? pl : reversed(pl);
  double whole = 0;
  for (const auto& s : geom::polyline::segments(work.vertices, false)) whole += geom::PathSegment::length(s);
  auto& f = work.vertices[work.vertices.size() - 2];
  auto& mv = work.vertices.back();
  if (std::fabs(f.bulge) > 1e-12)
    return std::unexpected(msg("The end segment is an arc; explode the polyline or use an open line end."));
  const double ls = (mv.p - f.p).length();
  if (ls <= 1e-9) return std::unexpected(msg("Zero-length end segment."));
  if (angle_mode(m)) return std::unexpected(msg(kAngles));
  const Vec2 u = (mv.p - f.p) / ls;
  const double n = straight_target(m, whole, ls, f.p, u);
  if (!(n > 1e-12) || !std::isfinite(n)) return std::unexpected(msg(kNegative));
  mv.p = f.p + u * n;
  return at_end ? work : reversed(work);
}

CmdResult<doc::EntityKind> elliptical(const doc::Ellipse& e, std::optional<Vec2> pick, const Mode& m) {
  const double raw = norm(e.end - e.start);
  if (raw <= 1e-9 || std::fabs(raw - geom::kTwoPi) <= 1e-9) return std::unexpected(msg("Cannot lengthen a closed ellipse."));
  if (angle_mode(m)) return std::unexpected(msg(kAngles));
  const geom::Ellipse g{e.center.xy(), e.major.xy(), e.ratio, e.start, e.end};
  const bool at_end = end_moves(geom::Ellipse::point_at(g, e.start), geom::Ellipse::point_at(g, e.end), pick);
  doc::Ellipse out = e;
  out.center.z = 0;
  out.major.z = 0;
  if (const auto* dyn = std::get_if<Dynamic>(&m)) {
    const double a = geom::Ellipse::param_of_point(g, dyn->to);
    const double s = at_end ? norm(a - e.start) : norm(e.end - a);
    if (!(s > 1e-9) || !(s < geom::kTwoPi - 1e-9)) return std::unexpected(msg(kNegative));
    (at_end ? out.end : out.start) = a;
    return out;
  }
  const double lc = geom::Ellipse::arc_length(g);
  double t = 0;
  if (const auto* d = std::get_if<DeltaLength>(&m)) t = lc + d->d;
  else if (const auto* p = std::get_if<Percent>(&m)) t = lc * p->p / 100;
  else t = std::get<Total>(m).t;
  if (!(t > 1e-12) || !std::isfinite(t)) return std::unexpected(msg(kNegative));
  const geom::Ellipse whole{g.center, g.major, g.ratio, 0.0, geom::kTwoPi};
  const double lf = geom::Ellipse::arc_length(whole);
  if (t >= lf - std::max(lf, 1.0) * 1e-9)
    return std::unexpected(msg("The new elliptical arc would be a full ellipse or longer."));
  const auto q = geom::Ellipse::param_at_length(g, at_end ? e.start : e.end, at_end ? t : -t);
  if (!q) return std::unexpected(msg(kNegative));
  (at_end ? out.end : out.start) = norm(*q);
  return out;
}

CmdResult<doc::EntityKind> spline(const doc::Spline& sp, std::optional<Vec2> pick, const Mode& m) {
  if (sp.closed) return std::unexpected(msg("Cannot lengthen a closed spline."));
  if (!spline_param::valid(sp)) return std::unexpected(msg("Invalid spline."));
  if (angle_mode(m)) return std::unexpected(msg(kAngles));
  const auto [t0, t1] = spline_param::domain(sp);
  const Vec2 q0 = geom::Spline::point_at(sp, t0), q1 = geom::Spline::point_at(sp, t1);
  const bool at_end = end_moves(q0, q1, pick);
  double lc = geom::Spline::length_between(sp, t0, t1);
  if (!std::isfinite(lc)) lc = 0;
  double target = 0;
  if (const auto* d = std::get_if<DeltaLength>(&m)) {
    target = lc + d->d;
  } else if (const auto* p = std::get_if<Percent>(&m)) {
    target = lc * p->p / 100;
  } else if (const auto* t = std::get_if<Total>(&m)) {
    target = t->t;
  } else {
    // Past the moving end along its tangent the spline grows straight; elsewhere it ends at the nearest point.
    const Vec2 to = std::get<Dynamic>(m).to;
    const double e = at_end ? t1 : t0;
    const Vec2 q = at_end ? q1 : q0;
    const Vec2 tangent = geom::Spline::unit_tangent_at(sp, e) * (at_end ? 1.0 : -1.0);
    const double c = spline_param::nearest(sp, to);
    if (std::fabs(c - e) <= (t1 - t0) * 1e-9 && tangent.dot(to - q) > 1e-9) {
      target = lc + tangent.dot(to - q);
    } else {
      target = at_end ? geom::Spline::length_between(sp, t0, c) : geom::Spline::length_between(sp, c, t1);
      if (!std::isfinite(target)) target = 0;
    }
  }
  if (!(target > 1e-9) || !std::isfinite(target)) return std::unexpected(msg(kNegative));
  std::optional<geom::Spline> out;
  if (target > lc + 1e-12) {
    out = geom::Spline::extended(sp, at_end, target - lc);
  } else if (target >= lc - 1e-12) {
    return doc::EntityKind{sp};
  } else if (at_end) {
    out = geom::Spline::trimmed(sp, t0, geom::Spline::param_at_length(sp, t0, target));
  } else {
    out = geom::Spline::trimmed(sp, geom::Spline::param_at_length(sp, t1, -target), t1);
  }
  if (!out) return std::unexpected(msg("Cannot lengthen that spline."));
  return doc::EntityKind{std::move(*out)};
}

}  // namespace

CmdResult<doc::EntityKind> lengthen_geometry(const doc::EntityKind& kind, std::optional<Vec2> pick, const Mode& m) {
  if (const auto* l = std::get_if<doc::Line>(&kind)) return line(*l, pick, m);
  if (const auto* a = std::get_if<doc::Arc>(&kind)) return arc(*a, pick, m);
  if (const auto* e = std::get_if<doc::Ellipse>(&kind)) return elliptical(*e, pick, m);
  if (const auto* pl = std::get_if<doc::LwPolyline>(&kind); pl && !pl->closed && pl->vertices.size() >= 2)
    return polyline(*pl, pick, m);
  if (const auto* sp = std::get_if<doc::Spline>(&kind)) return spline(*sp, pick, m);
  return std::unexpected(msg("Select a line, arc, open polyline, elliptical arc or open spline."));
}

std::optional<Measured> measure_curve(const doc::EntityKind& kind) {
  if (const auto* a = std::get_if<doc::Arc>(&kind)) {
    const double s = sweep(norm(a->start), norm(a->end));
    return Measured{std::fabs(a->radius) * s, s};
  }
  if (const auto* e = std::get_if<doc::Ellipse>(&kind))
    return Measured{geom::Ellipse::arc_length({e->center.xy(), e->major.xy(), e->ratio, e->start, e->end}), {}};
  if (const auto* sp = std::get_if<doc::Spline>(&kind); sp && spline_param::valid(*sp)) {
    const auto [t0, t1] = spline_param::domain(*sp);
    const double len = geom::Spline::length_between(*sp, t0, t1);
    return Measured{std::isfinite(len) ? len : 0.0, {}};
  }
  const auto path = entity_segments(kind);
  if (!path) return std::nullopt;
  double len = 0;
  for (const auto& s : path->segments) len += geom::PathSegment::length(s);
  return Measured{len, {}};
}

}  // namespace engine::lengthen
