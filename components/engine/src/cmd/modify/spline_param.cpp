// The spline parameter nearest a pick, with a fixed number of evaluations whatever the spline's size.
#include "engine/cmd/modify/spline_param.hpp"

#include <algorithm>
#include <cmath>

namespace engine::spline_param {

bool valid(const geom::Spline& s) {
  const std::size_t n = s.control.size();
  const std::uint64_t p = s.degree;
  if (p < 1 || p > 64 || p >= n || s.knots.size() != n + p + 1) return false;
  return std::is_sorted(s.knots.begin(), s.knots.end());
}

geom::Spline::Domain domain(const geom::Spline& s) {
  const std::size_t p = static_cast<std::size_t>(s.degree), n = s.control.size();
  return {p < s.knots.size() ? s.knots[p] : 0.0, n < s.knots.size() ? s.knots[n] : 1.0};
}

double nearest(const geom::Spline& s, geom::Vec2 q) {
  const auto [t0, t1] = domain(s);
  const bool ok = valid(s);
  auto at = [&](double t) {
    if (!ok) return s.control.empty() ? geom::Vec2{} : s.control.front();
    return geom::Spline::point_at(s, std::clamp(t, t0, t1));
  };
  double best = t0, best_d = (at(t0) - q).length();
  for (int i = 1; i <= 400; ++i) {
    const double t = t0 + (t1 - t0) * i / 400.0;
    const double d = (at(t) - q).length();
    if (d < best_d) best = t, best_d = d;
  }
  const double step = (t1 - t0) / 400.0;
  double lo = std::isfinite(t0) ? std::max(best - step, t0) : best - step;
  double hi = std::isfinite(t1) ? std::min(best + step, t1) : best + step;
  for (int i = 0; i < 60; ++i) {
    const double v = (hi - lo) / 3;
    if ((at(lo + v) - q).length() < (at(hi - v) - q).length()) hi -= v;
    else lo += v;
  }
  return (lo + hi) / 2;
}

}  // namespace engine::spline_param
