// Basis functions and the rational evaluation of splines.
#include "geom/nurbs.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace geom {

namespace nurbs {

std::size_t find_span(double t, std::size_t p, std::size_t n, const std::vector<double>& U) {
  if (t >= U[n]) {
    // The end of the domain belongs to the last span that is not empty: an end knot repeated more
    // than p + 1 times leaves empty spans before U[n], whose basis functions are all zero there.
    const auto first_end = std::lower_bound(U.begin() + static_cast<std::ptrdiff_t>(p),
                                            U.begin() + static_cast<std::ptrdiff_t>(n), U[n]);
    const auto k = static_cast<std::size_t>(first_end - U.begin());
    return k > p ? k - 1 : p;
  }
  std::size_t low = p, high = n;
  std::size_t mid = low + (high - low) / 2;
  for (int step = 0; step < 200; ++step) {
    if (t < U[mid]) {
      high = mid;
    } else if (t >= U[mid + 1]) {
      low = mid;
    } else {
      return mid;
    }
    mid = low + (high - low) / 2;
  }
  return mid;
}

namespace {

// The triangular recurrence into caller storage of at least p + 1 entries each.
void basis_into(std::size_t k, double t, std::size_t p, const std::vector<double>& U, double* N, double* left,
                double* right, double* lower) {
  N[0] = 1.0;
  for (std::size_t j = 1; j <= p; ++j) {
    if (j == p && lower != nullptr) {
      for (std::size_t r = 0; r < p; ++r) lower[r] = N[r];
    }
    left[j] = t - U[k + 1 - j];
    right[j] = U[k + j] - t;
    double saved = 0.0;
    for (std::size_t r = 0; r < j; ++r) {
      const double d = right[r + 1] + left[j - r];
      const double temp = std::fabs(d) > 1e-300 ? N[r] / d : 0.0;
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
  if (p == 0 && lower != nullptr) lower[0] = 1.0;
}

constexpr std::size_t kFixed = 11;

// Scratch arrays: fixed storage up to degree 10, heap storage beyond.
struct Scratch {
  std::array<double, kFixed> n_fixed, l_fixed, r_fixed, m_fixed;  // written before read
  std::vector<double> n_dyn, l_dyn, r_dyn, m_dyn;
  double *N, *left, *right, *lower;
  explicit Scratch(std::size_t p) {
    if (p < kFixed) {
      N = n_fixed.data();
      left = l_fixed.data();
      right = r_fixed.data();
      lower = m_fixed.data();
    } else {
      n_dyn.assign(p + 1, 0.0);
      l_dyn.assign(p + 1, 0.0);
      r_dyn.assign(p + 1, 0.0);
      m_dyn.assign(p + 1, 0.0);
      N = n_dyn.data();
      left = l_dyn.data();
      right = r_dyn.data();
      lower = m_dyn.data();
    }
  }
};

}  // namespace

void basis_functions(std::size_t k, double t, std::size_t p, const std::vector<double>& U, double* N, double* lower) {
  Scratch s(p);
  basis_into(k, t, p, U, N, s.left, s.right, lower);
}

std::vector<double> basis_functions(std::size_t k, double t, std::size_t p, const std::vector<double>& U) {
  std::vector<double> N(p + 1, 0.0);
  basis_functions(k, t, p, U, N.data());
  return N;
}

std::vector<double> knots_from_breakpoints(const std::vector<double>& b, std::size_t a) {
  std::vector<double> U;
  if (b.empty()) return U;
  if (b.size() == 1) return std::vector<double>(a + 1, b.front());
  U.insert(U.end(), a + 1, b.front());
  for (std::size_t i = 1; i + 1 < b.size(); ++i) U.insert(U.end(), a, b[i]);
  U.insert(U.end(), a + 1, b.back());
  return U;
}

}  // namespace nurbs

namespace {
double weight_of(const Spline& s, std::size_t i) { return i < s.weights.size() ? s.weights[i] : 1.0; }
}  // namespace

bool Spline::is_well_formed(const Spline& s) {
  const std::uint64_t p = s.degree;
  const std::size_t n = s.control.size();
  if (p < 1 || p > 64 || p >= n) return false;
  if (s.knots.size() != n + p + 1) return false;
  for (std::size_t i = 1; i < s.knots.size(); ++i) {
    if (!(s.knots[i] >= s.knots[i - 1])) return false;
  }
  return true;
}

Spline::Domain Spline::domain(const Spline& s) {
  Domain d;
  const std::size_t p = s.degree, n = s.control.size();
  if (p < s.knots.size()) d.lo = s.knots[p];
  if (n < s.knots.size()) d.hi = s.knots[n];
  return d;
}

Vec2 Spline::point_at(const Spline& s, double t) {
  if (!is_well_formed(s)) return s.control.empty() ? Vec2{} : s.control.front();
  const Domain d = domain(s);
  return point_at_unchecked(s, t, d.lo, d.hi);
}

Vec2 Spline::point_at(const Spline& s, double t, double lo, double hi) {
  if (!is_well_formed(s)) return s.control.empty() ? Vec2{} : s.control.front();
  return point_at_unchecked(s, t, lo, hi);
}

Vec2 Spline::point_at_unchecked(const Spline& s, double t, double lo, double hi) {
  if (t < lo) t = lo;
  if (t > hi) t = hi;
  if (std::isnan(t)) return {t, t};
  const std::size_t p = s.degree, n = s.control.size();
  const std::size_t k = nurbs::find_span(t, p, n, s.knots);
  nurbs::Scratch sc(p);
  nurbs::basis_into(k, t, p, s.knots, sc.N, sc.left, sc.right, nullptr);
  Vec2 A;
  double W = 0.0;
  for (std::size_t j = 0; j <= p; ++j) {
    const std::size_t i = k - p + j;
    if (i >= n) continue;
    const double w = weight_of(s, i) * sc.N[j];
    A += s.control[i] * w;
    W += w;
  }
  return std::fabs(W) > 1e-300 ? A / W : A;
}

Vec2 Spline::derivative_at(const Spline& s, double t) {
  const std::size_t p = s.degree, n = s.control.size();
  if (n == 0 || p == 0 || s.knots.size() < n + p + 1) return {};
  const Domain d = domain(s);
  if (!std::isfinite(t)) {
    t = d.lo;
  } else {
    t = std::fmin(std::fmax(t, d.lo), d.hi);
  }
  return nurbs::derivative_in_span(s, nurbs::find_span(t, p, n, s.knots), t);
}

Vec2 nurbs::derivative_in_span(const Spline& s, std::size_t k, double t) {
  const std::size_t p = s.degree, n = s.control.size();
  const auto& U = s.knots;
  nurbs::Scratch sc(p);
  nurbs::basis_into(k, t, p, U, sc.N, sc.left, sc.right, sc.lower);
  const double* M = sc.lower;
  Vec2 A, A1;
  double W = 0.0, W1 = 0.0;
  for (std::size_t j = 0; j <= p; ++j) {
    if (k + j < p) continue;
    const std::size_t i = k - p + j;
    if (i >= n) continue;
    double a = 0.0, b = 0.0;
    if (j >= 1) {
      const double den = U[k + j] - U[i];
      if (std::fabs(den) > 1e-300) a = M[j - 1] / den;
    }
    if (j < p) {
      const double den = U[k + j + 1] - U[i + 1];
      if (std::fabs(den) > 1e-300) b = M[j] / den;
    }
    const double D = static_cast<double>(p) * (a - b);
    const double w = weight_of(s, i);
    A += s.control[i] * (w * sc.N[j]);
    W += w * sc.N[j];
    A1 += s.control[i] * (w * D);
    W1 += w * D;
  }
  if (std::fabs(W) < 1e-300) return {};
  return (A1 - (A / W) * W1) / W;
}

Vec2 Spline::unit_tangent_at(const Spline& s, double t) {
  const Vec2 d = is_well_formed(s) ? derivative_at(s, t) : Vec2{};
  const double len = d.length();
  if (len > 1e-9) return d / len;
  const Domain dom = domain(s);
  const double h = (dom.hi - dom.lo) * 1e-6;
  const Vec2 a = point_at(s, std::fmin(t + h, dom.hi));
  const Vec2 b = point_at(s, std::fmax(t - h, dom.lo));
  const double l = (a - b).length();
  if (l > 1e-9) return (a - b) / l;
  return {};
}

}  // namespace geom
