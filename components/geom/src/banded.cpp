#include <algorithm>
#include <cmath>

#include "geom/spline.hpp"

namespace geom::spline {

std::optional<std::vector<double>> solve_banded(std::vector<std::vector<double>> A, std::vector<double> r) {
  const std::size_t n = r.size();
  if (n == 0) return std::vector<double>{};
  std::size_t kl = 0, ku = 0;
  bool full = false;
  for (double v : r) full |= std::isnan(v) || std::fabs(v) > 1e100;
  for (std::size_t i = 0; i < n && !full; ++i) {
    std::size_t first = n, last = 0;
    for (std::size_t j = 0; j < n; ++j) {
      if (A[i][j] != 0.0) {
        if (first == n) first = j;
        last = j;
      }
    }
    if (first == n) continue;
    for (std::size_t j = first; j <= last; ++j) full |= std::isnan(A[i][j]) || std::fabs(A[i][j]) > 1e100;
    if (i > first) kl = std::max(kl, i - first);
    if (last > i) ku = std::max(ku, last - i);
  }
  if (full) kl = ku = n;
  const std::size_t kw = ku + kl;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t lim = std::min(k + kl, n - 1);
    std::size_t piv = k;
    double best = std::fabs(A[k][k]);
    for (std::size_t row = k + 1; row <= lim; ++row) {
      const double m = std::fabs(A[row][k]);
      if (m >= best) {
        best = m;
        piv = row;
      }
    }
    if (!(best >= 1e-14)) return std::nullopt;
    if (piv != k) {
      std::swap(A[k], A[piv]);
      std::swap(r[k], r[piv]);
    }
    const std::size_t mend = std::min(n - 1, k + kw);
    for (std::size_t l = k + 1; l <= lim; ++l) {
      const double u = A[l][k] / A[k][k];
      if (u == 0.0) continue;
      for (std::size_t m = k; m <= mend; ++m) A[l][m] -= u * A[k][m];
      r[l] -= u * r[k];
    }
  }
  std::vector<double> x(n, 0.0);
  for (std::size_t ii = n; ii-- > 0;) {
    double s = 0.0;
    const std::size_t mend = std::min(n - 1, ii + kw);
    for (std::size_t m = ii + 1; m <= mend; ++m) s += A[ii][m] * x[m];
    if (ii + kw < n - 1 && s == 0.0) {
      for (std::size_t m = ii + 1; m < n; ++m) s += A[ii][m] * x[m];
    }
    x[ii] = (r[ii] - s) / A[ii][ii];
  }
  return x;
}

}  // namespace geom::spline
