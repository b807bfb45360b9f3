#pragma once
// Small helpers shared by the kernel's source files.
#include <cmath>
#include <cstddef>
#include <vector>

#include "geom/types.hpp"

namespace geom::detail {

// Total order on doubles for sorting: NaN after every number.
inline bool total_less(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// Sum of the distances between consecutive points.
inline double path_length(const std::vector<Vec2>& pts) {
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) sum += (pts[i + 1] - pts[i]).length();
  return sum;
}

// Number of knots within 1e-12 of t.
inline std::size_t multiplicity(const std::vector<double>& U, double t) {
  std::size_t m = 0;
  for (double u : U) m += std::fabs(u - t) < 1e-12 ? 1 : 0;
  return m;
}

inline bool all_finite(const std::vector<Vec2>& pts) {
  for (Vec2 p : pts) {
    if (!p.is_finite()) return false;
  }
  return true;
}

}  // namespace geom::detail
