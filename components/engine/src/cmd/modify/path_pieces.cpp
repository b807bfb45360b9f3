#include "engine/cmd/modify/path_pieces.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"

namespace engine::path_pieces {

using geom::Vec2;

namespace {

double sweep_of(const geom::ArcSegment& a) {
  const double s = geom::normalize_angle(a.end - a.start);
  return s <= 1e-9 ? geom::kTwoPi : s;
}

}  // namespace

double fraction_of(const geom::PathSegment& s, Vec2 p) {
  if (const auto* l = s.line()) {
    const Vec2 d = l->end - l->start;
    const double len2 = d.dot(d);
    return len2 > 0 ? std::clamp((p - l->start).dot(d) / len2, 0.0, 1.0) : 0.0;
  }
  const auto* a = s.arc();
  const double sweep = sweep_of(*a);
  const double ang = geom::normalize_angle(std::atan2(p.y - a->center.y, p.x - a->center.x));
  double off = geom::normalize_angle(ang - a->start);
  if (off > sweep) off = off > sweep + (geom::kTwoPi - sweep) / 2 ? 0.0 : sweep;  // nearer end
  const double f = off / sweep;
  return a->ccw ? f : 1.0 - f;
}

geom::PathSegment part(const geom::PathSegment& s, double f0, double f1) {
  if (const auto* l = s.line()) {
    const Vec2 d = l->end - l->start;
    return geom::Line{l->start + d * f0, l->start + d * f1};
  }
  geom::ArcSegment a = *s.arc();
  const double sweep = sweep_of(a);
  if (a.ccw) {
    const double s0 = a.start;
    a.start = geom::normalize_angle(s0 + f0 * sweep);
    a.end = geom::normalize_angle(s0 + f1 * sweep);
  } else {
    const double e0 = a.end;
    a.start = geom::normalize_angle(e0 - f1 * sweep);
    a.end = geom::normalize_angle(e0 - f0 * sweep);
  }
  return a;
}

double nearest_param(const std::vector<geom::PathSegment>& path, Vec2 p) {
  double best = INFINITY, param = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const double d = (geom::PathSegment::closest_point(path[i], p) - p).length();
    if (d < best) best = d, param = static_cast<double>(i) + fraction_of(path[i], p);
  }
  return param;
}

std::vector<geom::PathSegment> between(const std::vector<geom::PathSegment>& path, double from, double to) {
  std::vector<geom::PathSegment> out;
  const auto n = static_cast<double>(path.size());
  if (path.empty() || !(to > from)) return out;
  for (double at = from; at < to - 1e-12;) {
    const double piece = std::floor(at);
    const double next = std::min(piece + 1, to);
    const auto i = static_cast<std::size_t>(std::fmod(piece, n));
    const double f0 = at - piece, f1 = next - piece;
    if (f1 - f0 > 1e-12) out.push_back(part(path[i], f0, f1));
    at = next;
  }
  return out;
}

std::vector<geom::PolyVertex> vertices_of(const std::vector<geom::PathSegment>& pieces, bool closed) {
  std::vector<geom::PolyVertex> out;
  for (const auto& s : pieces) {
    double bulge = 0;
    if (const auto* a = s.arc()) bulge = (a->ccw ? 1 : -1) * std::tan(sweep_of(*a) / 4);
    out.push_back({geom::PathSegment::start_point(s), bulge, 0, 0});
  }
  if (!closed && !pieces.empty()) out.push_back({geom::PathSegment::end_point(pieces.back()), 0, 0, 0});
  return out;
}

namespace {

double distance_to(const geom::PathSegment& s, geom::Vec2 p) {
  if (const auto* l = s.line()) {
    const geom::Vec2 d = l->end - l->start;
    const double dd = d.length_sq();
    const double t = dd <= 1e-18 ? 0.0 : std::clamp((p - l->start).dot(d) / dd, 0.0, 1.0);
    return (l->start + d * t - p).length();
  }
  return (geom::Arc::closest_point(*s.arc(), p) - p).length();
}

std::weak_ordering total(double a, double b) {
  const auto o = std::strong_order(a, b);
  return o == std::strong_ordering::less ? std::weak_ordering::less
         : o == std::strong_ordering::greater ? std::weak_ordering::greater
                                              : std::weak_ordering::equivalent;
}

}  // namespace

std::weak_ordering segment_end_distance_order(const geom::PathSegment& s, geom::Vec2 a, geom::Vec2 b) {
  const geom::Vec2 end = geom::PathSegment::end_point(s);
  return total((a - end).length(), (b - end).length());
}

std::weak_ordering segment_distance_order(geom::Vec2 p, const geom::PathSegment& s, const geom::PathSegment& t) {
  return total(distance_to(s, p), distance_to(t, p));
}

}  // namespace engine::path_pieces
