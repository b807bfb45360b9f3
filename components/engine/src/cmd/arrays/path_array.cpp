// Copies of objects spaced along a path, turned with the path's direction or not.
#include <cmath>
#include <numbers>

#include "engine/cmd/arrays/array.hpp"
#include "engine/entity_segments.hpp"
#include "engine/session.hpp"
#include "engine/transform_apply.hpp"

namespace engine::patharray {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

double sweep(const geom::ArcSegment& a) {
  double s = std::fmod(a.end - a.start, kTau);
  if (s < 0) s += kTau;
  if (!std::isfinite(s) || s <= 1e-9) s = kTau;
  return s;
}

double piece_length(const geom::PathSegment& seg) {
  if (const auto* l = seg.line()) return (l->end - l->start).length();
  const auto* a = seg.arc();
  return a->radius * sweep(*a);
}

struct Place {
  geom::Vec2 point;
  double angle = 0.0;  // of the tangent, in [0, 2π)
};

// The point and tangent direction at a distance along the pieces.
std::optional<Place> at_distance(const EntityPath& path, const std::vector<double>& lengths, double dist) {
  double run = 0;
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    const double len = lengths[i];
    const bool last = i + 1 == path.segments.size();
    if (dist > run + len && !last) {
      run += len;
      continue;
    }
    const double f = len > 0 ? std::clamp((dist - run) / len, 0.0, 1.0) : 0.0;
    const auto& seg = path.segments[i];
    Place p;
    p.point = geom::PathSegment::point_at_fraction(seg, f);
    geom::Vec2 t;
    if (const auto* l = seg.line()) {
      t = l->end - l->start;
    } else {
      const auto* a = seg.arc();
      const double ang = a->ccw ? a->start + f * sweep(*a) : a->end - f * sweep(*a);
      t = a->ccw ? geom::Vec2{-std::sin(ang), std::cos(ang)} : geom::Vec2{std::sin(ang), -std::cos(ang)};
    }
    double th = std::atan2(t.y, t.x);
    if (!std::isfinite(th)) th = 0;
    if (th < 0) th += kTau;
    p.angle = th;
    if (!p.point.is_finite()) return std::nullopt;
    return p;
  }
  return std::nullopt;
}

}  // namespace

CmdResult<std::vector<doc::Handle>> create(Session& s, const std::vector<doc::Handle>& handles, doc::Handle path_handle,
                                           std::optional<std::uint64_t> count, std::optional<double> spacing,
                                           bool align) {
  auto path_entity = s.entity_snapshot(path_handle);
  if (!path_entity) return std::unexpected(path_entity.error());
  const auto path = entity_segments(path_entity->kind);
  if (!path || path->segments.empty())
    return std::unexpected(CommandError::message("Select a line, arc, circle, polyline, ellipse or spline as the path."));
  std::vector<double> lengths;
  double total = 0;
  for (const auto& seg : path->segments) {
    lengths.push_back(piece_length(seg));
    total += lengths.back();
  }
  if (!(total > 1e-12)) return std::unexpected(CommandError::message("The path has no length."));
  std::vector<doc::Handle> objects;
  for (auto h : handles)
    if (h != path_handle) objects.push_back(h);
  if (objects.empty()) return std::unexpected(CommandError::message("Select objects to array."));
  std::uint64_t n = 6;
  double step = 0;
  if (spacing && std::isfinite(*spacing) && *spacing > 0) {
    step = *spacing;
    const double items = std::floor(total / step) + 1;
    n = items >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(items);
  } else {
    if (count) n = std::max<std::uint64_t>(*count, 1);
    const double gaps = path->closed ? static_cast<double>(n) : static_cast<double>(std::max<std::uint64_t>(n - 1, 1));
    step = total / gaps;
  }
  if (auto limit = array::check_limit(s, n, objects.size()); !limit) return std::unexpected(limit.error());
  const auto start = at_distance(*path, lengths, 0);
  if (!start) return std::vector<doc::Handle>{};
  std::vector<geom::Affine2> transforms;
  for (std::uint64_t i = 1; i < n; ++i) {
    const auto at = at_distance(*path, lengths, static_cast<double>(i) * step);
    if (!at) continue;
    geom::Affine2 m = align ? geom::Affine2::rotation_about(start->point, at->angle - start->angle) : geom::Affine2{};
    m.e += at->point.x - start->point.x;
    m.f += at->point.y - start->point.y;
    transforms.push_back(m);
  }
  if (!transforms.empty()) {
    const geom::Affine2& m = transforms.front();
    const bool uniform = m.a > 0 && std::abs(m.b) < std::abs(m.a) * 1e-12 && std::abs(m.c) < std::abs(m.a) * 1e-12;
    if (!uniform) {
      auto ole = transform::ole_among_targets(s, objects, true);
      if (!ole) return std::unexpected(ole.error());
      if (*ole) return std::unexpected(array::ole_error());
    }
  }
  std::vector<doc::Handle> made;
  for (const auto& m : transforms) {
    auto copies = transform::apply(s, objects, m, true);
    if (!copies) return std::unexpected(copies.error());
    made.insert(made.end(), copies->begin(), copies->end());
  }
  return made;
}

}  // namespace engine::patharray
