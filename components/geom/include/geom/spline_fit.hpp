#pragma once
// Fitting cubic splines through ordered fit points: open, closed (periodic) and with corners.
#include <optional>
#include <string_view>
#include <vector>

#include "geom/types.hpp"

namespace geom::spline_fit {

struct Cleaned {
  std::vector<Vec2> points;
  std::vector<bool> corners;  // one per point: set where the point was given twice in a row
};

struct DegreeKnots {
  std::uint64_t degree = 1;
  std::vector<double> knots;
};

// The single entry: a spline through the points that never fails (a simpler fallback curve at worst).
Spline fit(const std::vector<Vec2>& points, bool closed, const FitOptions& opts);
// Fit taking its options from a template spline.
Spline fit(const std::vector<Vec2>& points, bool closed, const Spline& options_from);

std::optional<KnotParam> parse_knot_param(std::string_view text);
Cleaned clean_points(const std::vector<Vec2>& points, bool closed);
std::vector<double> parameters(const std::vector<Vec2>& points, KnotParam param, bool closed);
DegreeKnots averaged_knots(const std::vector<double>& params, bool start_tangent, bool end_tangent);
std::vector<double> approximation_knots(const std::vector<double>& params, std::size_t m, std::size_t p);
std::vector<std::size_t> free_indices(std::size_t m, bool start_fixed, bool end_fixed);
Spline fit_open(const std::vector<Vec2>& points, const FitOptions& opts);
Spline control_polygon_spline(const std::vector<Vec2>& points);

Spline fit_periodic(const std::vector<Vec2>& points, KnotParam param, double tolerance);
Spline fit_closed_as_open(const std::vector<Vec2>& points, KnotParam param);
std::optional<Spline> fit_with_corners(const std::vector<Vec2>& points, bool closed, const FitOptions& opts);
// K_i = floor((i − shift) / n) + t[(i − shift) mod n] for i = 0 … n + 2·shift.
std::vector<double> periodic_knots(const std::vector<double>& breakpoints, std::size_t n, std::size_t shift = 3);
std::vector<double> piece_lengths(const std::vector<Spline>& pieces);
void append_mapped_knots(std::vector<double>& out, const std::vector<double>& knots, std::size_t skip,
                         std::size_t take, double a, double scale, double b);

}  // namespace geom::spline_fit
