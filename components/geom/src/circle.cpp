#include "geom/circle.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"

namespace geom {

namespace vec2 {
Vec2 direction(Vec2 from, Vec2 to) {
  const Vec2 d = to - from;
  const double len = d.length();
  if (len > 1e-9) return d / len;
  return {};
}
}  // namespace vec2

namespace segment {
Vec2 closest_point(Vec2 start, Vec2 end, Vec2 p) {
  const Vec2 d = end - start;
  const double len2 = d.length_sq();
  double t = len2 <= 1e-18 ? 0.0 : (p - start).dot(d) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return start + d * t;
}

double distance_to_point(Vec2 start, Vec2 end, Vec2 p) { return (closest_point(start, end, p) - p).length(); }
}  // namespace segment

namespace circle {

Circle from_diameter(Vec2 p, Vec2 q) {
  return Circle{Vec2::midpoint(p, q), std::fabs((p - q).length() * 0.5)};
}

std::optional<Circle> through_three_points(Vec2 p1, Vec2 p2, Vec2 p3) {
  if (!p1.is_finite() || !p2.is_finite() || !p3.is_finite()) return std::nullopt;
  const Vec2 B = p2 - p1, C = p3 - p1;
  const double g = 2.0 * (B.x * C.y - C.x * B.y);
  if (!std::isfinite(g) || std::fabs(g) <= std::max(B.length() * C.length(), 1e-300) * 1e-12) return std::nullopt;
  const double b2 = B.length_sq(), c2 = C.length_sq();
  const Vec2 center{p1.x + (C.y * b2 - B.y * c2) / g, p1.y + (B.x * c2 - C.x * b2) / g};
  if (!center.is_finite()) return std::nullopt;
  const double r = (center - p1).length();
  if (!std::isfinite(r)) return std::nullopt;
  return Circle{center, r};
}

std::vector<Vec2> tangent_points_from(const Circle& c, Vec2 p) {
  const double d = (p - c.center).length();
  if (!(d > c.radius + 1e-9)) return {};
  double t = std::atan2(p.y - c.center.y, p.x - c.center.x);
  t = normalize_angle(t);
  const double a = std::acos(std::clamp(c.radius / d, -1.0, 1.0));
  const double r = c.radius;
  return {c.center + Vec2{std::cos(t + a), std::sin(t + a)} * r, c.center + Vec2{std::cos(t - a), std::sin(t - a)} * r};
}

std::vector<TangentPair> common_tangents(const Circle& c1, const Circle& c2) {
  std::vector<TangentPair> out;
  const double r1 = c1.radius, r2 = c2.radius;
  const double d = (c2.center - c1.center).length();
  if (!(d > 1e-9) || !std::isfinite(r1) || !std::isfinite(r2) || !std::isfinite(d)) return out;
  const Vec2 u = (c2.center - c1.center) / d;
  auto keep = [&](Vec2 a, Vec2 b) {
    if (a.is_finite() && b.is_finite() && (a - b).length() > 1e-9) out.push_back({a, b});
  };
  const double f = (r1 - r2) / d;
  if (std::fabs(f) <= 0.999999999) {
    const double m = std::sqrt(std::max(1.0 - f * f, 0.0));
    const Vec2 na{f * u.x - m * u.y, f * u.y + m * u.x};
    const Vec2 nb{f * u.x + m * u.y, f * u.y - m * u.x};
    keep(c1.center + na * r1, c2.center + na * r2);
    keep(c1.center + nb * r1, c2.center + nb * r2);
  }
  const double h = (r1 + r2) / d;
  if (std::fabs(h) <= 0.999999999) {
    const double m = std::sqrt(std::max(1.0 - h * h, 0.0));
    const Vec2 nc{h * u.x - m * u.y, h * u.y + m * u.x};
    const Vec2 nd{h * u.x + m * u.y, h * u.y - m * u.x};
    keep(c1.center + nc * r1, c2.center - nc * r2);
    keep(c1.center + nd * r1, c2.center - nd * r2);
  }
  return out;
}

Vec2 nearest_point(const Circle& c, Vec2 p) {
  if ((p - c.center).length() < 1e-9) return c.center + Vec2{c.radius, 0.0};
  return c.center + vec2::direction(c.center, p) * c.radius;
}

void tessellate(const Circle& c, double tol, std::vector<Vec2>& out) {
  const double rho = std::fabs(c.radius);
  std::size_t n = 1;
  if (rho > 1e-9 && std::isfinite(c.radius)) {
    const double t = std::isnan(tol) ? rho * 1e-6 : std::max(tol, rho * 1e-6);
    const double cc = std::clamp(1.0 - std::min(rho, t) / rho, -1.0, 1.0);
    const double half = std::acos(cc);
    if (2.0 * half > 1e-6) {
      n = static_cast<std::size_t>(std::clamp(std::ceil(kTwoPi / (2.0 * half)), 1.0, 4096.0));
    } else {
      n = 4096;
    }
  }
  out.reserve(out.size() + n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double a = kTwoPi * static_cast<double>(i) / static_cast<double>(n);
    out.push_back(c.center + Vec2{std::cos(a), std::sin(a)} * c.radius);
  }
}

}  // namespace circle

}  // namespace geom
