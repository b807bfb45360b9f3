#include "engine/cmd/arrays/path_walk.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::pathwalk {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

double normalized(double a) {
  a = std::fmod(a, kTau);
  return a < 0 ? a + kTau : a;
}

// The angle on the arc where travel along it is at fraction f.
double travel_angle(const geom::ArcSegment& a, double f) {
  const double s = arc_sweep(a);
  return a.ccw ? a.start + f * s : a.start + (1 - f) * s;
}

double fraction_of(const geom::PathSegment& piece, geom::Vec2 q) {
  if (const auto* l = piece.line()) {
    const geom::Vec2 d = l->end - l->start;
    const double len2 = d.x * d.x + d.y * d.y;
    return len2 > 0 ? std::clamp(((q.x - l->start.x) * d.x + (q.y - l->start.y) * d.y) / len2, 0.0, 1.0) : 0.0;
  }
  const auto* a = piece.arc();
  const double from_start = normalized(std::atan2(q.y - a->center.y, q.x - a->center.x) - a->start);
  const double f = std::clamp(from_start / arc_sweep(*a), 0.0, 1.0);
  return a->ccw ? f : 1 - f;
}

}  // namespace

double Place::angle() const {
  const double th = std::atan2(tangent.y, tangent.x);
  if (!std::isfinite(th)) return 0.0;
  return th < 0 ? th + kTau : th;
}

double arc_sweep(const geom::ArcSegment& a) {
  const double s = normalized(a.end - a.start);
  return !std::isfinite(s) || s <= 1e-9 ? kTau : s;
}

double piece_length(const geom::PathSegment& piece) {
  if (const auto* l = piece.line()) return (l->end - l->start).length();
  const auto* a = piece.arc();
  return a->radius * arc_sweep(*a);
}

Walk::Walk(EntityPath path) : path_(std::move(path)) {
  ends_.reserve(path_.segments.size());
  for (const auto& piece : path_.segments) {
    total_ += piece_length(piece);
    ends_.push_back(total_);
  }
}

std::optional<Place> Walk::at(double distance) const {
  if (path_.segments.empty() || !std::isfinite(distance)) return std::nullopt;
  const auto it = std::lower_bound(ends_.begin(), ends_.end(), distance - 1e-12);
  const std::size_t i = it == ends_.end() ? ends_.size() - 1 : static_cast<std::size_t>(it - ends_.begin());
  const double start = i == 0 ? 0.0 : ends_[i - 1];
  const double len = ends_[i] - start;
  const double f = len > 0 ? std::clamp((distance - start) / len, 0.0, 1.0) : 1.0;
  const auto& piece = path_.segments[i];
  Place p;
  p.point = geom::PathSegment::point_at_fraction(piece, f);
  if (const auto* l = piece.line()) {
    const geom::Vec2 d = l->end - l->start;
    const double n = d.length();
    p.tangent = n > 0 ? geom::Vec2{d.x / n, d.y / n} : geom::Vec2{1, 0};
  } else {
    const auto* a = piece.arc();
    const double ang = travel_angle(*a, f);
    p.tangent = a->ccw ? geom::Vec2{-std::sin(ang), std::cos(ang)} : geom::Vec2{std::sin(ang), -std::cos(ang)};
  }
  if (!p.point.is_finite()) return std::nullopt;
  return p;
}

double Walk::closest_param(geom::Vec2 p) const {
  double best = std::numeric_limits<double>::infinity();
  double param = 0;
  for (std::size_t i = 0; i < path_.segments.size(); ++i) {
    const geom::Vec2 q = geom::PathSegment::closest_point(path_.segments[i], p);
    const double d = (q - p).length();
    if (d < best) {
      best = d;
      param = static_cast<double>(i) + fraction_of(path_.segments[i], q);
    }
  }
  return param;
}

EntityPath reversed(const EntityPath& path) {
  EntityPath out;
  out.closed = path.closed;
  for (auto it = path.segments.rbegin(); it != path.segments.rend(); ++it) {
    if (const auto* l = it->line()) {
      out.segments.emplace_back(geom::Line{l->end, l->start});
    } else {
      geom::ArcSegment a = *it->arc();
      a.ccw = !a.ccw;
      out.segments.emplace_back(a);
    }
  }
  return out;
}

}  // namespace engine::pathwalk
