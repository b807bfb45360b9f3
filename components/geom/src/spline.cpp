// Spline tessellation, bounds and arc length.
#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"
#include "geom/quad.hpp"
#include "geom/types.hpp"

namespace geom {

namespace {

double polygon_length(const std::vector<Vec2>& pts, std::size_t first, std::size_t last) {
  double sum = 0.0;
  for (std::size_t i = first; i + 1 <= last && i + 1 < pts.size(); ++i) sum += (pts[i + 1] - pts[i]).length();
  return sum;
}

std::size_t budget_for(const Spline& s, double tol) {
  const double P = polygon_length(s.control, 0, s.control.empty() ? 0 : s.control.size() - 1);
  double k = 2.0 * std::sqrt(P / tol);
  k = std::isnan(k) ? 8.0 : std::clamp(k, 8.0, 2000.0);
  const std::size_t p = std::max<std::uint64_t>(s.degree, 1);
  const std::size_t kk = static_cast<std::size_t>(k);
  return p >= 4000 ? 4000 : std::min<std::size_t>(p * kk, 4000);
}

struct SpanEntry {
  double t0, t1, z;
};

}  // namespace

std::size_t Spline::point_budget(const Spline& s, double tol) {
  const double t = std::isnan(tol) ? 1e-9 : std::max(tol, 1e-9);
  return budget_for(s, t);
}

std::vector<Vec2> Spline::sample_uniform(const Spline& s, double lo, double hi, std::size_t count) {
  std::vector<Vec2> out;
  out.reserve(count + 1);
  for (std::size_t i = 0; i <= count; ++i) {
    const double t = count == 0 ? lo : lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(count);
    out.push_back(point_at_unchecked(s, t, lo, hi));
  }
  return out;
}

std::vector<Vec2> Spline::tessellate(const Spline& s, double tol) {
  if (!is_well_formed(s)) return s.control;
  const Domain d = domain(s);
  return sample_uniform(s, d.lo, d.hi, point_budget(s, tol));
}

double Spline::span_flatness(const Spline& s, std::size_t j) {
  const std::size_t p = s.degree;
  if (j + p >= s.control.size()) return 0.0;
  const Vec2* Q = s.control.data() + j;
  if (s.weights.size() >= j + p + 1) {
    bool nonpositive = false;
    for (std::size_t i = 0; i <= p; ++i) nonpositive |= !(s.weights[j + i] > 0.0);
    if (nonpositive) {
      if (p == 0) return 0.0;
      const double L = polygon_length(s.control, j, j + p);
      return L * L;
    }
  }
  std::size_t f = 1;
  double fd = -1.0;
  for (std::size_t i = 1; i <= p; ++i) {
    const double d = (Q[i] - Q[0]).length();
    // Total order on floats: NaN compares above every number.
    const bool later_wins = std::isnan(d) || (!std::isnan(fd) && d >= fd);
    if (later_wins) {
      fd = d;
      f = i;
    }
  }
  const Vec2 chord = Q[f] - Q[0];
  double F = 0.0;
  for (std::size_t i = 0; i <= p; ++i) {
    const double c = std::fabs((Q[i] - Q[0]).cross(chord));
    if (!std::isnan(c) && c > F) F = c;
  }
  return F;
}

std::vector<Vec2> Spline::tessellate_adaptive(const Spline& s, double tol) {
  if (!is_well_formed(s)) return s.control;
  const Domain d = domain(s);
  const std::size_t count = point_budget(s, tol);
  const std::size_t p = s.degree, n = s.control.size();
  std::vector<SpanEntry> spans;
  for (std::size_t j = 0; j + p < n; ++j) {
    const double t0 = s.knots[p + j], t1 = s.knots[p + j + 1];
    if (t0 < t1) spans.push_back({t0, t1, std::cbrt(span_flatness(s, j))});
  }
  if (spans.empty()) return sample_uniform(s, d.lo, d.hi, count);
  double S = 0.0;
  for (const auto& e : spans) S += e.z;
  const bool shares = std::isfinite(S) && S > 0.0;
  std::vector<Vec2> out;
  double a = 0.0;
  std::size_t M = 0;
  for (const auto& e : spans) {
    a += e.z;
    std::size_t T = 0;
    if (shares) {
      const double frac = std::min(a / S, 1.0);
      const double tv = std::trunc(frac * static_cast<double>(count));
      T = tv > 0.0 ? static_cast<std::size_t>(tv) : 0;
    }
    const std::size_t w = (T >= M ? T - M : 0) + 1;
    for (std::size_t i = 0; i < w; ++i) {
      out.push_back(point_at_unchecked(s, e.t0 + static_cast<double>(i) * (e.t1 - e.t0) / static_cast<double>(w),
                                       d.lo, d.hi));
    }
    M = std::max(M, T);
  }
  out.push_back(point_at_unchecked(s, d.hi, d.lo, d.hi));
  return out;
}

Extents Spline::control_bounds(const Spline& s) {
  Extents box;
  for (Vec2 c : s.control) box.include_point(c);
  return box;
}

Extents Spline::sampled_bounds(const Spline& s, double lo, double hi, std::size_t count) {
  Extents box;
  for (Vec2 q : sample_uniform(s, lo, hi, count)) box.include_point(q);
  return box;
}

Extents Spline::bounds(const Spline& s) {
  const Extents C = control_bounds(s);
  if (!is_well_formed(s)) return C;
  bool finite = true;
  for (Vec2 c : s.control) finite &= c.is_finite();
  for (double w : s.weights) finite &= std::isfinite(w);
  if (!finite) return C;
  bool all_positive = true;
  for (double w : s.weights) all_positive &= w > 0.0;
  const double diag = C.is_empty() ? 0.0 : (C.max - C.min).length();
  if (all_positive && (s.degree == 1 || !(diag != 0.0 && std::isfinite(diag)))) return C;
  const std::size_t p = s.degree, n = s.control.size();
  const Domain d = domain(s);
  std::vector<Interval> spans;
  for (std::size_t j = 0; j + p < n; ++j) {
    const double t0 = s.knots[p + j], t1 = s.knots[p + j + 1];
    if (t0 < t1) spans.push_back({t0, t1});
  }
  const std::size_t J = spans.size();
  if (J == 0) return C;
  if (J > 2000) return all_positive ? C : sampled_bounds(s, d.lo, d.hi, 4000);
  const std::size_t m = std::min<std::size_t>(4000 / J, 8);
  const std::size_t c = budget_for(s, 0.001 * diag);  // no floor on this tolerance
  const double range = d.hi - d.lo;
  auto per_span = [&](const Interval& iv, std::size_t v) {
    const double x = std::trunc((iv.t1 - iv.t0) / range * static_cast<double>(v));
    const std::size_t cx = x > 0.0 && std::isfinite(x) ? static_cast<std::size_t>(std::min(x, 1e9)) : 0;
    return std::min<std::size_t>(std::max(cx, m), 4000);
  };
  std::size_t total = 0;
  for (const auto& iv : spans) total += per_span(iv, c);
  const std::size_t v = total <= 4000 ? c : 4000 - J * m;
  Extents box;
  for (const auto& iv : spans) {
    const std::size_t cj = per_span(iv, v);
    for (std::size_t q = 0; q < cj; ++q) {
      const double t = iv.t0 + static_cast<double>(q) * (iv.t1 - iv.t0) / static_cast<double>(cj);
      box.include_point(point_at_unchecked(s, t, d.lo, d.hi));
    }
  }
  box.include_point(point_at_unchecked(s, d.hi, d.lo, d.hi));
  return box;
}

std::vector<Spline::Interval> Spline::length_pieces(const Spline& s, double a, double b) {
  std::vector<double> br;
  br.push_back(a);
  for (double u : s.knots) {
    if (a < u && u < b) br.push_back(u);
  }
  br.push_back(b);
  std::vector<double> kept;
  for (double x : br) {
    if (kept.empty() || !(std::fabs(x - kept.back()) <= 1e-15)) kept.push_back(x);
  }
  std::vector<Interval> out;
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    const double e = kept[i], f = kept[i + 1] - kept[i];
    out.push_back({e, e + f / 4});
    out.push_back({e + f / 4, e + 2 * f / 4});
    out.push_back({e + 2 * f / 4, e + 3 * f / 4});
    out.push_back({e + 3 * f / 4, e + f});
  }
  return out;
}

