// Fit-point edits of a spline: each changes the fit points or fit options and fits the curve again.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/cmd/splinedit/splinedit.hpp"
#include "engine/ops.hpp"
#include "geom/spline_fit.hpp"

namespace engine::splinedit {

namespace {

using geom::Spline;
using geom::Vec2;

CommandError no_fit() { return CommandError::message("The spline has no fit data."); }
CommandError out_of_range() { return CommandError::invalid_params("splinedit", "fit point index out of range"); }
CommandError too_many() { return CommandError::message("Too many fit points."); }

bool near(Vec2 a, Vec2 b, double tol) { return (a - b).length() <= tol; }

// The position just past the point at `index` and its directly following copies (a kink's pair).
std::size_t past_copies(const std::vector<Vec2>& fit, std::size_t index) {
  std::size_t pos = index + 1;
  while (pos < fit.size() && near(fit[pos], fit[index], 1e-12)) ++pos;
  return pos;
}

Spline refit_with(const Spline& s, const std::vector<Vec2>& points, bool closed) {
  return geom::spline_fit::fit(points, closed, s);
}

}  // namespace

CmdResult<Spline> move_fit_point(const Spline& s, std::size_t index, Vec2 to) {
  if (s.fit.empty()) return std::unexpected(no_fit());
  if (index >= s.fit.size()) return std::unexpected(out_of_range());
  std::vector<Vec2> fit = s.fit;
  const Vec2 old = fit[index];
  for (std::size_t i = index; i < fit.size() && (i == index || near(fit[i], old, 1e-12)); ++i) fit[i] = to;
  return refit_with(s, fit, s.closed);
}

CmdResult<Spline> add_fit_point(const Spline& s, std::size_t index, Vec2 to, bool before) {
  if (s.fit.empty()) return std::unexpected(no_fit());
  if (index >= s.fit.size()) return std::unexpected(out_of_range());
  if (s.fit.size() >= kMaxFitPoints) return std::unexpected(too_many());
  std::vector<Vec2> fit = s.fit;
  const std::size_t pos = before ? index : past_copies(fit, index);
  fit.insert(fit.begin() + static_cast<std::ptrdiff_t>(pos), to);
  return refit_with(s, fit, s.closed);
}

CmdResult<Spline> remove_fit_point(const Spline& s, const Json& args) {
  auto index = index_arg(args);
  if (!index) return std::unexpected(index.error());
  if (s.fit.empty()) return std::unexpected(no_fit());
  if (*index >= s.fit.size()) return std::unexpected(out_of_range());
  const Vec2 gone = s.fit[*index];
  std::vector<Vec2> fit;
  for (const Vec2 p : s.fit)
    if (!near(p, gone, 1e-12)) fit.push_back(p);
  const std::size_t least = s.closed ? 3 : 2;
  if (fit.size() < least)
    return std::unexpected(CommandError::message(fmt::format("A spline needs at least {} fit points.", least)));
  return refit_with(s, fit, s.closed);
}

CmdResult<Spline> add_kink(const Spline& s, Vec2 at) {
  if (s.fit.empty()) return std::unexpected(no_fit());
  if (s.fit.size() >= kMaxFitPoints - 1) return std::unexpected(too_many());
  const double t = closest_param(s, at);
  const Vec2 p = point_or_first(s, t);
  std::vector<Vec2> fit = s.fit;
  for (std::size_t i = 0; i < fit.size(); ++i) {
    if (!near(fit[i], p, 1e-9)) continue;
    // A kink is two equal fit points in a row; an existing pair stays as it is.
    if (!(i + 1 < fit.size() && near(fit[i + 1], fit[i], 1e-12))) fit.insert(fit.begin() + static_cast<std::ptrdiff_t>(i + 1), fit[i]);
    return refit_with(s, fit, s.closed);
  }
  const std::size_t j = *nearest_point(fit, p);
  std::size_t pos = t > closest_param(s, fit[j]) ? past_copies(fit, j) : j;
  // An open spline keeps its end points as its ends.
  const std::size_t lo = s.closed ? 0 : 1, hi = s.closed ? fit.size() : fit.size() - 1;
  pos = std::clamp(pos, lo, std::max(lo, hi));
  fit.insert(fit.begin() + static_cast<std::ptrdiff_t>(pos), {p, p});
  return refit_with(s, fit, s.closed);
}

CmdResult<Spline> set_tangents(const Spline& s, const Json& args) {
  auto start = tangent_arg(args, "start");
  if (!start) return std::unexpected(start.error());
  auto end = tangent_arg(args, "end");
  if (!end) return std::unexpected(end.error());
  if (s.fit.empty()) return std::unexpected(no_fit());
  if (s.closed) return std::unexpected(CommandError::message("A closed spline has no end tangents."));
  Spline opts = s;
  opts.fit_opts.start_tangent = *start;
  opts.fit_opts.end_tangent = *end;
  return refit_with(opts, s.fit, false);
}

CmdResult<Spline> set_tolerance(const Spline& s, const Json& args) {
  auto tol = ops::required_number("splinedit", args, "tolerance");
  if (!tol) return std::unexpected(tol.error());
  if (s.fit.empty()) return std::unexpected(no_fit());
  if (!(*tol == 0.0 || (*tol > 0.0 && std::isfinite(*tol))))
    return std::unexpected(CommandError::message("Requires a non-negative fit tolerance."));
  Spline opts = s;
  opts.fit_opts.tolerance = *tol == 0.0 ? 0.0 : *tol;
  return refit_with(opts, s.fit, s.closed);
}

}  // namespace engine::splinedit
