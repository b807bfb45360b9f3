// Spline constructors, reversal and the in-place affine transform.
#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"
#include "geom/nurbs.hpp"
#include "geom/types.hpp"

namespace geom {

Spline Spline::clamped_uniform(const std::vector<Vec2>& points, std::uint64_t degree) {
  const std::size_t n = points.size();
  const std::uint64_t cap = std::max<std::uint64_t>(n > 0 ? n - 1 : 0, 1);
  const std::uint64_t p = std::clamp<std::uint64_t>(degree, 1, cap);
  Spline s;
  s.degree = p;
  s.control = points;
  s.knots.assign(p + 1, 0.0);
  if (n > p + 1) {
    for (std::size_t j = 1; j + p < n; ++j) s.knots.push_back(static_cast<double>(j) / static_cast<double>(n - p));
  }
  s.knots.insert(s.knots.end(), p + 1, 1.0);
  return s;
}

Spline Spline::line(Vec2 from, Vec2 to, std::uint64_t degree) {
  const std::uint64_t p = std::clamp<std::uint64_t>(degree, 1, 25);
  Spline s;
  s.degree = p;
  for (std::uint64_t i = 0; i <= p; ++i) {
    s.control.push_back(from + (to - from) * (static_cast<double>(i) / static_cast<double>(p)));
  }
  double L = (to - from).length();
  if (!(std::isfinite(L) && L > 1e-12)) L = 1.0;
  s.knots.assign(p + 1, 0.0);
  s.knots.insert(s.knots.end(), p + 1, L);
  return s;
}

std::optional<Spline> Spline::elliptical_arc(Vec2 center, Vec2 a, Vec2 b, double start, double sweep) {
  if (!center.is_finite() || !a.is_finite() || !b.is_finite() || !std::isfinite(start) || !std::isfinite(sweep)) {
    return std::nullopt;
  }
  if (std::fabs(sweep) > kTwoPi + 1e-9 || std::fabs(sweep) < 1e-12) return std::nullopt;
  if (std::fabs(a.x * b.y - a.y * b.x) < 1e-300) return std::nullopt;
  const double kr = std::ceil(std::fabs(sweep) / (kPi / 2.0) - 1e-9);
  const int k = static_cast<int>(std::clamp(kr, 1.0, 4.0));
  const double phi = sweep / k;
  const double m = std::cos(phi / 2.0);
  Spline s;
  s.degree = 2;
  auto at = [&](double th) { return center + a * std::cos(th) + b * std::sin(th); };
  s.control.push_back(at(start));
  s.weights.push_back(1.0);
  for (int i = 0; i < k; ++i) {
    const double th = start + i * phi;
    s.control.push_back(center + (a * std::cos(th + phi / 2.0) + b * std::sin(th + phi / 2.0)) / m);
    s.weights.push_back(m);
    s.control.push_back(at(th + phi));
    s.weights.push_back(1.0);
  }
  const double ell = std::max(1e-9, (a.length() + b.length()) * std::fabs(phi) / 2.0);
  std::vector<double> br;
  for (int i = 0; i <= k; ++i) br.push_back(i * ell);
  s.knots = nurbs::knots_from_breakpoints(br, 2);
  if (s.control.size() <= 2 || s.knots.size() != static_cast<std::size_t>(2 * k + 4)) return std::nullopt;
  for (std::size_t i = 1; i < s.knots.size(); ++i) {
    if (!(s.knots[i] >= s.knots[i - 1])) return std::nullopt;
  }
  return s;
}

Spline Spline::reversed(const Spline& s) {
  Spline r = s;
  const std::size_t m = s.knots.size();
  if (m > 0) {
    const double sum = s.knots.front() + s.knots.back();
    for (std::size_t i = 0; i < m; ++i) r.knots[i] = sum - s.knots[m - 1 - i];
  }
  std::reverse(r.control.begin(), r.control.end());
  std::reverse(r.weights.begin(), r.weights.end());
  std::reverse(r.fit.begin(), r.fit.end());
  auto neg = [](const std::optional<Vec2>& v) -> std::optional<Vec2> {
    if (!v) return std::nullopt;
    return -*v;
  };
  r.fit_opts.start_tangent = neg(s.fit_opts.end_tangent);
  r.fit_opts.end_tangent = neg(s.fit_opts.start_tangent);
  return r;
}

void Spline::transform(Spline& s, const Affine2& m) {
  for (Vec2& c : s.control) c = m.apply(c);
  for (Vec2& f : s.fit) f = m.apply(f);
  auto map_tangent = [&](std::optional<Vec2>& t) {
    if (!t) return;
    Vec2 v = m.apply_vec(*t);
    const double len = v.length();
    v = len > 1e-9 ? v / len : Vec2{};
    if (v.length() > 0.5) {
      t = v;
    } else {
      t.reset();
    }
  };
  map_tangent(s.fit_opts.start_tangent);
  map_tangent(s.fit_opts.end_tangent);
}

}  // namespace geom
