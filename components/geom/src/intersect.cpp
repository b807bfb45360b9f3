#include "geom/intersect.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"

namespace geom {

bool parallel(Vec2 d1, Vec2 d2) {
  return std::fabs(d1.cross(d2)) < std::max(d1.length() * d2.length(), 1e-300) * 1e-14;
}

std::optional<LineHit> line_line(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
  const Vec2 d1 = p2 - p1, d2 = p4 - p3;
  if (parallel(d1, d2)) return std::nullopt;
  const double den = d1.cross(d2);
  const Vec2 w = p3 - p1;
  const double t = w.cross(d2) / den;
  const double u = w.cross(d1) / den;
  return LineHit{p1 + d1 * t, t, u};
}

std::optional<Vec2> segment_segment(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
  const auto hit = line_line(p1, p2, p3, p4);
  if (!hit) return std::nullopt;
  if (!(hit->t >= -1e-9 && hit->t <= 1.000000001)) return std::nullopt;
  if (!(hit->u >= -1e-9 && hit->u <= 1.000000001)) return std::nullopt;
  return hit->point;
}

std::optional<Vec2> segment_intersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
  return segment_segment(p1, p2, p3, p4);
}

std::vector<LineCircleHit> line_circle(Vec2 p1, Vec2 p2, const Circle& c) {
  const Vec2 d = p2 - p1;
  const double dd = d.length_sq();
  const Vec2 w = p1 - c.center;
  if (!(dd >= 1e-18) || !std::isfinite(dd) || !std::isfinite(c.radius) || !w.is_finite()) return {};
  const double h = -d.dot(w) / dd;
  const Vec2 f = w + d * h;
  const double r2 = c.radius * c.radius;
  const double D = r2 - f.length_sq();
  if (!std::isfinite(D)) return {};
  const double eps = 1e-12 * r2;
  if (D < -eps) return {};
  if (D <= eps) return {LineCircleHit{c.center + f, h}};
  const double s = std::sqrt(D / dd);
  return {LineCircleHit{c.center + f - d * s, h - s}, LineCircleHit{c.center + f + d * s, h + s}};
}

std::vector<Vec2> circle_circle(const Circle& c1, const Circle& c2) {
  const double r1 = c1.radius, r2 = c2.radius;
  const double delta = (c2.center - c1.center).length();
  if (r1 < 0.0 || r2 < 0.0 || delta == 0.0 || !std::isfinite(delta) || !std::isfinite(r1) || !std::isfinite(r2)) {
    return {};
  }
  const bool first_larger = r1 > r2;
  const Vec2 base = first_larger ? c2.center : c1.center;
  const Vec2 toward = first_larger ? c1.center : c2.center;
  const double rho = std::min(r1, r2), R = std::max(r1, r2);
  const double sigma = std::max({delta, r1, r2});
  const double dp = delta / sigma, rp = rho / sigma, Rp = R / sigma;
  const double r1p = r1 / sigma, r2p = r2 / sigma;
  if (dp > r1p + r2p || std::fabs(r1p - r2p) > dp) return {};
  const double x = (dp * dp + rp * rp - Rp * Rp) / (2.0 * dp);
  const double H = rp * rp - x * x;
  double eps = 1e-12 * rp * rp;
  const double eps2 = 1.7763568394002505e-15 * rp / dp;
  if (!std::isnan(eps2)) eps = std::max(eps, eps2);
  if (H < -eps) return {};
  const Vec2 dir = (toward - base) / delta;
  const Vec2 F = base + dir * (x * sigma);
  if (!F.is_finite()) return {};
  if (H <= eps) return {F};
  const double k = std::sqrt(H) * sigma;
  const Vec2 u = (c2.center - c1.center) / delta;
  const Vec2 n{-u.y, u.x};
  const Vec2 a = F + n * k, b = F - n * k;
  if (!a.is_finite() || !b.is_finite()) return {};
  return {a, b};
}

namespace curves {

namespace {

std::vector<Vec2> line_arc(const Line& l, const ArcSegment& a, bool extend) {
  std::vector<Vec2> out;
  for (const LineCircleHit& h : line_circle(l.start, l.end, Circle{a.center, std::fabs(a.radius)})) {
    if (!extend) {
      if (!(h.t >= -1e-9 && h.t <= 1.0 + 1e-9)) continue;
      const double ang = std::atan2(h.point.y - a.center.y, h.point.x - a.center.x);
      if (!angle_in_sweep(ang, a.start, a.end)) continue;
    }
    out.push_back(h.point);
  }
  return out;
}

}  // namespace

std::vector<Vec2> intersections(const PathSegment& a, const PathSegment& b, bool extend) {
  const Line* la = a.line();
  const Line* lb = b.line();
  if (la && lb) {
    if (extend) {
      if (auto h = line_line(la->start, la->end, lb->start, lb->end)) return {h->point};
      return {};
    }
    if (auto p = segment_segment(la->start, la->end, lb->start, lb->end)) return {*p};
    return {};
  }
  if (la) return line_arc(*la, *b.arc(), extend);
  if (lb) return line_arc(*lb, *a.arc(), extend);
  const ArcSegment& A = *a.arc();
  const ArcSegment& B = *b.arc();
  std::vector<Vec2> out;
  for (Vec2 p : circle_circle(Circle{A.center, std::fabs(A.radius)}, Circle{B.center, std::fabs(B.radius)})) {
    if (!extend) {
      if (!angle_in_sweep(std::atan2(p.y - A.center.y, p.x - A.center.x), A.start, A.end)) continue;
      if (!angle_in_sweep(std::atan2(p.y - B.center.y, p.x - B.center.x), B.start, B.end)) continue;
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace curves

}  // namespace geom
