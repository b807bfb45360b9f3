// One object trimmed at a pick or extended to the nearest edge ahead: lines, arcs, circles, polylines
// and (through trim_extend_curves) ellipses.
#include <algorithm>
#include <cmath>

#include "engine/cmd/modify/trim_extend.hpp"
#include "engine/cmd/modify/path_pieces.hpp"
#include "engine/cmd/modify/work_space.hpp"
#include "engine/entity_guards.hpp"
#include "engine/entity_segments.hpp"
#include "geom/angle.hpp"
#include "geom/intersect.hpp"
#include "geom/polyline.hpp"
#include "trim_extend_curves.hpp"

namespace engine::trimextend {

using geom::Vec2;

namespace {

constexpr double kEps = 1e-9;

// The segments of every edge but the object itself.
std::vector<geom::PathSegment> edge_segments(const Session& s, doc::Handle self, const EdgeOptions& opts) {
  const OpenDocument& od = *s.current();
  const doc::Drawing& d = *od.drawing;
  std::vector<geom::PathSegment> out;
  auto take = [&](const doc::Entity& e) {
    if (e.handle == self) return;
    if (auto path = entity_segments(e.kind)) out.insert(out.end(), path->segments.begin(), path->segments.end());
  };
  if (opts.edges) {
    for (const doc::Handle h : *opts.edges)
      if (const doc::EntityPtr e = find_entity(d, h)) take(*e);
    return out;
  }
  const doc::EntityStore* store = d.space(modify::work_space(od));
  if (store == nullptr) return out;
  for (const auto& e : *store) take(*e);
  return out;
}

double scale_of(Vec2 p) { return std::max({1.0, std::fabs(p.x), std::fabs(p.y)}); }

// Points where the object's whole line or circle meets the edges (extended when asked).
std::vector<Vec2> hits(const geom::PathSegment& carrier, const std::vector<geom::PathSegment>& edges, bool extend_edges) {
  std::vector<Vec2> out;
  for (const auto& e : edges)
    for (const Vec2 p : geom::curves::intersections(carrier, e, true)) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      if (!extend_edges && (geom::PathSegment::closest_point(e, p) - p).length() > kEps * scale_of(p)) continue;
      out.push_back(p);
    }
  return out;
}

double line_param(const doc::Line& l, Vec2 p) {
  const Vec2 a = l.a.xy(), d = l.b.xy() - a;
  const double len2 = d.x * d.x + d.y * d.y;
  return len2 > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2 : 0.0;
}

doc::Vec3 line_point(const doc::Line& l, double t) {
  return {l.a.x + (l.b.x - l.a.x) * t, l.a.y + (l.b.y - l.a.y) * t, l.a.z + (l.b.z - l.a.z) * t};
}

double angle_at(Vec2 c, Vec2 p) { return geom::normalize_angle(std::atan2(p.y - c.y, p.x - c.x)); }
double ccw(double from, double to) { return geom::normalize_angle(to - from); }

geom::PathSegment carrier_of_circle(Vec2 c, double r) { return geom::ArcSegment{{c, r, 0.0, 0.0}, true}; }

const char* kNoCut = "Object does not intersect a cutting edge.";
const char* kOnCut = "The pick is on the cut: nothing to trim.";

struct Neighbours {
  std::optional<double> lo, hi;
};

// The cuts on either side of the pick's parameter along an open curve.
CmdResult<Neighbours> neighbours(const std::vector<double>& cuts, double at) {
  if (cuts.empty()) return std::unexpected(CommandError::message(kNoCut));
  Neighbours n;
  for (const double t : cuts) {
    if (std::fabs(t - at) <= kEps) return std::unexpected(CommandError::message(kOnCut));
    if (t < at && (!n.lo || t > *n.lo)) n.lo = t;
    if (t > at && (!n.hi || t < *n.hi)) n.hi = t;
  }
  return n;
}

CmdResult<std::vector<doc::EntityKind>> trim_line(const doc::Line& l, Vec2 pick, const std::vector<Vec2>& pts) {
  std::vector<double> cuts;
  for (const Vec2 p : pts) {
    const double t = line_param(l, p);
    if (t > kEps && t < 1 - kEps) cuts.push_back(t);
  }
  auto n = neighbours(cuts, line_param(l, pick));
  if (!n) return std::unexpected(n.error());
  std::vector<doc::EntityKind> out;
  if (n->lo) out.push_back(doc::Line{l.a, line_point(l, *n->lo)});
  if (n->hi) out.push_back(doc::Line{line_point(l, *n->hi), l.b});
  return out;
}

CmdResult<std::vector<doc::EntityKind>> trim_arc(const doc::Arc& a, Vec2 pick, const std::vector<Vec2>& pts) {
  const Vec2 c = a.center.xy();
  const double sweep = geom::Arc::sweep({c, a.radius, a.start, a.end});
  std::vector<double> cuts;
  for (const Vec2 p : pts) {
    const double r = ccw(a.start, angle_at(c, p));
    if (r > kEps && r < sweep - kEps) cuts.push_back(r);
  }
  double rp = ccw(a.start, angle_at(c, pick));
  if (rp > sweep) rp = rp > sweep + (geom::kTwoPi - sweep) / 2 ? 0.0 : sweep;  // off the arc: its nearer end
  auto n = neighbours(cuts, rp);
  if (!n) return std::unexpected(n.error());
  const auto [lo, hi] = *n;
  std::vector<doc::EntityKind> out;
  auto arc = [&](double s, double e) {
    return doc::Arc{a.center, a.radius, geom::normalize_angle(s), geom::normalize_angle(e)};
  };
  if (lo) out.push_back(arc(a.start, a.start + *lo));
  if (hi) out.push_back(arc(a.start + *hi, a.end));
  return out;
}

CmdResult<std::vector<doc::EntityKind>> trim_circle(const doc::Circle& ci, Vec2 pick, const std::vector<Vec2>& pts) {
  const Vec2 c = ci.center.xy();
  std::vector<double> cuts;
  for (const Vec2 p : pts) {
    const double ang = angle_at(c, p);
    if (std::none_of(cuts.begin(), cuts.end(), [&](double x) { return std::fabs(x - ang) <= kEps; }))
      cuts.push_back(ang);
  }
  if (cuts.size() < 2) return std::unexpected(CommandError::message("Circle must intersect cutting edges at two or more points."));
  const double ap = angle_at(c, pick);
  double before = geom::kTwoPi, after = geom::kTwoPi;
  double lo = 0, hi = 0;
  for (const double x : cuts) {
    const double fwd = ccw(ap, x), back = ccw(x, ap);
    if (fwd <= kEps || back <= kEps) return std::unexpected(CommandError::message(kOnCut));
    if (fwd < after) after = fwd, hi = x;
    if (back < before) before = back, lo = x;
  }
  return std::vector<doc::EntityKind>{doc::Arc{ci.center, ci.radius, hi, lo}};
}

std::vector<geom::PathSegment> pline_path(const doc::LwPolyline& pl) {
  std::vector<geom::PathSegment> out;
  for (const auto& s : geom::polyline::segments(pl.vertices, pl.closed))
    if (geom::PathSegment::length(s) > 0) out.push_back(s);
  return out;
}

// Path parameters where the pieces themselves (not their carriers) meet the edges.
std::vector<double> pline_cuts(const std::vector<geom::PathSegment>& path, const std::vector<geom::PathSegment>& edges,
                               bool extend_edges) {
  std::vector<double> out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    geom::PathSegment carrier = path[i];
    if (auto* a = std::get_if<geom::ArcSegment>(&carrier)) a->start = a->end = 0;
    for (const Vec2 p : hits(carrier, edges, extend_edges)) {
      if ((geom::PathSegment::closest_point(path[i], p) - p).length() > kEps * scale_of(p)) continue;
      out.push_back(static_cast<double>(i) + path_pieces::fraction_of(path[i], p));
    }
  }
  return out;
}

