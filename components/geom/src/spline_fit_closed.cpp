// Closed (periodic) fitting, fitting split at corners, and recognising the parametrisation of stored knots.
#include <algorithm>
#include <cmath>

#include "geom/nurbs.hpp"
#include "geom/spline.hpp"
#include "geom/spline_fit.hpp"
#include "kernel_util.hpp"

namespace geom::spline_fit {

namespace {

// Span of u in a periodic cubic knot vector with m distinct control points.
std::size_t periodic_span(double u, std::size_t m, const std::vector<double>& K) {
  if (u >= K[m + 3]) return m + 2;
  std::size_t low = 3, high = m + 3;
  std::size_t mid = low + (high - low) / 2;
  for (int step = 0; step < 200; ++step) {
    if (u < K[mid]) {
      high = mid;
    } else if (u >= K[mid + 1]) {
      low = mid;
    } else {
      break;
    }
    mid = low + (high - low) / 2;
  }
  return mid;
}

// The four cubic basis values at u and their (wrapped) columns.
void periodic_row(double u, std::size_t m, const std::vector<double>& K, double* N, std::size_t* cols) {
  const std::size_t span = periodic_span(u, m, K);
  nurbs::basis_functions(span, u, 3, K, N);
  for (std::size_t j = 0; j < 4; ++j) cols[j] = (span + j - 3) % m;
}

Spline periodic_spline(std::vector<double> K, const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<Vec2>& fit) {
  Spline s;
  s.degree = 3;
  s.knots = std::move(K);
  for (std::size_t i = 0; i < x.size(); ++i) s.control.push_back({x[i], y[i]});
  for (std::size_t i = 0; i < 3; ++i) s.control.push_back(s.control[i % x.size()]);
  s.fit = fit;
  s.closed = true;
  return s;
}

std::optional<Spline> periodic_trial(const std::vector<Vec2>& Q, const std::vector<double>& u, std::size_t m,
                                     double tolerance) {
  const std::size_t n = Q.size();
  std::vector<double> t(m + 1);
  for (std::size_t j = 0; j <= m; ++j) {
    const double s = static_cast<double>(j) * static_cast<double>(n) / static_cast<double>(m);
    const std::size_t i = std::min(static_cast<std::size_t>(std::floor(s)), n - 1);
    const double f = s - static_cast<double>(i);
    t[j] = (1.0 - f) * u[i] + f * u[i + 1];
    if (j > 0 && !(t[j] - t[j - 1] > 1e-12)) return std::nullopt;
  }
  t.pop_back();
  std::vector<double> K = periodic_knots(t, m);
  std::vector<std::vector<double>> A(m, std::vector<double>(m, 0.0));
  std::vector<double> rx(m, 0.0), ry(m, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    double N[4];
    std::size_t cols[4];
    periodic_row(u[i], m, K, N, cols);
    std::vector<double> row(m, 0.0);
    for (std::size_t j = 0; j < 4; ++j) row[cols[j]] += N[j];
    for (std::size_t a = 0; a < m; ++a) {
      if (row[a] == 0.0) continue;
      for (std::size_t b = 0; b < m; ++b) A[a][b] += row[a] * row[b];
      rx[a] += row[a] * Q[i].x;
      ry[a] += row[a] * Q[i].y;
    }
  }
  auto x = spline::solve_banded(A, rx);
  if (!x) return std::nullopt;
  auto y = spline::solve_banded(std::move(A), ry);
  if (!y) return std::nullopt;
  Spline s = periodic_spline(std::move(K), *x, *y, Q);
  if (!detail::all_finite(s.control)) return std::nullopt;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = (Spline::point_at(s, u[i]) - Q[i]).length();
    if (!(d <= tolerance)) return std::nullopt;
  }
  return s;
}

double fit_polyline_length(const std::vector<Vec2>& pts) {
  if (pts.size() < 2) return 1e-12;
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) sum += (pts[i + 1] - pts[i]).length();
  return std::max(sum, 1e-12);
}

// One degree-elevation step of a single Bézier segment given by its control points.
std::vector<Vec2> elevate_once(const std::vector<Vec2>& P) {
  const std::size_t p = P.size() - 1;
  std::vector<Vec2> out{P.front()};
  for (std::size_t i = 1; i <= p; ++i) {
    const double f = static_cast<double>(i) / static_cast<double>(p + 1);
    out.push_back(P[i - 1] * f + P[i] * (1.0 - f));
  }
  out.push_back(P.back());
  return out;
}

}  // namespace

