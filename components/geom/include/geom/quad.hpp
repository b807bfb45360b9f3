#pragma once
// Five-point Gauss–Legendre arc length with adaptive bisection.
#include <vector>

#include "geom/types.hpp"

namespace geom::quad {

// Speed |C'(t)| of a curve; a plain function pointer with a context keeps the hot path free of allocation.
struct Speed {
  double (*fn)(const void* ctx, double t);
  const void* ctx;
  double operator()(double t) const { return fn(ctx, t); }
};

double gauss5(double a, double b, Speed speed);
double adaptive_length(double a, double b, double whole, int depth, Speed speed);
// Starting sum plus the adaptive length of every interval, in order.
double length_over_spans(const Spline& s, const std::vector<Spline::Interval>& spans, double sum);
// Speed of a spline: |Spline::derivative_at(t)|.
Speed spline_speed(const Spline& s);

}  // namespace geom::quad
