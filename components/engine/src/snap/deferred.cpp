// Deferred perpendicular and tangent ends resolved against the other end of a segment.
#include "engine/snap/deferred.hpp"

#include <cmath>
#include <vector>

#include "doc/entity/curves.hpp"
#include "geom/circle.hpp"

namespace engine::snap {

using geom::Vec2;

std::optional<DeferredSnap> deferred_snap_of(const doc::Entity& entity, std::uint32_t kind, Vec2 near) {
  std::optional<DeferredSnap> best;
  double best_d = 0.0;
  for (const auto& c : doc::curves::entity_curves(entity.kind)) {
    DeferredCurve curve;
    Vec2 point;
    if (!deferred_of(c, kind, near, curve, point) || !point.is_finite()) continue;
    const double d = (point - near).length();
    if (best && !(d < best_d)) continue;
    best = DeferredSnap{curve, kind};
    best_d = d;
  }
  return best;
}

namespace {

std::vector<Vec2> tangent_points(const DeferredCurve& c, Vec2 from) {
  if (std::holds_alternative<DeferredLine>(c)) return {};
  const auto* ci = std::get_if<DeferredCircle>(&c);
  const auto* a = std::get_if<DeferredArc>(&c);
  const geom::Circle circle = ci ? geom::Circle{ci->center, ci->radius} : geom::Circle{a->center, a->radius};
  std::vector<Vec2> out;
  for (const Vec2 p : geom::Circle::tangent_points(circle, from))
    if (DeferredCurve::contains_angle_of(c, p)) out.push_back(p);
  return out;
}

// The point the deferred end stands for, seen from the plain point.
std::optional<Vec2> resolve(const DeferredSnap& snap, Vec2 from) {
  std::vector<Vec2> points;
  if (snap.kind == SnapKind::Perpendicular)
    points = DeferredCurve::perpendicular_feet(snap.curve, from, from);
  else if (snap.kind == SnapKind::Tangent)
    points = tangent_points(snap.curve, from);
  std::optional<Vec2> best;
  for (const Vec2 p : points)
    if (p.is_finite() && (!best || (p - from).length() < (*best - from).length())) best = p;
  return best;
}

}  // namespace

std::optional<std::pair<Vec2, Vec2>> resolve_deferred_snap_segment(const SnapEnd& first, const SnapEnd& second) {
  const Vec2* p1 = std::get_if<Vec2>(&first);
  const Vec2* p2 = std::get_if<Vec2>(&second);
  std::optional<std::pair<Vec2, Vec2>> out;
  if (p1 && p2) {
    out = std::pair{*p1, *p2};
  } else if (p2) {
    if (auto a = resolve(std::get<DeferredSnap>(first), *p2)) out = std::pair{*a, *p2};
  } else if (p1) {
    if (auto b = resolve(std::get<DeferredSnap>(second), *p1)) out = std::pair{*p1, *b};
  }
  if (out && !(out->first.is_finite() && out->second.is_finite())) return std::nullopt;
  return out;
}

}  // namespace engine::snap
