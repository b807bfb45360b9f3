#include "engine/list_conversions.hpp"

#include <cmath>

#include "doc/extents.hpp"
#include "engine/cmd/dims/dim_create.hpp"
#include "engine/entity_guards.hpp"
#include "geom/angle.hpp"

namespace engine {

using geom::Vec2;

namespace arc_angles {

std::vector<double> inside_sweep(std::span<const double> angles, double start, double sweep) {
  std::vector<double> out;
  for (const double a : angles) {
    const double d = a - start;
    if (!std::isfinite(d)) continue;
    double c = std::fmod(d, geom::kTwoPi);
    if (c < 0) c += geom::kTwoPi;
    if (c < geom::kTwoPi && c > 1e-9 && c < sweep - 1e-9) out.push_back(c);
  }
  return out;
}

std::vector<double> outside_sweep(std::span<const double> angles, double start, double end) {
  std::vector<double> out;
  for (const double x : angles) {
    const double a = geom::normalize_angle(x);
    const double w = geom::normalize_angle(end - start);
    const double r = geom::normalize_angle(a - start);
    const double limit = w <= 1e-9 ? 6.283185307180586 : w + 1e-12;
    if (r <= limit || geom::kTwoPi - r < 1e-12) continue;
    out.push_back(a);
  }
  return out;
}

}  // namespace arc_angles

std::vector<geom::PathSegment> path::reversed(std::span<const geom::PathSegment> segments) {
  std::vector<geom::PathSegment> out;
  out.reserve(segments.size());
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    if (const auto* l = it->line()) {
      out.emplace_back(geom::Line{l->end, l->start});
    } else {
      geom::ArcSegment a = *it->arc();
      a.ccw = !a.ccw;
      out.emplace_back(a);
    }
  }
  return out;
}

std::vector<geom::Affine2> array::item_transforms(std::span<const doc::ArrayItem> items, Vec2 b) {
  std::vector<geom::Affine2> out;
  for (const auto& it : items) {
    if (it.level != 0 || (it.i == 0 && it.j == 0)) continue;
    const double c = std::cos(it.rotation), s = std::sin(it.rotation);
    out.push_back({c, s, -s, c, it.position.x + b.x - c * b.x + s * b.y, it.position.y + b.y - s * b.x - c * b.y});
  }
  return out;
}

std::vector<std::pair<Vec2, Vec2>> circle::feet_pairs(std::span<const Vec2> points, Vec2 c, double r) {
  std::vector<std::pair<Vec2, Vec2>> out;
  for (const Vec2 a : points) {
    const Vec2 v = a - c;
    const double len = v.length();
    const Vec2 u = len > 1e-9 ? v / len : Vec2{};
    out.emplace_back(a, c + u * r);
    out.emplace_back(a, c - u * r);
  }
  return out;
}

std::vector<doc::LwPolyline> mview::frame_polylines(std::span<const std::pair<Vec2, Vec2>> corners) {
  std::vector<doc::LwPolyline> out;
  for (const auto& [p, q] : corners) {
    doc::LwPolyline pl;
    pl.vertices = {{p}, {{q.x, p.y}}, {q}, {{p.x, q.y}}};
    pl.closed = true;
    out.push_back(std::move(pl));
  }
  return out;
}

std::vector<doc::Entity> explode::segment_entities(std::span<const geom::PathSegment> segments, const doc::Entity& src) {
  std::vector<doc::Entity> out;
  for (const auto& s : segments) {
    doc::EntityKind k;
    if (const auto* l = s.line()) {
      k = doc::Line{{l->start.x, l->start.y, 0}, {l->end.x, l->end.y, 0}};
    } else {
      const auto* a = s.arc();
      k = doc::Arc{{a->center.x, a->center.y, 0}, a->radius, a->start, a->end};
    }
    out.push_back(doc::Entity{doc::Handle{}, src.common, std::move(k)});
  }
  return out;
}

std::vector<doc::Entity> explode::face_entities(std::span<const doc::Face3d> faces, const doc::Entity& src) {
  std::vector<doc::Entity> out;
  for (const auto& f : faces) out.push_back(doc::Entity{doc::Handle{}, src.common, f});
  return out;
}

std::vector<doc::Entity> dviewblock::lines(std::span<const std::pair<Vec2, Vec2>> segs, double s, Vec2 o,
                                           const doc::Common& props) {
  std::vector<doc::Entity> out;
  for (const auto& [p0, p1] : segs)
    out.push_back(doc::Entity{doc::Handle{}, props,
                              doc::Line{{p0.x * s + o.x, p0.y * s + o.y, 0}, {p1.x * s + o.x, p1.y * s + o.y, 0}}});
  return out;
}

