#include "engine/pick.hpp"

#include <cmath>
#include <limits>

#include "doc/entity/curves.hpp"
#include "doc/extents.hpp"
#include "doc/ole_frame.hpp"
#include "doc/text_util.hpp"
#include "engine/spatial.hpp"
#include "geom/angle.hpp"
#include "geom/curve.hpp"
#include "geom/polyline.hpp"

namespace engine {

using geom::Vec2;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kFar = 1e9;  // how far rays and construction lines are drawn for picking

PointList rectangle(const geom::Extents& b) {
  return {{b.min.x, b.min.y}, {b.max.x, b.min.y}, {b.max.x, b.max.y}, {b.min.x, b.max.y}, {b.min.x, b.min.y}};
}

bool box_valid(const geom::Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }

bool in_box(const geom::Extents& b, Vec2 p) {
  return b.min.x <= p.x && p.x <= b.max.x && b.min.y <= p.y && p.y <= b.max.y;
}

// A whole circle as n + 1 points with n from the chord tolerance (at most 4,096 chords).
PointList circle_points(Vec2 c, double r, double tol) {
  std::size_t n = 1;
  if (std::fabs(r) > 1e-9 && std::isfinite(r)) {
    const double ar = std::fabs(r);
    const double s = std::fmax(tol, ar * 1e-6);
    const double t = std::clamp(1.0 - std::fmin(ar, s) / ar, -1.0, 1.0);
    const double theta = std::acos(t);
    if (2 * theta > 1e-6) {
      const double k = std::ceil(geom::kTwoPi / (2 * theta));
      n = k > 4096 ? 4096 : (k < 1 ? 1 : static_cast<std::size_t>(k));
    } else {
      n = 4096;
    }
  }
  PointList out;
  out.reserve(n + 1);
  for (std::size_t k = 0; k <= n; ++k) {
    const double a = geom::kTwoPi * static_cast<double>(k) / static_cast<double>(n);
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

PointList curve_points(const geom::Curve& curve, double tol) {
  PointList out;
  std::visit(doc::overloaded{
                 [&](const geom::Segment& s) { geom::PathSegment::tessellate(s, tol, out); },
                 [&](const geom::Circle& c) { out = circle_points(c.center, c.radius, tol); },
                 [&](const geom::Ellipse& e) { geom::Ellipse::tessellate(e, tol, out); },
                 [&](const geom::Spline& s) { out = geom::Spline::tessellate(s, tol); },
                 [&](const geom::Point& p) { out = {p.p, p.p}; },
                 [&](const geom::Ray& r) {
                   const Vec2 far = r.base + r.dir * kFar;
                   out = r.one_sided ? PointList{r.base, far} : PointList{r.base - r.dir * kFar, far};
                 },
                 [&](const geom::Polygon& p) {
                   out = p.points;
                   if (!out.empty()) out.push_back(out.front());
                 },
             },
             static_cast<const geom::Curve::variant&>(curve));
  return out;
}

bool is_box_kind(const doc::EntityKind& k) {
  return std::holds_alternative<doc::Text>(k) || std::holds_alternative<doc::MText>(k) ||
         std::holds_alternative<doc::Attrib>(k) || std::holds_alternative<doc::Insert>(k) ||
         std::holds_alternative<doc::Dimension>(k) || std::holds_alternative<doc::MLeader>(k) ||
         std::holds_alternative<doc::Image>(k) || std::holds_alternative<doc::Table>(k) ||
         std::holds_alternative<doc::Tolerance>(k);
}

double segment_distance(Vec2 a, Vec2 b, Vec2 p) {
  const Vec2 d = b - a;
  const double len2 = d.length_sq();
  double t = len2 <= 1e-18 ? 0.0 : (p - a).dot(d) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return (p - (a + d * t)).length();
}

// Whether the point lies inside any closed polygon among the curve primitives.
bool inside_solid(const doc::Entity& e, Vec2 p) {
  for (const auto& c : doc::curves::entity_curves(e.kind)) {
    const auto* poly = std::get_if<geom::Polygon>(&c);
    if (poly != nullptr && poly->points.size() >= 3 && pick::point_in_polygon(poly->points, p)) return true;
  }
  return false;
}

bool inside_solid_hatch(const doc::Hatch& h, Vec2 p, double tol) {
  bool inside = false;
  for (const auto& loop : h.loops) {
    const auto pts = geom::polyline::tessellate(loop.vertices, true, tol, 4'000'000);
    if (pts.size() >= 3 && pick::point_in_polygon(pts, p)) inside = !inside;
  }
  return inside;
}

// A dimension's texts: those of its geometry block, moved by the block's insertion point.
bool inside_dimension_text(const doc::Drawing& drawing, const doc::Dimension& d, Vec2 p) {
  if (!d.block) return false;
  const auto block = drawing.block(*d.block);
  if (!block) return false;
  const Vec2 local = p - d.insertion_point.xy();
  for (const auto& member : block->entities) {
    if (!std::holds_alternative<doc::Text>(member->kind) && !std::holds_alternative<doc::MText>(member->kind))
      continue;
    if (in_box(doc::extents::entity_extents(drawing, *member), local)) return true;
  }
  return false;
}

}  // namespace

std::vector<PointList> entity_polylines(const doc::Drawing& drawing, const doc::Entity& entity, double tolerance) {
  std::vector<PointList> out;
  if (is_box_kind(entity.kind)) {
    const geom::Extents b = doc::extents::entity_extents(drawing, entity);
    if (box_valid(b)) out.push_back(rectangle(b));
    return out;
  }
  if (const auto* u = std::get_if<doc::Unknown>(&entity.kind)) {
    if (!doc::is_ole2frame(u->dxf_type)) return out;
    if (auto c = doc::extents::ole_frame_corners(u->tags))
      out.push_back({{c->x10, c->y20}, {c->x11, c->y20}, {c->x11, c->y21}, {c->x10, c->y21}, {c->x10, c->y20}});
    return out;
  }
  for (const auto& curve : doc::curves::entity_curves(entity.kind)) out.push_back(curve_points(curve, tolerance));
  return out;
}

namespace pick {

bool point_in_polygon(std::span<const Vec2> poly, Vec2 p) {
  bool inside = false;
  const std::size_t n = poly.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

double list_distance(const PointList& list, Vec2 p) {
  if (list.empty()) return kInf;
  if (list.size() == 1) return (p - list[0]).length();
  double best = kInf;
  for (std::size_t i = 1; i < list.size(); ++i) {
    const double d = segment_distance(list[i - 1], list[i], p);
    if (d < best) best = d;  // a NaN never wins
  }
  return best;
}

double entity_distance(const doc::Drawing& drawing, const doc::Entity& entity, double x, double y,
                       double tolerance) {
  const Vec2 p{x, y};
  double best = kInf;
  for (const auto& list : entity_polylines(drawing, entity, tolerance)) {
    const double d = list_distance(list, p);
    if (d < best) best = d;
  }
  if (best == 0.0) return best;
  bool inside = false;
  std::visit(doc::overloaded{
                 [&](const doc::Text&) { inside = in_box(doc::extents::entity_extents(drawing, entity), p); },
                 [&](const doc::MText&) { inside = in_box(doc::extents::entity_extents(drawing, entity), p); },
                 [&](const doc::Attrib&) { inside = in_box(doc::extents::entity_extents(drawing, entity), p); },
                 [&](const doc::Table&) { inside = in_box(doc::extents::entity_extents(drawing, entity), p); },
                 [&](const doc::Tolerance&) { inside = in_box(doc::extents::entity_extents(drawing, entity), p); },
                 [&](const doc::Dimension& d) { inside = inside_dimension_text(drawing, d, p); },
                 [&](const doc::Hatch& h) { inside = h.solid && inside_solid_hatch(h, p, tolerance); },
                 [&](const doc::Solid&) { inside = inside_solid(entity, p); },
                 [&](const doc::Trace&) { inside = inside_solid(entity, p); },
                 [](const auto&) {},
             },
             entity.kind);
  return inside ? 0.0 : best;
}

bool layer_listed(SkipLayers names, const doc::Entity& entity) {
  for (const auto& n : names)
    if (doc::iequals(n, entity.common.layer)) return true;
  return false;
}

bool matches_filter(const doc::Drawing& drawing, const doc::Entity& entity, std::uint8_t filter) {
  if ((filter & kFilterLocked) != 0) {
    const doc::Layer* l = drawing.layer(entity.common.layer);
    if (l != nullptr && l->locked) return true;
  }
  if ((filter & kFilterXref) != 0) {
    if (const auto* ins = std::get_if<doc::Insert>(&entity.kind)) {
      const auto b = drawing.block(ins->block);
      if (b && b->xref_path) return true;
    }
  }
  if ((filter & kFilterTable) != 0 && std::holds_alternative<doc::Table>(entity.kind)) return true;
  if ((filter & kFilterMText) != 0 && std::holds_alternative<doc::MText>(entity.kind)) return true;
  if ((filter & kFilterHatch) != 0 && std::holds_alternative<doc::Hatch>(entity.kind)) return true;
  if ((filter & kFilterGrouped) != 0) {
    for (const auto& g : drawing.groups)
      for (const auto& h : g.members)
        if (h == entity.handle) return true;
  }
  return false;
}

}  // namespace pick

PickResult pick_entity_at(const doc::Drawing& drawing, SpaceName space, SkipLayers skip, double x, double y,
                          double aperture) {
  const SpatialIndexPtr index = SpatialIndex::for_space(drawing, space);
  geom::Extents search{{x, y}, {x, y}};
  if (!std::isnan(x) && !std::isnan(y)) search = {{x - 2 * aperture, y - 2 * aperture}, {x + 2 * aperture, y + 2 * aperture}};
  const geom::Extents square{{x - aperture, y - aperture}, {x + aperture, y + aperture}};
  PickResult result;
  spatial::candidates(drawing, space, index.get(), search, true, true,
                      [&](const doc::EntityPtr& ep, const geom::Extents* stored) {
                        const doc::Entity& e = *ep;
                        if (!drawing.entity_shown(e) || pick::layer_listed(skip, e)) return true;
                        const bool unbounded =
                            std::holds_alternative<doc::Ray>(e.kind) || std::holds_alternative<doc::XLine>(e.kind);
                        if (!unbounded) {
                          const geom::Extents b = stored ? *stored : doc::extents::entity_extents(drawing, e);
                          if (!box_valid(b)) return true;
                          if (b.min.x - aperture > square.max.x || b.max.x + aperture < square.min.x ||
                              b.min.y - aperture > square.max.y || b.max.y + aperture < square.min.y)
                            return true;
                        }
                        if (pick::entity_distance(drawing, e, x, y, aperture / 4) <= aperture) {
                          result = {true, e.handle};
                          return false;
                        }
                        return true;
                      });
  return result;
}

}  // namespace engine