doc::LwPolyline pline_from(const doc::LwPolyline& src, const std::vector<geom::PathSegment>& pieces) {
  doc::LwPolyline pl = src;
  pl.closed = false;
  pl.vertices = path_pieces::vertices_of(pieces, false);
  return pl;
}

CmdResult<std::vector<doc::EntityKind>> trim_pline(const doc::LwPolyline& pl, Vec2 pick,
                                                   const std::vector<geom::PathSegment>& edges, bool extend_edges) {
  const auto path = pline_path(pl);
  if (path.empty()) return std::unexpected(CommandError::message("Cannot trim that object."));
  const double n = static_cast<double>(path.size());
  std::vector<double> cuts;
  for (const double t : pline_cuts(path, edges, extend_edges))
    if (pl.closed || (t > kEps && t < n - kEps)) cuts.push_back(t >= n - kEps ? 0.0 : t);
  const double at = path_pieces::nearest_param(path, pick);
  if (!pl.closed) {
    auto nb = neighbours(cuts, at);
    if (!nb) return std::unexpected(nb.error());
    std::vector<doc::EntityKind> out;
    if (nb->lo) out.push_back(pline_from(pl, path_pieces::between(path, 0, *nb->lo)));
    if (nb->hi) out.push_back(pline_from(pl, path_pieces::between(path, *nb->hi, n)));
    return out;
  }
  std::vector<double> distinct;
  for (const double t : cuts)
    if (std::none_of(distinct.begin(), distinct.end(), [&](double x) { return std::fabs(x - t) <= kEps; }))
      distinct.push_back(t);
  if (distinct.size() < 2) return std::unexpected(CommandError::message("Curve must intersect cutting edges at least twice."));
  double after = INFINITY, before = INFINITY, hi = 0, lo = 0;
  for (const double t : distinct) {
    const double fwd = std::fmod(t - at + 2 * n, n), back = std::fmod(at - t + 2 * n, n);
    if (fwd <= kEps || back <= kEps) return std::unexpected(CommandError::message(kOnCut));
    if (fwd < after) after = fwd, hi = t;
    if (back < before) before = back, lo = t;
  }
  return std::vector<doc::EntityKind>{pline_from(pl, path_pieces::between(path, hi, lo <= hi ? lo + n : lo))};
}

