// Perpendicular feet and tangent points from a point to each kind of curve, and deferred curves.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>

#include "engine/snap/snap.hpp"
#include "geom/angle.hpp"

namespace engine {

using geom::Vec2;

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

namespace snap {

double norm_angle(double a) { return geom::normalize_angle(a); }

bool in_sweep(double angle, double start, double end) {
  const double w = norm_angle(norm_angle(end) - norm_angle(start));
  const double r = norm_angle(norm_angle(angle) - norm_angle(start));
  const double limit = w <= 1e-9 ? 6.283185307180586 : w + 1e-12;
  return r <= limit || kTwoPi - r < 1e-12;
}

namespace {

using Condition = double (*)(Vec2 v, Vec2 d);
double dot_condition(Vec2 v, Vec2 d) { return v.x * d.x + v.y * d.y; }
double cross_condition(Vec2 v, Vec2 d) { return v.x * d.y - v.y * d.x; }

// Parameters where C(P(t) − Q, P′(t)) changes sign, refined by bisection; at most 16 points.
std::vector<Vec2> curve_condition_roots(const std::function<Vec2(double)>& P, const std::function<Vec2(double)>& dP,
                                        double t0, double t1, Vec2 Q, Condition C) {
  constexpr int kN = 512;
  std::array<double, kN + 1> t{}, f{};
  double scale = 0;
  for (int i = 0; i <= kN; ++i) {
    t[i] = t0 + (t1 - t0) * i / kN;
    const Vec2 v = P(t[i]) - Q, d = dP(t[i]);
    f[i] = C(v, d);
    const double s = v.length() * d.length();
    if (s > scale) scale = s;
  }
  std::vector<Vec2> out;
  if (!(scale > 0) || !std::isfinite(scale)) return out;
  if (std::all_of(f.begin(), f.end(), [&](double v) { return std::fabs(v) <= scale * 1e-12; })) return out;
  for (int k = 1; k <= kN && out.size() < 16; ++k) {
    if (!std::isfinite(f[k - 1]) || !std::isfinite(f[k])) continue;
    if (f[k - 1] != 0 && (f[k - 1] > 0) == (f[k] > 0)) continue;
    double lo = t[k - 1], hi = t[k], g = f[k - 1];
    double root = 0;
    bool exact = false;
    for (int it = 0; it < 60; ++it) {
      const double mid = (lo + hi) / 2;
      const double F = C(P(mid) - Q, dP(mid));
      if (F == 0) {
        root = mid;
        exact = true;
        break;
      }
      if ((F > 0) == (g > 0)) {
        lo = mid;
        g = F;
      } else {
        hi = mid;
      }
    }
    if (!exact) root = (lo + hi) / 2;
    const Vec2 p = P(root), d = dP(root);
    const double K = (p - Q).length();
    if (!p.is_finite() || !(K > 1e-12) || !(d.length() > 0)) continue;
    if (!(std::fabs(C(p - Q, d)) <= K * 1e-6 * d.length())) continue;
    const double tol = (K + 1) * 1e-9;
    if (std::isfinite(tol) &&
        std::any_of(out.begin(), out.end(), [&](Vec2 q) { return (q - p).length() <= tol; }))
      continue;
    out.push_back(p);
  }
  return out;
}

struct SplineFns {
  bool usable = false;
  double t0 = 0, t1 = 1;
};
SplineFns spline_fns(const geom::Spline& s) {
  SplineFns f;
  const std::size_t p = s.degree, n = s.control.size();
  if (p < 1 || p > 64 || p >= n || s.knots.size() != n + p + 1) return f;
  for (std::size_t i = 1; i < s.knots.size(); ++i)
    if (!(s.knots[i] >= s.knots[i - 1])) return f;
  f.t0 = s.knots[p];
  f.t1 = s.knots[n];
  f.usable = std::isfinite(f.t0) && std::isfinite(f.t1) && f.t0 < f.t1;
  return f;
}

std::vector<Vec2> spline_roots(const geom::Spline& s, Vec2 from, Condition C) {
  const SplineFns f = spline_fns(s);
  if (!f.usable) return {};
  const auto P = [&](double t) { return geom::Spline::point_at(s, t, f.t0, f.t1); };
  const auto dP = [&](double t) {
    const double h = (f.t1 - f.t0) * 1e-7;
    const double lo = std::fmax(t - h, f.t0), hi = std::fmin(t + h, f.t1);
    return hi <= lo ? Vec2{} : (P(hi) - P(lo)) / (hi - lo);
  };
  return curve_condition_roots(P, dP, f.t0, f.t1, from, C);
}

double ellipse_range(const geom::Ellipse& e) {
  const double w = norm_angle(e.end - e.start);
  return w <= 1e-9 ? kTwoPi : w;
}

}  // namespace

std::vector<Vec2> ellipse_tangent_points_from(const geom::Ellipse& e, Vec2 from) {
  const Vec2 M = e.major, N = geom::Ellipse::minor_axis(e);
  const double a = M.length(), b = N.length();
  std::vector<Vec2> out;
  if (!(a > 0) || !std::isfinite(a) || !(b > 0) || !std::isfinite(b)) return out;
  const Vec2 q = from - e.center;
  const Vec2 uv{q.dot(M) / (a * a), q.dot(N) / (b * b)};
  for (const Vec2 t : geom::Circle::tangent_points(geom::Circle{{0, 0}, 1.0}, uv)) {
    const double theta = norm_angle(std::atan2(t.y, t.x));
    if (!in_sweep(theta, e.start, e.end)) continue;
    out.push_back(e.center + M * std::cos(theta) + N * std::sin(theta));
  }
  return out;
}

std::vector<Vec2> spline_tangent_points_from(const geom::Spline& s, Vec2 from) {
  return spline_roots(s, from, cross_condition);
}
std::vector<Vec2> spline_perpendicular_feet_from(const geom::Spline& s, Vec2 from) {
  return spline_roots(s, from, dot_condition);
}

std::vector<Vec2> perpendicular_feet(const geom::Curve& curve, Vec2 F) {
  return std::visit(
      doc::overloaded{
          [&](const geom::Segment& s) -> std::vector<Vec2> {
            if (const auto* l = s.line()) {
              const Vec2 d = l->end - l->start;
              const double len2 = d.length_sq();
              const double t = len2 <= 1e-18 ? 0.0 : (F - l->start).dot(d) / len2;
              return {l->start + d * t};
            }
            const auto* a = s.arc();
            return DeferredCurve::perpendicular_feet(DeferredArc{a->radius, a->start, a->end, a->center}, F, F);
          },
          [&](const geom::Circle& c) -> std::vector<Vec2> { return {geom::Circle::closest_point(c, F)}; },
          [&](const geom::Ellipse& e) -> std::vector<Vec2> {
            const Vec2 M = e.major, N = geom::Ellipse::minor_axis(e);
            const auto P = [&](double t) { return e.center + M * std::cos(t) + N * std::sin(t); };
            const auto dP = [&](double t) { return M * -std::sin(t) + N * std::cos(t); };
            return curve_condition_roots(P, dP, e.start, e.start + ellipse_range(e), F, dot_condition);
          },
          [&](const geom::Spline& s) { return spline_perpendicular_feet_from(s, F); },
          [&](const geom::Ray& r) -> std::vector<Vec2> { return {r.base + r.dir * (F - r.base).dot(r.dir)}; },
          [](const auto&) -> std::vector<Vec2> { return {}; },
      },
      static_cast<const geom::Curve::variant&>(curve));
}

std::vector<Vec2> tangent_points(const geom::Curve& curve, Vec2 F) {
  return std::visit(
      doc::overloaded{
          [&](const geom::Segment& s) -> std::vector<Vec2> {
            const auto* a = s.arc();
            if (a == nullptr) return {};
            std::vector<Vec2> out;
            for (const Vec2 p : geom::Circle::tangent_points(geom::Circle{a->center, std::fabs(a->radius)}, F)) {
              const Vec2 v = p - a->center;
              if (in_sweep(std::atan2(v.y, v.x), a->start, a->end)) out.push_back(p);
            }
            return out;
          },
          [&](const geom::Circle& c) { return geom::Circle::tangent_points(c, F); },
          [&](const geom::Ellipse& e) { return ellipse_tangent_points_from(e, F); },
          [&](const geom::Spline& s) { return spline_tangent_points_from(s, F); },
          [](const auto&) -> std::vector<Vec2> { return {}; },
      },
      static_cast<const geom::Curve::variant&>(curve));
}

}  // namespace snap

std::vector<Vec2> DeferredCurve::perpendicular_feet(const DeferredCurve& c, Vec2 F, Vec2 hint) {
  if (const auto* l = std::get_if<DeferredLine>(&c)) {
    const Vec2 d = l->end - l->start;
    const double len = d.length();
    if (!(len > 1e-9) || !std::isfinite(d.x / len) || !std::isfinite(d.y / len)) return {};
    const double len2 = d.length_sq();
    const double t = len2 <= 1e-18 ? 0.0 : (F - l->start).dot(d) / len2;
    return {l->start + d * t};
  }
  Vec2 center;
  double radius = 0;
  if (const auto* ci = std::get_if<DeferredCircle>(&c)) {
    center = ci->center;
    radius = ci->radius;
  } else {
    const auto& a = std::get<DeferredArc>(c);
    center = a.center;
    radius = a.radius;
  }
  const Vec2 v = F - center;
  const double len = v.length();
  if (!(len > 1e-9)) {
    const Vec2 h = hint - center;
    const double hl = h.length();
    const Vec2 w = hl > 1e-9 ? h / hl : Vec2{1, 0};
    return {center + w * std::fabs(radius)};
  }
  const Vec2 u = v / len;
  std::vector<Vec2> out;
  for (const Vec2 p : {center + u * radius, center - u * radius})
    if (contains_angle_of(c, p)) out.push_back(p);
  return out;
}

bool DeferredCurve::contains_angle_of(const DeferredCurve& c, Vec2 p) {
  const auto* a = std::get_if<DeferredArc>(&c);
  if (a == nullptr || std::fabs(a->end - a->start) < 1e-12) return true;
  const Vec2 v = p - a->center;
  return snap::in_sweep(std::atan2(v.y, v.x), a->start, a->end);
}

std::string_view SnapKind::name(std::uint32_t kind) {
  static constexpr std::string_view kNames[] = {"Endpoint",     "Midpoint",         "Center",
                                                "Node",         "Quadrant",         "Intersection",
                                                "Insertion",    "Perpendicular",    "Tangent",
                                                "Nearest",      "Geometric Center", "Apparent Intersection",
                                                "Extension",    "Parallel"};
  if (kind == 0 || (kind & (kind - 1)) != 0) return "Snap";
  const int bit = std::countr_zero(kind);
  return bit < 14 ? kNames[bit] : "Snap";
}

}  // namespace engine
