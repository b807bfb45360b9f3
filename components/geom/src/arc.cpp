#include "geom/arc.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/angle.hpp"
#include "geom/circle.hpp"

namespace geom {

namespace {

// ceil(x) as a count: negative gives 0, overlarge the largest count.
std::size_t saturating_count(double x) {
  if (!(x > 0.0)) return 0;
  if (x >= static_cast<double>(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(x);
}

}  // namespace

double Arc::sweep(const Arc& a) { return effective_sweep(a.start, a.end); }

Vec2 Arc::point_at_angle(const Arc& a, double angle) {
  return {a.center.x + a.radius * std::cos(angle), a.center.y + a.radius * std::sin(angle)};
}

std::size_t Arc::chord_count(const Arc& a, double tol) {
  const double S = sweep(a);
  const double rho = std::fabs(a.radius);
  if (rho <= 1e-9 || !std::isfinite(a.radius) || !std::isfinite(S)) return 1;
  const double tau = std::isnan(tol) ? rho * 1e-6 : std::max(tol, rho * 1e-6);
  const double c = std::clamp(1.0 - std::min(rho, tau) / rho, -1.0, 1.0);
  const double h = std::acos(c);
  if (2.0 * h <= 1e-6) return 4096;
  std::size_t n = saturating_count(std::ceil(S / (2.0 * h)));
  n = std::min<std::size_t>(n, 4096);
  return n == 0 ? 1 : n;
}

void Arc::tessellate(const Arc& a, double tol, std::vector<Vec2>& out) {
  const std::size_t n = chord_count(a, tol);
  const double S = sweep(a);
  out.reserve(out.size() + n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double ang = a.start + (static_cast<double>(i) * S) / static_cast<double>(n);
    out.push_back(point_at_angle(a, ang));
  }
}

std::optional<Arc> Arc::through_points(Vec2 p1, Vec2 p2, Vec2 p3) {
  const auto c = circle::through_three_points(p1, p2, p3);
  if (!c) return std::nullopt;
  auto ang = [&](Vec2 p) { return normalize_angle(std::atan2(p.y - c->center.y, p.x - c->center.x)); };
  const double a1 = ang(p1), a2 = ang(p2), a3 = ang(p3);
  const double r = std::fabs(c->radius);
  if (angle_in_sweep(a2, a1, a3)) return Arc{c->center, r, a1, a3};
  return Arc{c->center, r, a3, a1};
}

Arc Arc::from_center_start_end(Vec2 s, Vec2 c, Vec2 e) {
  return Arc{c, (s - c).length(), normalize_angle(std::atan2(s.y - c.y, s.x - c.x)),
             normalize_angle(std::atan2(e.y - c.y, e.x - c.x))};
}

Extents Arc::bounds(const Arc& a) {
  Extents box;
  box.include_point(start_point(a));
  box.include_point(end_point(a));
  constexpr double axes[4] = {0.0, kPi / 2.0, kPi, 3.0 * kPi / 2.0};
  for (double q : axes) {
    if (angle_in_sweep(q, a.start, a.end)) box.include_point(point_at_angle(a, q));
  }
  return box;
}

Vec2 Arc::closest_point(const Arc& a, Vec2 p) {
  const Vec2 d = p - a.center;
  const double ang = normalize_angle(std::atan2(d.y, d.x));
  if (angle_in_sweep(ang, a.start, a.end) && d.length() > 1e-9) return point_at_angle(a, ang);
  const Vec2 s = start_point(a), e = end_point(a);
  return (e - p).length() < (s - p).length() ? e : s;
}

Vec2 PathSegment::start_point(const PathSegment& s) {
  if (const Line* l = s.line()) return l->start;
  const ArcSegment& a = *s.arc();
  return a.ccw ? Arc::start_point(a) : Arc::end_point(a);
}

Vec2 PathSegment::end_point(const PathSegment& s) {
  if (const Line* l = s.line()) return l->end;
  const ArcSegment& a = *s.arc();
  return a.ccw ? Arc::end_point(a) : Arc::start_point(a);
}

void PathSegment::tessellate(const PathSegment& s, double tol, std::vector<Vec2>& out) {
  if (const Line* l = s.line()) {
    out.push_back(l->start);
    out.push_back(l->end);
    return;
  }
  const ArcSegment& a = *s.arc();
  const std::size_t first = out.size();
  Arc::tessellate(a, tol, out);
  if (!a.ccw) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

Vec2 PathSegment::point_at_fraction(const PathSegment& s, double f) {
  if (const Line* l = s.line()) return l->start + (l->end - l->start) * f;
  const ArcSegment& a = *s.arc();
  const double S = Arc::sweep(a);
  return Arc::point_at_angle(a, a.ccw ? a.start + f * S : a.start + (1.0 - f) * S);
}

double PathSegment::length(const PathSegment& s) {
  if (const Line* l = s.line()) return (l->end - l->start).length();
  const ArcSegment& a = *s.arc();
  return a.radius * Arc::sweep(a);
}

Extents PathSegment::bounds(const PathSegment& s) {
  if (const Line* l = s.line()) {
    Extents box;
    box.include_point(l->start);
    box.include_point(l->end);
    return box;
  }
  return Arc::bounds(*s.arc());
}

Vec2 PathSegment::closest_point(const PathSegment& s, Vec2 p) {
  if (const Line* l = s.line()) return segment::closest_point(l->start, l->end, p);
  return Arc::closest_point(*s.arc(), p);
}

Vec2 PathSegment::closest_point(Vec2 start, Vec2 end, Vec2 p) { return segment::closest_point(start, end, p); }

namespace bulge {

std::optional<ArcSegment> arc(Vec2 p1, Vec2 p2, double b) {
  if (!std::isfinite(b) || std::fabs(b) < 1e-12) return std::nullopt;
  const double c = (p1 - p2).length();
  if (!(c > 1e-9)) return std::nullopt;
  const double theta = 4.0 * std::atan(b);
  if (std::fabs(theta) <= 1e-9) return std::nullopt;
  const double r = c / (2.0 * std::fabs(std::sin(theta / 2.0)));
  const Vec2 m = Vec2::midpoint(p1, p2);
  const Vec2 u = (p2 - p1) / c;
  const Vec2 left{-u.y, u.x};
  double d = r * std::fabs(std::cos(theta / 2.0));
  if (b < 0.0) d = -d;
  const Vec2 center = std::fabs(theta) < kPi ? m + left * d : m - left * d;
  const double a1 = normalize_angle(std::atan2(p1.y - center.y, p1.x - center.x));
  const double a2 = normalize_angle(std::atan2(p2.y - center.y, p2.x - center.x));
  if (b > 0.0) return ArcSegment{Arc{center, std::fabs(r), a1, a2}, true};
  return ArcSegment{Arc{center, std::fabs(r), a2, a1}, false};
}

}  // namespace bulge

}  // namespace geom
