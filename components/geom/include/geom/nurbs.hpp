#pragma once
// B-spline basis functions and knot helpers.
#include <cstddef>
#include <optional>
#include <vector>

#include "geom/types.hpp"

namespace geom::nurbs {

// Span index k (p ≤ k ≤ n − 1) of a parameter already clamped into the domain; at the end of the
// domain, the last span that is not empty.
std::size_t find_span(double t, std::size_t p, std::size_t n, const std::vector<double>& U);
// N[0..p] of span k at t; `lower`, when given, receives the p values of degree p − 1.
void basis_functions(std::size_t k, double t, std::size_t p, const std::vector<double>& U, double* N,
                     double* lower = nullptr);
std::vector<double> basis_functions(std::size_t k, double t, std::size_t p, const std::vector<double>& U);
// C'(t) of a well-formed spline evaluated in span k (from find_span, or known to the caller, which
// then skips the search: the arc-length sums evaluate many times in each span).
Vec2 derivative_in_span(const Spline& s, std::size_t k, double t);
// b0 and bk repeated a + 1 times, every interior breakpoint a times.
std::vector<double> knots_from_breakpoints(const std::vector<double>& breakpoints, std::size_t a);
// `count` Bézier segments of p + 1 homogeneous points each, neighbours sharing an end point.
std::optional<std::vector<std::vector<Vec3>>> bezier_segments(const std::vector<Vec3>& points, std::size_t p,
                                                              std::size_t count);
// The same Bézier segment one degree higher.
std::vector<Vec3> elevate_bezier_once(const std::vector<Vec3>& segment);

}  // namespace geom::nurbs
