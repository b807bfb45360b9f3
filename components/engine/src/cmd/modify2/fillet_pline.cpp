#include "engine/cmd/modify2/fillet_pline.hpp"

#include <cmath>

#include "engine/entity_guards.hpp"
#include "engine/nearest.hpp"
#include "geom/angle.hpp"
#include "geom/intersect.hpp"
#include "geom/polyline.hpp"

namespace engine {

using geom::Vec2;

CmdResult<std::pair<double, double>> chamfer_distances(const ChamferSettings& s, Vec2 u1, Vec2 u2) {
  if (const auto* d = std::get_if<ChamferDistances>(&s)) return std::pair{d->d1, d->d2};
  const auto& a = std::get<ChamferAngle>(s);
  const double theta = std::acos(std::clamp(u1.dot(u2), -1.0, 1.0));
  const auto misfit = [] { return std::unexpected(CommandError::message("The chamfer angle does not fit this corner.")); };
  if (a.angle + theta >= 3.141592652589793 || std::fabs(std::sin(a.angle + theta)) < 1e-12) return misfit();
  const double d2 = a.length * std::sin(a.angle) / std::sin(a.angle + theta);
  if (!std::isfinite(d2) || d2 < 0) return misfit();
  return std::pair{a.length, d2};
}

namespace fillet_pline {

namespace {

CommandError msg(const char* t) { return CommandError::message(t); }

bool straight(const geom::PathSegment& s) { return s.line() != nullptr; }

// Points reversed; each segment keeps its bulge with the sign changed and its widths exchanged.
std::vector<geom::PolyVertex> reversed_open(const std::vector<geom::PolyVertex>& v) {
  std::vector<geom::PolyVertex> out;
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& src = v[n - 1 - i];
    geom::PolyVertex o{src.p, 0.0, 0.0, 0.0};
    if (i + 1 < n) {
      const auto& seg = v[n - 2 - i];  // the segment that now starts here
      o.bulge = -seg.bulge;
      o.start_width = seg.end_width;
      o.end_width = seg.start_width;
    }
    out.push_back(o);
  }
  return out;
}

CmdResult<PlineFilletOutcome> add_corner_entity(Session& s, doc::Handle pline, const CornerCut& cut) {
  auto snap = s.entity_snapshot(pline);
  if (!snap) return std::unexpected(snap.error());
  const OpenDocument* d = s.current();
  std::optional<std::string> space;
  if (auto where = d->drawing->space_of(pline)) space = where->layout;
  else if (d->layout && !d->floating_viewport()) space = *d->layout;
  doc::EntityKind kind;
  if (auto arc = geom::bulge::arc(cut.first, cut.second, cut.bulge)) {
    kind = doc::Arc{{arc->center.x, arc->center.y, 0}, arc->radius, arc->start, arc->end};
  } else {
    if ((cut.first - cut.second).length() <= 1e-12) return NothingAdded{};
    kind = doc::Line{{cut.first.x, cut.first.y, 0}, {cut.second.x, cut.second.y, 0}};
  }
  auto h = s.add_entity_in_space(space, snap->common, std::move(kind));
  if (!h) return std::unexpected(h.error());
  return Done{*h};
}

CmdResult<PlineFilletOutcome> within_polyline(Session& s, doc::Handle h, const doc::LwPolyline& pl, Vec2 pick1,
                                              Vec2 pick2, double radius, const std::optional<ChamferSettings>& ch,
                                              bool trim) {
  const auto segs = geom::polyline::segments(pl.vertices, pl.closed);
  const auto u = nearest_segment(segs, pick1), w = nearest_segment(segs, pick2);
  if (!u || !w) return std::unexpected(msg("Select two segments."));
  if (*u == *w) return std::unexpected(msg("Select two different segments of the polyline."));
  // Segment indices follow the vertex that starts them; rebuild the map from segment to vertex.
  const std::size_t n = segs.size();
  const auto next = [&](std::size_t i, std::size_t by) -> std::optional<std::size_t> {
    if (pl.closed) return (i + by) % n;
    return i + by < n ? std::optional(i + by) : std::nullopt;
  };
  std::size_t k = 0, m = 0;
  bool adjacent = false, first_on_k = true;
  if (next(*u, 1) == *w) k = *u, m = *w, adjacent = true;
  else if (next(*w, 1) == *u) k = *w, m = *u, adjacent = true, first_on_k = false;
  else if (next(*u, 2) == *w) k = *u, m = *w;
  else if (next(*w, 2) == *u) k = *w, m = *u, first_on_k = false;
  else return std::unexpected(msg("The segments must be adjacent or separated by one segment."));
  if (!straight(segs[k]) || !straight(segs[m]))
    return std::unexpected(msg("Fillet and chamfer work on straight polyline segments."));
  const geom::Line lk = *segs[k].line(), lm = *segs[m].line();
  Vec2 X = lk.end;
  if (!adjacent) {
    const auto hit = geom::line_line(lk.start, lk.end, lm.start, lm.end);
    if (!hit) return std::unexpected(msg("The segments are parallel."));
    X = hit->point;
  }
  const Direction dk = unit_from(X, lk.start), dm = unit_from(X, lm.end);
  auto cut = first_on_k ? corner_cut(X, dk, dm, radius, ch) : corner_cut(X, dm, dk, radius, ch);
  if (!cut) return std::unexpected(cut.error());
  CornerCut c = *cut;
  if (!first_on_k) c = {cut->second, cut->first, -cut->bulge};
  if (!trim) return add_corner_entity(s, h, c);

  // Vertex numbers of the segments: the kept segments map back to their start vertices.
  std::vector<std::size_t> start_vertex;
  const std::size_t nv = pl.vertices.size();
  for (std::size_t i = 0; i < (pl.closed ? nv : nv - 1); ++i) {
    const auto& a = pl.vertices[i];
    const auto& b = pl.vertices[(i + 1) % nv];
    if ((b.p - a.p).length() <= 1e-9 && std::fabs(a.bulge) < 1e-12) continue;
    start_vertex.push_back(i);
  }
  std::vector<geom::PolyVertex> v = pl.vertices;
  std::size_t vk = start_vertex[k], vm = start_vertex[m];
  if (pl.closed) {
    std::rotate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(vk), v.end());
    vm = (vm + nv - vk) % nv;
    vk = 0;
  }
  const geom::PolyVertex W = vk + 1 < v.size() ? v[vk + 1] : geom::PolyVertex{};
  std::vector<geom::PolyVertex> out(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(vk + 1));
  push_vertex(out, {c.first, c.bulge, W.start_width, W.end_width});
  push_vertex(out, {c.second, 0.0, W.start_width, W.end_width});
  for (std::size_t i = vm + 1; i < v.size(); ++i) push_vertex(out, v[i]);
  doc::LwPolyline np = pl;
  np.vertices = std::move(out);
  if (auto r = s.replace_entity(h, std::move(np)); !r) return std::unexpected(r.error());
  return Done{h};
}

CmdResult<PlineFilletOutcome> with_line(Session& s, doc::Handle ph, const doc::LwPolyline& pl, Vec2 ppick,
                                        doc::Handle lh, const doc::Line& line, Vec2 lpick, bool pline_first,
                                        double radius, const std::optional<ChamferSettings>& ch, bool trim) {
  const auto segs = geom::polyline::segments(pl.vertices, pl.closed);
  const auto idx = nearest_segment(segs, ppick);
  if (!idx) return std::unexpected(msg("Select a polyline segment."));
  if (pl.closed || (*idx != 0 && *idx + 1 != segs.size()))
    return std::unexpected(msg("A line fillets or chamfers with an end segment of an open polyline."));
  const Vec2 la = line.a.xy(), lb = line.b.xy();
  bool reverse = false;
  if (*idx + 1 == segs.size() && segs.size() > 1) {
    reverse = false;
  } else if (segs.size() == 1) {
    const auto& seg = segs[0];
    const Vec2 a = geom::PathSegment::start_point(seg), b = geom::PathSegment::end_point(seg);
    const auto hit = geom::line_line(a, b, la, lb);
    reverse = hit && !nearer_end(seg, hit->point);
  } else {
    reverse = true;
  }
  std::vector<geom::PolyVertex> v = reverse ? reversed_open(pl.vertices) : pl.vertices;
  const std::size_t hcount = v.size();
  if (hcount < 2) return std::unexpected(msg("Select a polyline segment."));
  if (std::fabs(v[hcount - 2].bulge) > 1e-12)
    return std::unexpected(msg("Fillet and chamfer work on straight polyline segments."));
  const auto hit = geom::line_line(v[hcount - 2].p, v[hcount - 1].p, la, lb);
  if (!hit) return std::unexpected(msg("Lines are parallel."));
  const Vec2 X = hit->point;
  const Vec2 E = (lb - X).dot(lpick - X) > (la - X).dot(lpick - X) ? lb : la;
  const Direction dp = unit_from(X, v[hcount - 2].p), dl = unit_from(X, E);
  auto cut = pline_first ? corner_cut(X, dp, dl, radius, ch) : corner_cut(X, dl, dp, radius, ch);
  if (!cut) return std::unexpected(cut.error());
  CornerCut c = *cut;
  if (!pline_first) c = {cut->second, cut->first, -cut->bulge};
  if (!trim) return add_corner_entity(s, ph, c);
  const geom::PolyVertex W = v.back();
  v.pop_back();
  push_vertex(v, {c.first, c.bulge, W.start_width, W.end_width});
  push_vertex(v, {c.second, 0.0, W.start_width, W.end_width});
  push_vertex(v, {E, 0.0, W.start_width, W.end_width});
  doc::LwPolyline np = pl;
  np.vertices = reverse ? reversed_open(v) : std::move(v);
  if (auto r = s.replace_entity(ph, std::move(np)); !r) return std::unexpected(r.error());
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  (*d)->remove_entity(lh);
  return Done{ph};
}

}  // namespace

