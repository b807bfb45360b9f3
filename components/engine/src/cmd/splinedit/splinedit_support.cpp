// Support routines of spline editing: control-point copies, nearest points and parameters, argument readers.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/cmd/splinedit/splinedit.hpp"
#include "engine/ops.hpp"

namespace engine::splinedit {

using geom::Spline;
using geom::Vec2;

bool is_periodic(const Spline& s) {
  return s.closed && !s.knots.empty() && (s.degree >= s.knots.size() || s.knots.front() != s.knots[s.degree]);
}

std::size_t distinct_control_count(const Spline& s) {
  const std::size_t n = s.control.size();
  if (!s.closed) return n;
  if (is_periodic(s)) return n > s.degree ? n - s.degree : 0;
  if (n >= 3 && (s.control.front() - s.control.back()).length() <= 1e-12) return n - 1;
  return n;
}

std::vector<std::size_t> control_copies(const Spline& s, std::size_t index) {
  const std::size_t d = distinct_control_count(s);
  std::vector<std::size_t> out;
  if (index >= d) return out;
  for (std::size_t i = index; i < s.control.size(); i += d) out.push_back(i);
  return out;
}

std::optional<std::size_t> nearest_point(const std::vector<Vec2>& points, Vec2 p) {
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = (points[i] - p).length();
    if (!best || d < best_d) best = i, best_d = d;
  }
  return best;
}

std::vector<Vec2> without_closing_point(const std::vector<Vec2>& points) {
  std::vector<Vec2> out = points;
  if (out.size() >= 3 && (out.back() - out.front()).length() <= 1e-9) out.pop_back();
  return out;
}

Vec2 point_or_first(const Spline& s, double t) {
  if (Spline::is_valid(s)) return Spline::point_at(s, t);
  return s.control.empty() ? Vec2{} : s.control.front();
}

double closest_param(const Spline& s, Vec2 p) {
  const auto dom = Spline::domain(s);
  const double step = (dom.hi - dom.lo) / 400.0;
  auto dist = [&](double t) { return (point_or_first(s, t) - p).length(); };
  double best_t = dom.lo, best_d = dist(dom.lo);
  for (int i = 1; i <= 400; ++i) {
    const double t = i == 400 ? dom.hi : dom.lo + i * step;
    if (const double d = dist(t); d < best_d) best_t = t, best_d = d;
  }
  double lo = std::max(dom.lo, best_t - step), hi = std::min(dom.hi, best_t + step);
  for (int k = 0; k < 60; ++k) {
    const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
    if (dist(m1) <= dist(m2)) hi = m2;
    else lo = m1;
  }
  return std::clamp((lo + hi) / 2.0, dom.lo, dom.hi);
}

CmdResult<std::size_t> index_arg(const Json& args) {
  const auto i = args.contains("index") ? ops::whole_value(args["index"]) : std::nullopt;
  if (!i) return std::unexpected(CommandError::invalid_params("splinedit", "`index` is required"));
  return static_cast<std::size_t>(*i);
}

CmdResult<std::optional<Vec2>> tangent_arg(const Json& args, std::string_view key) {
  if (!args.contains(key) || args[key].is_null()) return std::optional<Vec2>{};
  const auto d = ops::json_point(args[key]);
  const double len = d ? d->length() : 0.0;
  if (!d || !(len > 1e-12))
    return std::unexpected(
        CommandError::invalid_params_owned("splinedit", fmt::format("`{}` must be a direction [dx, dy]", key)));
  if (len <= 1e-9) return std::optional<Vec2>{Vec2{}};
  return std::optional<Vec2>{Vec2{d->x / len, d->y / len}};
}

}  // namespace engine::splinedit
