#include "geom/ellipse.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/angle.hpp"
#include "geom/quad.hpp"

namespace geom {

namespace {

double ellipse_speed(const void* ctx, double t) {
  const Ellipse& e = *static_cast<const Ellipse*>(ctx);
  const double s = std::sin(t), c = std::cos(t);
  return std::hypot(-e.major.x * s - e.ratio * e.major.y * c, -e.major.y * s + e.ratio * e.major.x * c);
}

// Length over [a, a + S] cut into 128 pieces per full turn (1..512 pieces).
double measured(const Ellipse& e, double a, double S) {
  const quad::Speed speed{ellipse_speed, &e};
  const double pieces = std::clamp(std::ceil(S / kTwoPi * 128.0), 1.0, 512.0);
  const auto n = static_cast<int>(pieces);
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t0 = a + static_cast<double>(i) * S / n;
    const double t1 = a + static_cast<double>(i + 1) * S / n;
    sum += quad::adaptive_length(t0, t1, quad::gauss5(t0, t1, speed), 10, speed);
  }
  return sum;
}

}  // namespace

Vec2 Ellipse::minor_axis(const Ellipse& e) { return Vec2{-e.major.y, e.major.x} * e.ratio; }

Vec2 Ellipse::point_at(const Ellipse& e, double t) {
  return e.center + e.major * std::cos(t) + minor_axis(e) * std::sin(t);
}

Vec2 Ellipse::derivative_at(const Ellipse& e, double t) {
  return e.major * -std::sin(t) + minor_axis(e) * std::cos(t);
}

double Ellipse::sweep(const Ellipse& e) { return effective_sweep(e.start, e.end); }

void Ellipse::tessellate(const Ellipse& e, double tol, std::vector<Vec2>& out) {
  const double S = sweep(e);
  const double R = e.major.length();
  std::size_t n = 8;
  if (R > 1e-9 && std::isfinite(R) && std::isfinite(S)) {
    const double tau = std::isnan(tol) ? R * 1e-6 : std::max(tol, R * 1e-6);
    const double c = std::clamp(1.0 - std::min(R, tau) / R, -1.0, 1.0);
    const double h = std::acos(c);
    if (2.0 * h <= 1e-6) {
      n = 4096;
    } else {
      const double k = std::ceil(S / (2.0 * h));
      n = k >= 4096.0 ? 4096 : std::max<std::size_t>(8, k > 0.0 ? static_cast<std::size_t>(k) : 0);
    }
  }
  out.reserve(out.size() + n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    out.push_back(point_at(e, e.start + (static_cast<double>(i) * S) / static_cast<double>(n)));
  }
}

Vec2 Ellipse::closest_point(const Ellipse& e, Vec2 p) {
  std::vector<Vec2> pts;
  tessellate(e, 0.001 * e.major.length(), pts);
  if (pts.empty()) return e.center;
  if (pts.size() == 1) return pts.front();
  Vec2 best = pts.front();
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vec2 A = pts[i], d = pts[i + 1] - A;
    const double len2 = d.length_sq();
    double u = len2 <= 1e-18 ? 0.0 : (p - A).dot(d) / len2;
    u = std::clamp(u, 0.0, 1.0);
    const Vec2 q = A + d * u;
    const double dist = (q - p).length();
    if (dist < best_d) {
      best_d = dist;
      best = q;
    }
  }
  return best;
}

double Ellipse::param_of_point(const Ellipse& e, Vec2 p) {
  const double R = e.major.length();
  if (!(R >= 1e-9)) return 0.0;
  const Vec2 u = e.major / R;
  const Vec2 g = p - e.center;
  double div = e.ratio * R;
  div = std::isnan(div) ? 1e-9 : std::max(div, 1e-9);
  const double t = std::atan2(u.cross(g) / div, u.dot(g) / R);
  return normalize_angle(t);
}

Ellipse Ellipse::transformed(const Ellipse& e, const Affine2& m) {
  Ellipse out;
  out.center = m.apply(e.center);
  const Vec2 P = m.apply_vec(e.major);
  const Vec2 Q = m.apply_vec(minor_axis(e));
  const double theta = 0.5 * std::atan2(2.0 * P.dot(Q), P.length_sq() - Q.length_sq());
  const double c = std::cos(theta), s = std::sin(theta);
  const Vec2 V1 = P * c + Q * s;
  const Vec2 V2 = Q * c - P * s;
  out.major = V1;
  const double l1 = V1.length();
  out.ratio = l1 > 0.0 ? std::min(V2.length() / l1, 1.0) : 1.0;
  const double sw = e.end - e.start;
  const double red = sweep_of(e.start, e.end);
  if (!std::isfinite(sw) || red <= 1e-9 || std::fabs(red - kTwoPi) <= 1e-9) {
    out.start = 0.0;
    out.end = kTwoPi;
  } else if (V1.cross(V2) >= 0.0) {
    out.start = normalize_angle(e.start - theta);
    out.end = normalize_angle(e.end - theta);
  } else {
    out.start = normalize_angle(theta - e.end);
    out.end = normalize_angle(theta - e.start);
  }
  return out;
}

Extents Ellipse::bounds(const Ellipse& e) {
  Extents box;
  box.include_point(point_at(e, e.start));
  box.include_point(point_at(e, e.end));
  const Vec2 N = minor_axis(e);
  const double tx = std::atan2(N.x, e.major.x);
  const double ty = std::atan2(N.y, e.major.y);
  for (double t : {tx, tx + kPi, ty, ty + kPi}) {
    if (angle_in_sweep(t, e.start, e.end)) box.include_point(point_at(e, t));
  }
  return box;
}

double Ellipse::length(const Ellipse& e) {
  if (!std::isfinite(e.start)) return 0.0;
  const double sum = measured(e, e.start, sweep(e));
  return std::isfinite(sum) ? sum : 0.0;
}

std::optional<double> Ellipse::param_at_length(const Ellipse& e, double t0, double dist) {
  const quad::Speed speed{ellipse_speed, &e};
  double P = 0.0;
  for (int k = 0; k < 128; ++k) {
    const double a = k * kTwoPi / 128.0, b = (k + 1) * kTwoPi / 128.0;
    P += quad::adaptive_length(a, b, quad::gauss5(a, b, speed), 10, speed);
  }
  if (!std::isfinite(P)) P = 0.0;
  if (!std::isfinite(t0) || !std::isfinite(dist) || std::fabs(dist) >= P || P <= 1e-9) return std::nullopt;
  const double target = std::fabs(dist);
  double lo = 0.0, hi = kTwoPi;
  for (int i = 0; i < 80; ++i) {
    const double mid = mid_real(lo, hi);
    double len = 0.0;
    if (std::isnormal(mid) && mid > 0.0) {
      len = dist >= 0.0 ? measured(e, t0, mid) : measured(e, t0 - mid, mid);
      if (!std::isfinite(len)) len = 0.0;
    }
    if (len < target) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const double theta = mid_real(lo, hi);
  return dist >= 0.0 ? t0 + theta : t0 - theta;
}

}  // namespace geom