std::vector<double> periodic_knots(const std::vector<double>& t, std::size_t n, std::size_t shift) {
  const auto period = static_cast<std::ptrdiff_t>(n == 0 ? 1 : n);
  const auto sh = static_cast<std::ptrdiff_t>(shift);
  std::vector<double> K;
  K.reserve(n + 2 * shift + 1);
  for (std::ptrdiff_t i = 0; i <= static_cast<std::ptrdiff_t>(n) + 2 * sh; ++i) {
    const std::ptrdiff_t v = i - sh;
    std::ptrdiff_t q = v / period, r = v % period;
    if (r < 0) {
      r += period;
      q -= 1;
    }
    const double tr = static_cast<std::size_t>(r) < t.size() ? t[static_cast<std::size_t>(r)] : (t.empty() ? 0.0 : t[0]);
    K.push_back(static_cast<double>(q) + tr);
  }
  return K;
}

Spline fit_closed_as_open(const std::vector<Vec2>& points, KnotParam param) {
  std::vector<Vec2> pts = points;
  if (!pts.empty()) pts.push_back(pts.front());
  Spline s = fit_open(pts, FitOptions{param, std::nullopt, std::nullopt, 0.0});
  s.fit = points;
  s.closed = true;
  return s;
}

Spline fit_periodic(const std::vector<Vec2>& points, KnotParam param, double tolerance) {
  std::vector<Vec2> Q = points;
  if (Q.size() >= 4 && (Q.back() - Q.front()).length() <= 1e-12) Q.pop_back();
  const std::size_t n = Q.size();
  if (n < 3 || n > 4096) return fit_closed_as_open(Q, param);
  const std::vector<double> u = parameters(Q, param, true);
  if (tolerance > 0.0 && n < 301) {
    std::optional<Spline> best;
    std::size_t lo = 4, hi = n - 1;
    while (lo <= hi) {
      const std::size_t m = (lo + hi) / 2;
      if (auto s = periodic_trial(Q, u, m, tolerance)) {
        best = std::move(s);
        hi = m - 1;
      } else {
        lo = m + 1;
      }
    }
    if (best) return *best;
  }
  std::vector<double> K = periodic_knots(std::vector<double>(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(n)), n);
  std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
  std::vector<double> rx(n), ry(n);
  for (std::size_t i = 0; i < n; ++i) {
    double N[4];
    std::size_t cols[4];
    periodic_row(u[i], n, K, N, cols);
    for (std::size_t j = 0; j < 4; ++j) A[i][cols[j]] += N[j];
    rx[i] = Q[i].x;
    ry[i] = Q[i].y;
  }
  auto x = spline::solve_banded(A, rx);
  auto y = x ? spline::solve_banded(std::move(A), ry) : std::nullopt;
  if (!x || !y) return fit_closed_as_open(Q, param);
  Spline s = periodic_spline(std::move(K), *x, *y, Q);
  if (!detail::all_finite(s.control)) return fit_closed_as_open(Q, param);
  return s;
}

std::vector<double> piece_lengths(const std::vector<Spline>& pieces) {
  std::vector<double> out;
  for (const Spline& s : pieces) out.push_back(fit_polyline_length(s.fit));
  return out;
}

void append_mapped_knots(std::vector<double>& out, const std::vector<double>& knots, std::size_t skip,
                         std::size_t take, double a, double scale, double b) {
  for (std::size_t i = skip; i < skip + take && i < knots.size(); ++i) out.push_back((knots[i] - a) * scale + b);
}