// The open polyline lengthened at the end on the pick's side of its middle to the nearest edge ahead.
CmdResult<doc::LwPolyline> extend_pline(const doc::LwPolyline& pl, Vec2 pick, const std::vector<geom::PathSegment>& edges,
                                        bool extend_edges) {
  if (pl.closed) return std::unexpected(CommandError::message("Cannot extend a closed polyline."));
  auto path = pline_path(pl);
  if (path.empty()) return std::unexpected(CommandError::message("Cannot extend that object."));
  const bool at_end = path_pieces::nearest_param(path, pick) >= static_cast<double>(path.size()) / 2;
  geom::PathSegment& s = at_end ? path.back() : path.front();
  std::optional<double> best;  // how far beyond the end: a line fraction or an angle
  if (const auto* l = s.line()) {
    const doc::Line as_line{{l->start.x, l->start.y, 0}, {l->end.x, l->end.y, 0}};
    for (const Vec2 p : hits(*l, edges, extend_edges)) {
      const double t = line_param(as_line, p);
      const double beyond = at_end ? t - 1 : -t;
      if (beyond > kEps && (!best || beyond < *best)) best = beyond;
    }
    if (!best) return std::unexpected(CommandError::message("Object does not intersect an edge."));
    s = at_end ? geom::PathSegment(geom::Line{l->start, l->start + (l->end - l->start) * (1 + *best)})
               : geom::PathSegment(geom::Line{l->end + (l->start - l->end) * (1 + *best), l->end});
  } else {
    geom::ArcSegment a = *s.arc();
    const double gap = geom::kTwoPi - geom::Arc::sweep(a);
    // The travelled end of the arc moves on in its own direction of travel.
    const bool grow_end_angle = at_end == a.ccw;
    for (const Vec2 p : hits(carrier_of_circle(a.center, a.radius), edges, extend_edges)) {
      const double ang = angle_at(a.center, p);
      const double delta = grow_end_angle ? ccw(a.end, ang) : ccw(ang, a.start);
      if (delta > kEps && delta < gap - kEps && (!best || delta < *best)) best = delta;
    }
    if (!best) return std::unexpected(CommandError::message("Object does not intersect an edge."));
    if (grow_end_angle) a.end = geom::normalize_angle(a.end + *best);
    else a.start = geom::normalize_angle(a.start - *best);
    s = a;
  }
  return pline_from(pl, path);
}

CmdResult<doc::EntityPtr> editable(const Session& s, doc::Handle h) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::EntityPtr e = find_entity(*s.current()->drawing, h);
  if (!e) return std::unexpected(CommandError::message("no such object"));
  if (s.entity_locked(h)) return std::unexpected(CommandError::message("The object is on a locked layer."));
  return e;
}

}  // namespace

