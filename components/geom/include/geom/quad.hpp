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
// Speed of a well-formed spline, |C'(t)|, inside one knot span: the span is found once per piece
// of an arc-length sum, not at every sample, so a sum costs the same for every span of a long curve.
struct SplineSpanSpeed {
  const Spline* s = nullptr;
  bool finite_only = false;  // a derivative with a non-finite coordinate counts as (0, 0)
  std::size_t k = 0;
  // Points at the span holding the piece [t0, t1] (a piece never crosses a knot).
  void enter(double t0, double t1);
  // Valid while this value lives and is not moved.
  Speed speed() const;
};
// Starting sum plus the adaptive length of every interval, in order; the spline is well-formed.
double length_over_spans(const Spline& s, const std::vector<Spline::Interval>& spans, double sum);

}  // namespace geom::quad