Direction unit_from(Vec2 corner, Vec2 p) {
  const Vec2 v = p - corner;
  const double d = v.length();
  return {d > 1e-9 ? v / d : Vec2{}, d};
}

bool nearer_end(const geom::PathSegment& seg, Vec2 p) {
  return (p - geom::PathSegment::end_point(seg)).length() <= (p - geom::PathSegment::start_point(seg)).length();
}

void push_vertex(std::vector<geom::PolyVertex>& v, const geom::PolyVertex& nv) {
  if (!v.empty() && (v.back().p - nv.p).length() <= 1e-12) {
    v.back().bulge = nv.bulge;
    return;
  }
  v.push_back(nv);
}

std::optional<std::size_t> nearest_segment(const std::vector<geom::PathSegment>& segs, Vec2 p) {
  std::optional<std::size_t> best;
  double best_d = 0;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const double d = (nearest::closest_on_piece(segs[i], p) - p).length();
    if (!best || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

CmdResult<CornerCut> corner_cut(Vec2 X, Direction a, Direction b, double radius, const std::optional<ChamferSettings>& ch) {
  if (a.unit == Vec2{} || b.unit == Vec2{})
    return std::unexpected(msg("The segments meet at a kept end; nothing to cut."));
  double d1 = 0, d2 = 0, bulge = 0;
  if (ch) {
    auto d = chamfer_distances(*ch, a.unit, b.unit);
    if (!d) return std::unexpected(d.error());
    d1 = d->first;
    d2 = d->second;
  } else if (radius > 1e-12) {
    const double dot = a.unit.dot(b.unit);
    const double theta = std::acos(std::clamp(dot, -1.0, 1.0));
    if (theta / 2 < 1e-9 || std::fabs(geom::kPi / 2 - theta / 2) < 1e-9)
      return std::unexpected(msg("The segments are parallel or in line."));
    d1 = d2 = radius / std::tan(theta / 2);
    bulge = std::tan(std::atan2(a.unit.y * b.unit.x - a.unit.x * b.unit.y, -dot) / 4);
  }
  if (d2 > b.length + 1e-9 || d1 > a.length + 1e-9 || !std::isfinite(d1) || !std::isfinite(d2))
    return std::unexpected(msg(ch ? "The chamfer distances are too large." : "Radius is too large."));
  return CornerCut{X + a.unit * d1, X + b.unit * d2, bulge};
}

CmdResult<PlineFilletOutcome> fillet_or_chamfer(Session& s, doc::Handle h1, Vec2 p1, doc::Handle h2, Vec2 p2,
                                                double radius, const std::optional<ChamferSettings>& ch, bool trim) {
  auto e1 = s.entity_snapshot(h1);
  if (!e1) return std::unexpected(e1.error());
  auto e2 = s.entity_snapshot(h2);
  if (!e2) return std::unexpected(e2.error());
  const auto* pl1 = std::get_if<doc::LwPolyline>(&e1->kind);
  const auto* pl2 = std::get_if<doc::LwPolyline>(&e2->kind);
  if (pl1 == nullptr && pl2 == nullptr) return NotApplicable{};
  if (s.entity_locked(h1) || s.entity_locked(h2)) return std::unexpected(msg("The object is on a locked layer."));
  const char* other = "A polyline fillets or chamfers with a line, or with another segment of itself.";
  if (pl1 != nullptr) {
    if (h1 == h2) return within_polyline(s, h1, *pl1, p1, p2, radius, ch, trim);
    if (const auto* l = std::get_if<doc::Line>(&e2->kind)) return with_line(s, h1, *pl1, p1, h2, *l, p2, true, radius, ch, trim);
    return std::unexpected(msg(other));
  }
  if (const auto* l = std::get_if<doc::Line>(&e1->kind)) return with_line(s, h2, *pl2, p2, h1, *l, p1, false, radius, ch, trim);
  return std::unexpected(msg(other));
}

}  // namespace fillet_pline
}  // namespace engine