double Spline::length_between(const Spline& s, double a, double b) {
  if (!is_well_formed(s) || !std::isfinite(a) || !std::isfinite(b)) return 0.0;
  const Domain d = domain(s);
  const double a1 = std::clamp(std::min(a, b), d.lo, d.hi);
  const double b1 = std::clamp(std::max(a, b), d.lo, d.hi);
  return quad::length_over_spans(s, length_pieces(s, a1, b1), 0.0);
}

std::optional<double> Spline::length(const Spline& s) {
  const Domain d = domain(s);
  const double L = length_between(s, d.lo, d.hi);
  if (!std::isfinite(L)) return std::nullopt;
  return L;
}

double Spline::param_at_length(const Spline& s, double t0, double dist) {
  const Domain d = domain(s);
  if (!is_well_formed(s)) return std::isfinite(t0) ? t0 : d.lo;
  const double t = std::isfinite(t0) ? std::clamp(t0, d.lo, d.hi) : d.lo;
  if (dist == 0.0 || !std::isfinite(dist)) return t;
  quad::SplineSpanSpeed in{&s, true};
  const quad::Speed speed = in.speed();
  auto measure = [&](double a, double b) { return quad::adaptive_length(a, b, quad::gauss5(a, b, speed), 10, speed); };
  std::vector<Interval> pieces = dist > 0.0 ? length_pieces(s, t, d.hi) : length_pieces(s, d.lo, t);
  if (dist < 0.0) std::reverse(pieces.begin(), pieces.end());
  const double target = std::fabs(dist);
  double L = 0.0;
  for (const Interval& iv : pieces) {
    in.enter(iv.t0, iv.t1);  // the search below stays inside this piece
    const double l = measure(iv.t0, iv.t1);
    if (l > 0.0 && L + l >= target) {
      const double alpha = dist > 0.0 ? iv.t0 : iv.t1;
      double near = alpha, far = dist > 0.0 ? iv.t1 : iv.t0;
      const double r = target - L;
      for (int i = 0; i < 60; ++i) {
        const double mid = mid_real(near, far);
        const double lam = measure(std::min(alpha, mid), std::max(alpha, mid));
        if (lam < r) {
          near = mid;
        } else {
          far = mid;
        }
      }
      return mid_real(near, far);
    }
    L += l;
  }
  return dist > 0.0 ? d.hi : d.lo;
}

}  // namespace geom
