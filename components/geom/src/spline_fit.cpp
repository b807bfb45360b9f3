// Open spline fitting: parameters, knots, least-squares approximation and interpolation.
#include "geom/spline_fit.hpp"

#include <algorithm>
#include <cmath>

#include "geom/nurbs.hpp"
#include "geom/spline.hpp"
#include "kernel_util.hpp"

namespace geom::spline_fit {

namespace {

// Basis values of degree p at u (clamped into the domain) and the index of the first control point they weigh.
std::size_t basis_at(double u, std::size_t p, std::size_t n, const std::vector<double>& U, double* N) {
  const double lo = U[p], hi = U[n];
  const double t = std::isnan(u) ? u : std::clamp(u, lo, hi);
  const std::size_t k = nurbs::find_span(t, p, n, U);
  nurbs::basis_functions(k, t, p, U, N);
  return k - p;
}

// Largest distance between a fit point and the curve at its parameter; NaN distances are ignored.
double deviation(const Spline& s, const std::vector<Vec2>& pts, const std::vector<double>& u) {
  double dev = 0.0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const double d = (Spline::point_at(s, u[i]) - pts[i]).length();
    if (!std::isnan(d)) dev = std::max(dev, d);
  }
  return dev;
}

std::optional<Spline> approximation_trial(const std::vector<Vec2>& Q, const std::vector<double>& u, std::size_t m,
                                          const FitOptions& opts, double L) {
  const std::size_t n = Q.size();
  const std::vector<double> U = approximation_knots(u, m, 3);
  std::vector<Vec2> C(m);
  std::vector<bool> fixed(m, false);
  C[0] = Q.front();
  C[m - 1] = Q.back();
  fixed[0] = fixed[m - 1] = true;
  if (opts.start_tangent) {
    const double u4 = U.size() > 4 ? U[4] : 1.0;
    C[1] = Q.front() + *opts.start_tangent * (u4 / 3.0 * L);
    fixed[1] = true;
  }
  if (opts.end_tangent) {
    const double um = m - 1 < U.size() ? U[m - 1] : 0.0;
    C[m - 2] = Q.back() - *opts.end_tangent * ((1.0 - um) / 3.0 * L);
    fixed[m - 2] = true;
  }
  const std::vector<std::size_t> free = free_indices(m, opts.start_tangent.has_value(), opts.end_tangent.has_value());
  if (!free.empty()) {
    std::vector<std::ptrdiff_t> slot(m, -1);
    for (std::size_t i = 0; i < free.size(); ++i) slot[free[i]] = static_cast<std::ptrdiff_t>(i);
    const std::size_t f = free.size();
    std::vector<std::vector<double>> M(f, std::vector<double>(f, 0.0));
    std::vector<double> rx(f, 0.0), ry(f, 0.0);
    double N[4];
    for (std::size_t k = 1; k + 1 < n; ++k) {
      const std::size_t first = basis_at(u[k], 3, m, U, N);
      Vec2 R = Q[k];
      for (std::size_t j = 0; j < 4; ++j) {
        if (fixed[first + j]) R -= C[first + j] * N[j];
      }
      for (std::size_t a = 0; a < 4; ++a) {
        const std::ptrdiff_t sa = slot[first + a];
        if (sa < 0) continue;
        for (std::size_t b = 0; b < 4; ++b) {
          const std::ptrdiff_t sb = slot[first + b];
          if (sb >= 0) M[sa][sb] += N[a] * N[b];
        }
        rx[sa] += N[a] * R.x;
        ry[sa] += N[a] * R.y;
      }
    }
    auto x = spline::solve_banded(M, rx);
    if (!x) return std::nullopt;
    auto y = spline::solve_banded(std::move(M), ry);
    if (!y) return std::nullopt;
    for (std::size_t i = 0; i < f; ++i) C[free[i]] = {(*x)[i], (*y)[i]};
  }
  if (!detail::all_finite(C)) return std::nullopt;
  Spline s;
  s.degree = 3;
  s.knots = U;
  s.control = std::move(C);
  s.fit = Q;
  if (opts.tolerance >= deviation(s, Q, u)) return s;
  return std::nullopt;
}

std::optional<Spline> interpolate(const std::vector<Vec2>& Q, const std::vector<double>& u, const FitOptions& opts,
                                  double L) {
  const std::size_t n = Q.size();
  const bool ts = opts.start_tangent.has_value(), te = opts.end_tangent.has_value();
  const DegreeKnots dk = averaged_knots(u, ts, te);
  const std::size_t p = dk.degree;
  const std::size_t k = n + (ts ? 1 : 0) + (te ? 1 : 0);
  const auto& U = dk.knots;
  if (U.size() != k + p + 1) return std::nullopt;
  std::vector<std::vector<double>> A(k, std::vector<double>(k, 0.0));
  std::vector<double> rx(k, 0.0), ry(k, 0.0);
  std::vector<double> N(p + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t first = basis_at(u[i], p, k, U, N.data());
    for (std::size_t j = 0; j <= p; ++j) A[i][first + j] = N[j];
    rx[i] = Q[i].x;
    ry[i] = Q[i].y;
  }
  std::size_t row = n;
  const double pd = static_cast<double>(p);
  if (ts) {
    double up1 = p + 1 < U.size() ? std::max(U[p + 1], 1e-12) : 1.0;
    A[row][0] = -pd / up1;
    A[row][1] = pd / up1;
    rx[row] = opts.start_tangent->x * L;
    ry[row] = opts.start_tangent->y * L;
    ++row;
  }
  if (te) {
    const double uk = k - 1 < U.size() ? U[k - 1] : 0.0;
    const double v = pd / std::max(1.0 - uk, 1e-12);
    A[row][k - 2] = -v;
    A[row][k - 1] = v;
    rx[row] = opts.end_tangent->x * L;
    ry[row] = opts.end_tangent->y * L;
  }
  auto x = spline::solve_banded(A, rx);
  if (!x) return std::nullopt;
  auto y = spline::solve_banded(std::move(A), ry);
  if (!y) return std::nullopt;
  Spline s;
  s.degree = p;
  s.knots = U;
  for (std::size_t i = 0; i < k; ++i) s.control.push_back({(*x)[i], (*y)[i]});
  if (!detail::all_finite(s.control)) return std::nullopt;
  s.fit = Q;
  return s;
}

}  // namespace

