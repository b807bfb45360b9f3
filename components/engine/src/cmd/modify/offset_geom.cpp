// The geometry of one offset: lines, circles, arcs, rays, construction lines, polylines with bulges,
// ellipses and splines.
#include <cmath>

#include "engine/cmd/modify/offset.hpp"
#include "engine/cmd/modify/path_pieces.hpp"
#include "geom/angle.hpp"
#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"
#include "geom/polyline.hpp"
#include "geom/spline_fit.hpp"

namespace engine::offset {

using geom::Vec2;

namespace {

double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 left_normal(Vec2 d) {
  const double l = d.length();
  return l > 0 ? Vec2{-d.y / l, d.x / l} : Vec2{};
}

// A piece moved sideways, left of its direction of travel for a positive distance; none when an
// arc would shrink to nothing.
std::optional<geom::PathSegment> shifted(const geom::PathSegment& s, double d) {
  if (const auto* l = s.line()) {
    const Vec2 n = left_normal(l->end - l->start) * d;
    return geom::Line{l->start + n, l->end + n};
  }
  geom::ArcSegment a = *s.arc();
  a.radius += a.ccw ? -d : d;  // travelling counter-clockwise, the centre lies to the left
  if (!(a.radius > 1e-12)) return std::nullopt;
  return a;
}

Vec2 seg_start(const geom::PathSegment& s) { return geom::PathSegment::start_point(s); }
Vec2 seg_end(const geom::PathSegment& s) { return geom::PathSegment::end_point(s); }

void set_end(geom::PathSegment& s, Vec2 p, bool at_end) {
  if (auto* l = std::get_if<geom::Line>(&s)) {
    (at_end ? l->end : l->start) = p;
    return;
  }
  auto& a = std::get<geom::ArcSegment>(s);
  const double ang = geom::normalize_angle(std::atan2(p.y - a.center.y, p.x - a.center.x));
  // The travelled end of a clockwise arc is its start angle.
  if (at_end == a.ccw) a.end = ang;
  else a.start = ang;
}

// Consecutive pieces that no longer meet are joined at their crossing nearest the earlier one's end.
void join(geom::PathSegment& a, geom::PathSegment& b) {
  const Vec2 e = seg_end(a);
  if ((seg_start(b) - e).length() <= 1e-9) return;
  const auto hits = geom::curves::intersections(a, b, true);
  if (hits.empty()) return;
  Vec2 best = hits.front();
  for (const Vec2 h : hits)
    if ((h - e).length() < (best - e).length()) best = h;
  set_end(a, best, true);
  set_end(b, best, false);
}

// The side is judged at the piece nearest the side point, or at the given piece.
std::optional<doc::LwPolyline> offset_segments(const std::vector<geom::PathSegment>& src, bool closed, double d,
                                               Vec2 side, std::optional<std::size_t> judge_at = std::nullopt) {
  if (src.empty()) return std::nullopt;
  std::size_t nearest = 0;
  double best = INFINITY;
  for (std::size_t i = 0; i < src.size(); ++i) {
    const double dist = (geom::PathSegment::closest_point(src[i], side) - side).length();
    if (dist < best) best = dist, nearest = i;
  }
  if (judge_at) nearest = std::min(*judge_at, src.size() - 1);
  // Left or right of the direction of travel at the nearest piece.
  const geom::PathSegment& ref = src[nearest];
  const Vec2 foot = geom::PathSegment::closest_point(ref, side);
  Vec2 tangent;
  if (const auto* l = ref.line()) tangent = l->end - l->start;
  else {
    const auto* a = ref.arc();
    const Vec2 r = foot - a->center;
    tangent = a->ccw ? Vec2{-r.y, r.x} : Vec2{r.y, -r.x};
  }
  const double signed_d = cross(tangent, side - foot) >= 0 ? d : -d;
  std::vector<geom::PathSegment> out;
  for (const auto& s : src)
    if (auto o = shifted(s, signed_d)) out.push_back(*o);
  if (out.empty()) return std::nullopt;
  for (std::size_t i = 1; i < out.size(); ++i) join(out[i - 1], out[i]);
  if (closed && out.size() > 1) join(out.back(), out.front());
  doc::LwPolyline pl;
  pl.vertices = path_pieces::vertices_of(out, closed);
  pl.closed = closed;
  return pl;
}

std::vector<geom::PathSegment> chords(const std::vector<Vec2>& pts) {
  std::vector<geom::PathSegment> out;
  for (std::size_t i = 1; i < pts.size(); ++i)
    if ((pts[i] - pts[i - 1]).length() > 0) out.push_back(geom::Line{pts[i - 1], pts[i]});
  return out;
}

}  // namespace

std::optional<doc::EntityKind> offset_entity(const doc::EntityKind& kind, double d, Vec2 side) {
  if (const auto* l = std::get_if<doc::Line>(&kind)) {
    const Vec2 a = l->a.xy(), b = l->b.xy();
    if ((b - a).length() < 1e-9) return std::nullopt;
    const Vec2 n = left_normal(b - a) * (cross(b - a, side - a) >= 0 ? d : -d);
    return doc::Line{{a.x + n.x, a.y + n.y, 0}, {b.x + n.x, b.y + n.y, 0}};
  }
  auto radius_to = [&](Vec2 c, double r) { return (side - c).length() >= r ? r + d : r - d; };
  if (const auto* c = std::get_if<doc::Circle>(&kind)) {
    const double r = radius_to(c->center.xy(), c->radius);
    if (!(r > 1e-12)) return std::nullopt;
    return doc::Circle{c->center, r};
  }
  if (const auto* a = std::get_if<doc::Arc>(&kind)) {
    const double r = radius_to(a->center.xy(), a->radius);
    if (!(r > 1e-12)) return std::nullopt;
    return doc::Arc{a->center, r, geom::normalize_angle(a->start), geom::normalize_angle(a->end)};
  }
  if (const auto* rl = std::get_if<doc::Ray>(&kind)) {
    doc::Ray out = *rl;
    const Vec2 n = left_normal(rl->dir.xy()) * (cross(rl->dir.xy(), side - rl->base.xy()) >= 0 ? d : -d);
    out.base = {rl->base.x + n.x, rl->base.y + n.y, rl->base.z};
    return out;
  }
  if (const auto* xl = std::get_if<doc::XLine>(&kind)) {
    doc::XLine out = *xl;
    const Vec2 n = left_normal(xl->dir.xy()) * (cross(xl->dir.xy(), side - xl->base.xy()) >= 0 ? d : -d);
    out.base = {xl->base.x + n.x, xl->base.y + n.y, xl->base.z};
    return out;
  }
  if (const auto* pl = std::get_if<doc::LwPolyline>(&kind)) {
    std::vector<geom::PathSegment> segs;
    for (const auto& s : geom::polyline::segments(pl->vertices, pl->closed))
      if (geom::PathSegment::length(s) > 0) segs.push_back(s);
    auto out = offset_segments(segs, pl->closed, d, side);
    if (!out) return std::nullopt;
    out->const_width = pl->const_width;
    return *out;
  }
  if (const auto* el = std::get_if<doc::Ellipse>(&kind)) {
    const geom::Ellipse g{el->center.xy(), el->major.xy(), el->ratio, el->start, el->end};
    std::vector<Vec2> pts;
    geom::Ellipse::tessellate(g, 0.001 * el->major.xy().length(), pts);
    const double sweep = geom::Ellipse::sweep(g);
    const bool full = std::fabs(sweep) <= 1e-9 || std::fabs(sweep - geom::kTwoPi) <= 1e-9;
    if (full && pts.size() > 1) pts.pop_back();
    auto pieces = chords(pts);
    if (full && pts.size() > 2) pieces.push_back(geom::Line{pts.back(), pts.front()});
    auto out = offset_segments(pieces, full, d, side);
    if (!out) return std::nullopt;
    out->elevation = el->center.z;
    return *out;
  }
  if (const auto* sp = std::get_if<doc::Spline>(&kind)) {
    if (!geom::Spline::is_well_formed(*sp)) return std::nullopt;
    const auto pts = geom::Spline::tessellate(*sp, 0.001);
    if (pts.size() < 2) return std::nullopt;
    const auto pieces = chords(pts);
    auto out = offset_segments(pieces, false, d, side, pieces.size() / 2);
    if (!out) return std::nullopt;
    std::vector<Vec2> through;
    for (const auto& v : out->vertices) through.push_back(v.p);
    if (through.size() > 40) {
      std::vector<Vec2> fewer;
      for (std::size_t i = 0; i < 40; ++i) fewer.push_back(through[i * (through.size() - 1) / 40]);
      fewer.push_back(through.back());
      through = std::move(fewer);
    }
    return geom::spline_fit::fit(through, sp->closed, *sp);
  }
  return std::nullopt;
}

}  // namespace engine::offset
