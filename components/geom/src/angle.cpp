#include "geom/angle.hpp"

#include <cmath>

namespace geom {

double normalize_angle(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  if (r >= kTwoPi) r = 0.0;
  return r;
}

double sweep_of(double start, double end) {
  const double d = end - start;
  if (!std::isfinite(d)) return 0.0;
  return normalize_angle(d);
}

double effective_sweep(double start, double end) {
  const double s = sweep_of(start, end);
  return s <= 1e-9 ? kTwoPi : s;
}

bool angle_in_sweep(double a, double start, double end) {
  const double o = normalize_angle(a - start);
  const double s = effective_sweep(start, end);
  return o <= s + 1e-12 || kTwoPi - o < 1e-12;
}

double mid_real(double a, double b) {
  if (std::fabs(a) > kHalfMax || std::fabs(b) > kHalfMax) return a * 0.5 + b * 0.5;
  return (a + b) * 0.5;
}

}  // namespace geom