std::optional<KnotParam> parse_knot_param(std::string_view text) { return FitOptions::parse_knots(text); }

Cleaned clean_points(const std::vector<Vec2>& points, bool closed) {
  Cleaned c;
  for (Vec2 p : points) {
    if (!c.points.empty() && (p - c.points.back()).length() <= 1e-12) {
      c.corners.back() = true;
      continue;
    }
    c.points.push_back(p);
    c.corners.push_back(false);
  }
  if (closed && c.points.size() > 3 && (c.points.back() - c.points.front()).length() <= 1e-12) {
    const bool mark = c.corners.back();
    c.points.pop_back();
    c.corners.pop_back();
    if (mark) c.corners.front() = true;
  }
  return c;
}

std::vector<double> parameters(const std::vector<Vec2>& pts, KnotParam param, bool closed) {
  std::vector<double> u;
  if (pts.empty()) return u;
  auto step = [&](Vec2 a, Vec2 b) {
    const double d = (b - a).length();
    switch (param) {
      case KnotParam::Chord: return std::max(d, 1e-12);
      case KnotParam::SqrtChord: return std::max(std::sqrt(d), 1e-12);
      case KnotParam::Uniform: break;
    }
    return 1.0;
  };
  u.push_back(0.0);
  for (std::size_t i = 1; i < pts.size(); ++i) u.push_back(u.back() + step(pts[i - 1], pts[i]));
  if (closed) u.push_back(u.back() + step(pts.back(), pts.front()));
  const double last = std::max(u.back(), 1e-300);
  for (double& v : u) v /= last;
  return u;
}

