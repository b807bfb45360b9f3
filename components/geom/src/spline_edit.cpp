// Knot insertion, splitting, trimming and clamping of splines.
#include <algorithm>
#include <cmath>

#include "geom/nurbs.hpp"
#include "geom/types.hpp"
#include "kernel_util.hpp"

namespace geom {

std::vector<Vec3> Spline::homogeneous(const Spline& s) {
  std::vector<Vec3> H;
  H.reserve(s.control.size());
  for (std::size_t i = 0; i < s.control.size(); ++i) {
    const double w = i < s.weights.size() ? s.weights[i] : 1.0;
    H.push_back({s.control[i].x * w, s.control[i].y * w, w});
  }
  return H;
}

Spline Spline::from_homogeneous(std::uint64_t degree, std::vector<double> knots, const std::vector<Vec3>& points,
                                bool keep_weights) {
  Spline s;
  s.degree = degree;
  s.knots = std::move(knots);
  s.control.reserve(points.size());
  for (const Vec3& h : points) {
    s.control.push_back(std::fabs(h.z) > 1e-300 ? Vec2{h.x / h.z, h.y / h.z} : Vec2{h.x, h.y});
    if (keep_weights) s.weights.push_back(h.z);
  }
  return s;
}

std::optional<Spline> Spline::insert_knot(const Spline& s, double t) {
  if (!is_well_formed(s) || s.control.size() >= 50000 || !std::isfinite(t)) return std::nullopt;
  const Domain d = domain(s);
  const double c = std::clamp(t, d.lo, d.hi);
  const std::size_t p = s.degree, n = s.control.size();
  const auto& U = s.knots;
  std::size_t k = p;
  for (std::size_t i = p; i < n; ++i) {
    if (U[i] <= c) k = i;
  }
  const std::vector<Vec3> P = homogeneous(s);
  std::vector<Vec3> Q(n + 1);
  for (std::size_t j = 0; j <= n; ++j) {
    if (j + p <= k) {
      Q[j] = P[j];
    } else if (j > k) {
      Q[j] = P[j - 1];
    } else {
      const double den = U[j + p] - U[j];
      const double a = std::fabs(den) < 1e-300 ? 0.0 : (c - U[j]) / den;
      Q[j] = P[j] * a + P[j - 1] * (1.0 - a);
    }
  }
  std::vector<double> knots = U;
  knots.insert(knots.begin() + static_cast<std::ptrdiff_t>(k + 1), c);
  return from_homogeneous(p, std::move(knots), Q, !s.weights.empty());
}

std::optional<std::pair<Spline, Spline>> Spline::split_at(const Spline& s, double t) {
  Spline cur = s;
  const std::size_t p = s.degree;
  for (int i = 0; i < 64; ++i) {
    if (detail::multiplicity(cur.knots, t) >= p) break;
    auto next = insert_knot(cur, t);
    if (!next) return std::nullopt;
    cur = std::move(*next);
  }
  if (detail::multiplicity(cur.knots, t) != p) return std::nullopt;
  std::size_t j = 0;
  while (j < cur.knots.size() && !(std::fabs(cur.knots[j] - t) < 1e-12)) ++j;
  const auto& U = cur.knots;
  const std::size_t m = U.size();
  if (m < j + p || j == 0 || j > cur.control.size()) return std::nullopt;
  const bool rational = !cur.weights.empty();
  Spline left, right;
  left.degree = right.degree = p;
  left.knots.assign(U.begin(), U.begin() + static_cast<std::ptrdiff_t>(j));
  left.knots.insert(left.knots.end(), p + 1, t);
  left.control.assign(cur.control.begin(), cur.control.begin() + static_cast<std::ptrdiff_t>(j));
  right.knots.assign(p + 1, t);
  right.knots.insert(right.knots.end(), U.begin() + static_cast<std::ptrdiff_t>(j + p), U.end());
  right.control.assign(cur.control.begin() + static_cast<std::ptrdiff_t>(j - 1), cur.control.end());
  if (rational) {
    if (cur.weights.size() < j) return std::nullopt;
    left.weights.assign(cur.weights.begin(), cur.weights.begin() + static_cast<std::ptrdiff_t>(j));
    right.weights.assign(cur.weights.begin() + static_cast<std::ptrdiff_t>(j - 1), cur.weights.end());
  }
  return std::pair{std::move(left), std::move(right)};
}

std::optional<std::pair<Spline, Spline>> Spline::split(const Spline& s, double t) {
  const std::size_t p = s.degree, n = s.control.size();
  const double lo = p < s.knots.size() ? s.knots[p] : 0.0;
  const double hi = n < s.knots.size() ? s.knots[n] : 1.0;
  if (!(t > lo + 1e-12 && t < hi - 1e-12)) return std::nullopt;
  auto parts = split_at(s, t);
  if (!parts || !is_well_formed(parts->first) || !is_well_formed(parts->second)) return std::nullopt;
  return parts;
}

std::optional<Spline> Spline::trimmed(const Spline& s, double a, double b) {
  Spline cur = s;
  cur.fit.clear();
  cur.closed = false;
  const Domain d = domain(s);
  if (b < d.hi - 1e-12) {
    auto parts = split(cur, b);
    if (!parts) return std::nullopt;
    cur = std::move(parts->first);
  }
  if (a > d.lo + 1e-12) {
    auto parts = split(cur, a);
    if (!parts) return std::nullopt;
    cur = std::move(parts->second);
  }
  return cur;
}

std::optional<Spline> Spline::clamped(const Spline& s) {
  if (!is_well_formed(s)) return std::nullopt;
  Spline cur = s;
  cur.fit.clear();
  const std::size_t p = s.degree;
  const Domain d = domain(s);
  bool start_open = false;
  for (std::size_t i = 0; i <= p; ++i) start_open |= !(std::fabs(cur.knots[i] - d.lo) < 1e-12);
  if (start_open) {
    auto parts = split_at(cur, d.lo);
    if (!parts) return std::nullopt;
    cur = std::move(parts->second);
  }
  const std::size_t n = cur.control.size();
  bool end_open = false;
  for (std::size_t i = n; i <= n + p && i < cur.knots.size(); ++i) end_open |= !(std::fabs(cur.knots[i] - d.hi) < 1e-12);
  if (end_open) {
    auto parts = split_at(cur, d.hi);
    if (!parts) return std::nullopt;
    cur = std::move(parts->first);
  }
  cur.closed = s.closed;
  if (!is_well_formed(cur)) return std::nullopt;
  return cur;
}

}  // namespace geom