std::optional<Spline> fit_with_corners(const std::vector<Vec2>& points, bool closed, const FitOptions& opts) {
  Cleaned c = clean_points(points, closed);
  std::size_t n = c.points.size();
  if (n < 2) return std::nullopt;
  if (closed) {
    const auto it = std::find(c.corners.begin(), c.corners.end(), true);
    if (it == c.corners.end()) return std::nullopt;
    const auto j = it - c.corners.begin();
    std::rotate(c.points.begin(), c.points.begin() + j, c.points.end());
    std::rotate(c.corners.begin(), c.corners.begin() + j, c.corners.end());
    c.points.push_back(c.points.front());
    c.corners.push_back(true);
    n = c.points.size();
  } else {
    bool any = false;
    for (std::size_t j = 1; j + 2 <= n; ++j) any |= c.corners[j];
    if (!any) return std::nullopt;
  }
  // Pieces between split points, sharing their ends.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::size_t a = 0; a + 1 < n;) {
    std::size_t b = n - 1;
    for (std::size_t i = a + 1; i + 2 <= n; ++i) {
      if (c.corners[i]) {
        b = i;
        break;
      }
    }
    ranges.emplace_back(a, b);
    a = b;
  }
  std::vector<Spline> pieces;
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const auto [a, b] = ranges[k];
    FitOptions po{opts.knots, std::nullopt, std::nullopt, opts.tolerance};
    if (!closed && k == 0) po.start_tangent = opts.start_tangent;
    if (!closed && k + 1 == ranges.size()) po.end_tangent = opts.end_tangent;
    std::vector<Vec2> pts(c.points.begin() + static_cast<std::ptrdiff_t>(a),
                          c.points.begin() + static_cast<std::ptrdiff_t>(b + 1));
    Spline s = fit_open(pts, po);
    if (s.degree > 3) return std::nullopt;
    if (s.degree < 3) {
      if (s.control.size() != s.degree + 1) return std::nullopt;
      const double ka = s.degree < s.knots.size() ? s.knots[s.degree] : 0.0;
      const double kb = s.degree + 1 < s.knots.size() ? s.knots[s.degree + 1] : 1.0;
      while (s.control.size() < 4) s.control = elevate_once(s.control);
      s.degree = 3;
      s.knots = {ka, ka, ka, ka, kb, kb, kb, kb};
    }
    pieces.push_back(std::move(s));
  }
  const std::vector<double> lens = piece_lengths(pieces);
  double T = 0.0;
  for (double l : lens) T += l;
  T = std::max(T, 1e-300);
  Spline out;
  out.degree = 3;
  double start = 0.0;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const Spline& s = pieces[k];
    const double a = s.degree < s.knots.size() ? s.knots[s.degree] : 0.0;
    const double b = s.control.size() < s.knots.size() ? s.knots[s.control.size()] : 1.0;
    const double scale = (lens[k] / T) / std::max(b - a, 1e-300);
    const std::size_t skip = k == 0 ? 0 : 4;
    const bool last = k + 1 == pieces.size();
    const std::size_t avail = s.knots.size() > skip ? s.knots.size() - skip : 0;
    const std::size_t take = last ? avail : (avail > 0 ? avail - 1 : 0);
    append_mapped_knots(out.knots, s.knots, skip, take, a, scale, start);
    out.control.insert(out.control.end(), s.control.begin() + (k == 0 ? 0 : 1), s.control.end());
    start += lens[k] / T;
  }
  out.fit = points;
  out.closed = closed;
  if (!Spline::is_well_formed(out)) return std::nullopt;
  return out;
}

}  // namespace geom::spline_fit

namespace geom {

namespace {

bool knots_match(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(std::fabs(a[i] - b[i]) < 1e-6)) return false;
  }
  return true;
}

// Every interior parameter lies within 1e-6 of a knot, scanning the knots forward only.
bool interior_parameters_on_knots(const std::vector<double>& u, const std::vector<double>& V) {
  std::size_t j = 0;
  for (std::size_t i = 1; i + 1 < u.size(); ++i) {
    for (;;) {
      if (j >= V.size()) return false;
      if (std::fabs(V[j] - u[i]) < 1e-6) break;
      if (V[j] > u[i]) return false;
      ++j;
    }
  }
  return true;
}

}  // namespace

KnotParam Spline::detect_knot_param(const Spline& s) {
  if (s.fit.size() < 3) return s.fit_opts.knots;
  const std::size_t p = s.degree, n = s.control.size();
  if (p >= s.knots.size() || n >= s.knots.size()) return KnotParam::Chord;
  const double range = s.knots[n] - s.knots[p];
  if (!(range > 1e-300) || !std::isfinite(range)) return KnotParam::Chord;
  std::vector<double> V;
  for (double u : s.knots) V.push_back((u - s.knots[p]) / range);
  for (KnotParam kp : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
    if (s.closed) {
      std::vector<Vec2> pts = s.fit;
      if (pts.size() > 3 && (pts.back() - pts.front()).length() <= 1e-12) pts.pop_back();
      const std::vector<double> u = spline_fit::parameters(pts, kp, true);
      const std::vector<double> t(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(pts.size()));
      if (knots_match(spline_fit::periodic_knots(t, pts.size(), p), V)) return kp;
    }
    const std::vector<double> u = spline_fit::parameters(s.fit, kp, s.closed);
    if (!s.closed) {
      const auto ak = spline_fit::averaged_knots(u, s.fit_opts.start_tangent.has_value(), s.fit_opts.end_tangent.has_value());
      if (knots_match(ak.knots, V)) return kp;
      if (p < n && n < u.size() && knots_match(spline_fit::approximation_knots(u, n, p), V)) return kp;
    }
    if (u.size() > 2 && interior_parameters_on_knots(u, V)) return kp;
  }
  return KnotParam::Chord;
}

}  // namespace geom
