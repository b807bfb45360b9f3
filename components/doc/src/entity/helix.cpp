#include "doc/entity/helix.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geom/spline_fit.hpp"

namespace doc {

namespace {

std::size_t span_count(double turns) {
  if (!std::isfinite(turns)) return 8;
  const double spans = std::ceil(8.0 * std::min(500.0, std::max(0.001, turns)));
  return std::max<std::size_t>(4, static_cast<std::size_t>(spans));
}

}  // namespace

Vec3 helix_point(const Helix& h, double t) {
  const double s = h.ccw ? 1.0 : -1.0;
  const double a = s * 2.0 * std::numbers::pi * h.turns * t + h.start_angle;
  const double r = h.base_radius + (h.top_radius - h.base_radius) * t;
  return {h.center.x + r * std::cos(a), h.center.y + r * std::sin(a), h.center.z + h.height * t};
}

HelixSpline helix_to_spline(const Helix& h) {
  const std::size_t n = span_count(h.turns);
  std::vector<Vec2> pts;
  pts.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) pts.push_back(helix_point(h, static_cast<double>(i) / static_cast<double>(n)).xy());
  FitOptions opts;
  opts.knots = KnotParam::Uniform;
  HelixSpline out{geom::spline_fit::fit(pts, false, opts), {}};

  const Spline& s = out.spline;
  const std::size_t m = s.control.size();
  const auto knot = [&](std::size_t i, double dflt) { return i < s.knots.size() ? s.knots[i] : dflt; };
  const double t0 = knot(static_cast<std::size_t>(s.degree), 0.0);
  const double t1 = knot(m, 1.0);
  const double span = (t1 - t0 > 1e-12) ? t1 - t0 : 1.0;
  const std::size_t p = std::max<std::size_t>(static_cast<std::size_t>(s.degree), 1);
  out.z.reserve(m);
  for (std::size_t i = 0; i < m; ++i) {
    double sum = 0.0;
    for (std::size_t j = i + 1; j <= i + p; ++j) sum += knot(j, t1);
    const double u = std::clamp((sum / static_cast<double>(p) - t0) / span, 0.0, 1.0);
    out.z.push_back(h.center.z + h.height * u);
  }
  return out;
}

Spline helix_spline(const Helix& h) { return helix_to_spline(h).spline; }

Helix helix_sanitized(Helix h) {
  auto finite_or = [](double v, double d) { return std::isfinite(v) ? v : d; };
  h.center = {finite_or(h.center.x, 0.0), finite_or(h.center.y, 0.0), finite_or(h.center.z, 0.0)};
  h.base_radius = std::isfinite(h.base_radius) ? std::min(std::fabs(h.base_radius), 1e12) : 1.0;
  h.top_radius = std::isfinite(h.top_radius) ? std::min(std::fabs(h.top_radius), 1e12) : h.base_radius;
  h.height = std::isfinite(h.height) ? std::clamp(h.height, -1e12, 1e12) : 0.0;
  h.turns = std::isfinite(h.turns) ? std::clamp(h.turns, 0.001, 500.0) : 3.0;
  h.start_angle = finite_or(h.start_angle, 0.0);
  return h;
}

std::vector<std::vector<Vec2>> mleader_leader_polylines(const std::vector<std::vector<Vec3>>& leaders,
                                                        const MLeader& mleader) {
  std::vector<std::vector<Vec2>> out;
  out.reserve(leaders.size());
  for (const auto& leader : leaders) {
    std::vector<Vec2> pts;
    pts.reserve(leader.size() + 1);
    for (const auto& v : leader) pts.push_back(v.xy());
    pts.push_back(mleader.landing.xy());
    if (mleader.spline && pts.size() >= 3) {
      FitOptions opts;
      opts.knots = KnotParam::Chord;
      out.push_back(Spline::tessellate(geom::spline_fit::fit(pts, false, opts), 0.001));
    } else {
      out.push_back(std::move(pts));
    }
  }
  return out;
}

}  // namespace doc