CmdResult<std::vector<doc::Handle>> trim_at_pick(Session& s, doc::Handle h, Vec2 pick, const EdgeOptions& opts) {
  auto found = editable(s, h);
  if (!found) return std::unexpected(found.error());
  const doc::EntityPtr e = *found;
  const auto edges = edge_segments(s, h, opts);
  CmdResult<std::vector<doc::EntityKind>> pieces = std::unexpected(CommandError::message("Cannot trim that object."));
  if (const auto* l = std::get_if<doc::Line>(&e->kind)) {
    pieces = trim_line(*l, pick, hits(geom::Line{l->a.xy(), l->b.xy()}, edges, opts.extend_edges));
  } else if (const auto* a = std::get_if<doc::Arc>(&e->kind)) {
    pieces = trim_arc(*a, pick, hits(carrier_of_circle(a->center.xy(), a->radius), edges, opts.extend_edges));
  } else if (const auto* c = std::get_if<doc::Circle>(&e->kind)) {
    pieces = trim_circle(*c, pick, hits(carrier_of_circle(c->center.xy(), c->radius), edges, opts.extend_edges));
  } else if (const auto* pl = std::get_if<doc::LwPolyline>(&e->kind)) {
    pieces = trim_pline(*pl, pick, edges, opts.extend_edges);
  } else if (const auto* el = std::get_if<doc::Ellipse>(&e->kind)) {
    pieces = trim_ellipse(*el, pick, edges, opts.extend_edges);
  } else if (const auto* sp = std::get_if<doc::Spline>(&e->kind)) {
    pieces = trim_spline(*sp, pick, edges, opts.extend_edges);
  }
  if (!pieces) return std::unexpected(pieces.error());
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  std::vector<doc::Handle> out{h};
  if (pieces->empty()) {
    d.remove_entity(h);
    return std::vector<doc::Handle>{};
  }
  if (auto r = replace_entity_kind(d, h, (*pieces)[0]); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  for (std::size_t i = 1; i < pieces->size(); ++i)
    if (auto made = add_copy_in_space(d, *e, (*pieces)[i])) out.push_back(*made);
  return out;
}

CmdResult<void> extend_at_pick(Session& s, doc::Handle h, Vec2 pick, const EdgeOptions& opts) {
  auto found = editable(s, h);
  if (!found) return std::unexpected(found.error());
  const doc::EntityPtr e = *found;
  const auto edges = edge_segments(s, h, opts);
  const auto none = [] { return std::unexpected(CommandError::message("Object does not intersect an edge.")); };
  doc::EntityKind kind = e->kind;
  if (auto* l = std::get_if<doc::Line>(&kind)) {
    const bool at_end = line_param(*l, pick) >= 0.5;
    std::optional<double> best;
    for (const Vec2 p : hits(geom::Line{l->a.xy(), l->b.xy()}, edges, opts.extend_edges)) {
      const double t = line_param(*l, p);
      if (at_end && t > 1 + kEps && (!best || t < *best)) best = t;
      if (!at_end && t < -kEps && (!best || t > *best)) best = t;
    }
    if (!best) return none();
    (at_end ? l->b : l->a) = line_point(*l, *best);
  } else if (auto* a = std::get_if<doc::Arc>(&kind)) {
    const Vec2 c = a->center.xy();
    const geom::Arc ga{c, a->radius, a->start, a->end};
    const double gap = geom::kTwoPi - geom::Arc::sweep(ga);
    const bool at_end = (geom::Arc::end_point(ga) - pick).length() <= (geom::Arc::start_point(ga) - pick).length();
    std::optional<double> best;
    for (const Vec2 p : hits(carrier_of_circle(c, a->radius), edges, opts.extend_edges)) {
      const double ang = angle_at(c, p);
      const double delta = at_end ? ccw(a->end, ang) : ccw(ang, a->start);
      if (delta > kEps && delta < gap - kEps && (!best || delta < *best)) best = delta;
    }
    if (!best) return none();
    if (at_end) a->end = geom::normalize_angle(a->end + *best);
    else a->start = geom::normalize_angle(a->start - *best);
  } else if (const auto* el = std::get_if<doc::Ellipse>(&kind)) {
    auto longer = extend_ellipse(*el, pick, edges, opts.extend_edges);
    if (!longer) return std::unexpected(longer.error());
    kind = std::move(*longer);
  } else if (const auto* sp = std::get_if<doc::Spline>(&kind)) {
    auto longer = extend_spline(*sp, pick, edges, opts.extend_edges);
    if (!longer) return std::unexpected(longer.error());
    kind = std::move(*longer);
  } else if (const auto* pl = std::get_if<doc::LwPolyline>(&kind)) {
    auto longer = extend_pline(*pl, pick, edges, opts.extend_edges);
    if (!longer) return std::unexpected(longer.error());
    kind = std::move(*longer);
  } else {
    return std::unexpected(CommandError::message("Cannot extend that object."));
  }
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  if (auto r = replace_entity_kind(**dr, h, std::move(kind)); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  return {};
}

}  // namespace engine::trimextend