std::vector<geom::PolyVertex> pedit::decurve_vertices(std::span<const geom::PolyVertex> vertices) {
  std::vector<geom::PolyVertex> out(vertices.begin(), vertices.end());
  for (auto& v : out) v.bulge = 0;
  return out;
}

std::pair<std::vector<doc::MLineCut>, std::vector<doc::MLineCut>> mline::split_cuts(std::span<const doc::MLineCut> cuts,
                                                                                    double t) {
  std::pair<std::vector<doc::MLineCut>, std::vector<doc::MLineCut>> out;
  for (const auto& c : cuts) {
    const double lo = std::isnan(c.end) ? c.start : std::fmin(c.start, c.end);
    if (lo < t) {
      out.first.push_back(c);
    } else {
      doc::MLineCut m = c;
      m.start -= t;
      m.end -= t;
      out.second.push_back(m);
    }
  }
  return out;
}

geom::Extents extents::union_of_handles(std::span<const doc::Handle> handles, const doc::Drawing& drawing) {
  geom::Extents box;
  for (const doc::Handle h : handles) {
    const doc::EntityPtr e = find_entity(drawing, h);
    if (!e) continue;
    const geom::Extents b = doc::extents::entity_extents(drawing, *e);
    if (!(b.min.x <= b.max.x && b.min.y <= b.max.y)) continue;
    box = geom::Extents::united(box, b);
  }
  return box;
}

std::vector<Vec2> grip::far_finite_points(std::span<const Vec2> points, Vec2 g) {
  std::vector<Vec2> out;
  for (const Vec2 p : points)
    if (p.is_finite() && (p - g).length() > 1e-12) out.push_back(p);
  return out;
}

std::optional<geom::Spline> join::segment_curve(const geom::PathSegment& piece) {
  if (const auto* l = piece.line()) return geom::Spline::line(l->start, l->end, 1);
  const auto* a = piece.arc();
  double sweep = geom::normalize_angle(a->end - a->start);
  if (sweep <= 1e-9) sweep = geom::kTwoPi;
  const Vec2 ax{a->radius, 0}, ay{0, a->radius};
  if (a->ccw) return geom::Spline::elliptical_arc(a->center, ax, ay, a->start, sweep);
  return geom::Spline::elliptical_arc(a->center, ax, ay, a->end, -sweep);
}

std::optional<geom::Spline> join::segment_curves(std::span<const geom::PathSegment> segments, std::size_t& next) {
  while (next < segments.size()) {
    const auto& s = segments[next++];
    if (const auto* l = s.line()) {
      if ((l->end - l->start).length() <= 1e-12) continue;
    } else {
      double w = geom::normalize_angle(s.arc()->end - s.arc()->start);
      if (w <= 1e-9) w = geom::kTwoPi;
      if (w * s.arc()->radius <= 1e-12) continue;
    }
    if (auto c = segment_curve(s)) return c;
  }
  return std::nullopt;
}

namespace hatch {

std::vector<BoundaryLoop> single_edge_loops(std::span<const BoundaryEdge> edges) {
  std::vector<BoundaryLoop> out;
  out.reserve(edges.size());
  for (const BoundaryEdge& e : edges) {
    BoundaryLoop loop;
    loop.edges.push_back(e);
    loop.edges.back().closed = 1;
    if (e.source) loop.sources.push_back(*e.source);
    out.push_back(std::move(loop));
  }
  return out;
}

}  // namespace hatch

namespace qdim {

std::optional<doc::Dimension> staggered_dimension(const Session& session, std::span<const Vec2> points,
                                                  PairRange range, std::size_t& row, Vec2 base, Vec2 direction,
                                                  double spacing) {
  const std::size_t n = points.size();
  // The dimension line runs across the direction the rows step in.
  const double rotation = std::atan2(direction.y, direction.x) - geom::kPi / 2;
  const Vec2 along{std::cos(rotation), std::sin(rotation)};
  while (row < range.end && range.end - 1 - row >= range.start) {
    const std::size_t j = range.end - 1 - row;
    const std::size_t m = row++;
    if (j >= n || n - 1 - j >= n) continue;
    const Vec2 a = points[j];
    const Vec2 b = points[n - 1 - j];
    const Vec2 at = base + direction * (static_cast<double>(m) * spacing);
    // Nothing to measure: points that are not finite, or that coincide along the dimension line.
    if (!a.is_finite() || !b.is_finite() || !at.is_finite() || !std::isfinite(rotation) ||
        !(std::fabs((b - a).dot(along)) > 1e-9))
      continue;
    return dim::new_dimension_entity(session, doc::DimKind{doc::DimKind::Type::Linear, rotation, false}, at, a, b,
                                     {0, 0}, "");
  }
  return std::nullopt;
}

}  // namespace qdim

}  // namespace engine