DegreeKnots averaged_knots(const std::vector<double>& params, bool start_tangent, bool end_tangent) {
  std::vector<double> v;
  if (start_tangent && !params.empty()) v.push_back(params.front());
  v.insert(v.end(), params.begin(), params.end());
  if (end_tangent && !params.empty()) v.push_back(params.back());
  const std::size_t k = v.size();
  DegreeKnots out;
  out.degree = std::min<std::size_t>(std::max<std::size_t>(k > 0 ? k - 1 : 0, 1), 3);
  out.knots.assign(out.degree + 1, 0.0);
  for (std::size_t j = 1; j + 4 <= k; ++j) out.knots.push_back((v[j] + v[j + 1] + v[j + 2]) / 3.0);
  out.knots.insert(out.knots.end(), out.degree + 1, 1.0);
  return out;
}

std::vector<double> approximation_knots(const std::vector<double>& u, std::size_t m, std::size_t p) {
  std::vector<double> U(p + 1, 0.0);
  const std::size_t N = u.size();
  const std::size_t span = m > p ? m - p : 1;
  const double d = static_cast<double>(N) / static_cast<double>(span);
  auto at = [&](std::size_t i, double beyond) { return i < N ? u[i] : beyond; };
  for (std::size_t j = 1; j + p + 1 <= m; ++j) {
    const double s = static_cast<double>(j) * d;
    std::size_t i = static_cast<std::size_t>(std::floor(s));
    i = std::clamp<std::size_t>(i, 1, N > 1 ? N - 1 : 1);
    const double a = s - static_cast<double>(i);
    U.push_back((1.0 - a) * at(i - 1, 0.0) + a * at(i, 1.0));
  }
  U.insert(U.end(), p + 1, 1.0);
  return U;
}

std::vector<std::size_t> free_indices(std::size_t m, bool start_fixed, bool end_fixed) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < m; ++i) {
    if (i == 0 || i + 1 == m) continue;
    if (start_fixed && i == 1) continue;
    if (end_fixed && i + 2 == m) continue;
    out.push_back(i);
  }
  return out;
}

Spline control_polygon_spline(const std::vector<Vec2>& points) {
  const std::size_t n = points.size();
  Spline s = Spline::clamped_uniform(points, std::max<std::size_t>(std::min<std::size_t>(n > 0 ? n - 1 : 0, 3), 1));
  s.fit = points;
  return s;
}

Spline fit_open(const std::vector<Vec2>& Q, const FitOptions& opts) {
  const std::size_t n = Q.size();
  if (n < 2) {
    Spline s;
    s.degree = 1;
    s.knots = {0.0, 0.0, 1.0, 1.0};
    s.control = Q;
    s.fit = Q;
    return s;
  }
  if (n == 2 && !opts.start_tangent && !opts.end_tangent) {
    Spline s = Spline::clamped_uniform(Q, 1);
    s.fit = Q;
    return s;
  }
  const std::vector<double> u = parameters(Q, opts.knots, false);
  const double L = std::max(detail::path_length(Q), 1e-12);
  if (opts.tolerance > 0.0 && n < 301) {
    std::optional<Spline> best;
    std::size_t lo = 4, hi = n - 1;
    while (lo <= hi) {
      const std::size_t m = (lo + hi) / 2;
      if (auto s = approximation_trial(Q, u, m, opts, L)) {
        best = std::move(s);
        hi = m - 1;
      } else {
        lo = m + 1;
      }
    }
    if (best) return *best;
  }
  if (n <= 4096) {
    if (auto s = interpolate(Q, u, opts, L)) return *s;
  }
  return control_polygon_spline(Q);
}

Spline fit(const std::vector<Vec2>& points, bool closed, const FitOptions& raw) {
  const FitOptions opts = FitOptions::normalized(raw);
  std::optional<Spline> result;
  if (points.size() <= 20000) result = fit_with_corners(points, closed, opts);
  if (!result) {
    const Cleaned c = clean_points(points, false);
    if (closed) {
      result = fit_periodic(c.points, opts.knots, opts.tolerance);
    } else {
      result = fit_open(c.points, opts);
      if (c.points.size() != points.size()) result->fit = points;
    }
  }
  if (closed) {
    result->fit_opts = FitOptions{opts.knots, std::nullopt, std::nullopt, opts.tolerance};
  } else {
    result->fit_opts = opts;
  }
  return *result;
}

Spline fit(const std::vector<Vec2>& points, bool closed, const Spline& options_from) {
  return fit(points, closed, options_from.fit_opts);
}

}  // namespace geom::spline_fit
