// Degree elevation, joining and extension of splines.
#include <cmath>
#include <limits>

#include "geom/angle.hpp"
#include "geom/nurbs.hpp"
#include "geom/types.hpp"
#include "kernel_util.hpp"

namespace geom {

namespace nurbs {

std::optional<std::vector<std::vector<Vec3>>> bezier_segments(const std::vector<Vec3>& points, std::size_t p,
                                                              std::size_t count) {
  std::vector<std::vector<Vec3>> segs;
  segs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t first = i * p;
    if (first + p >= points.size()) return std::nullopt;
    segs.emplace_back(points.begin() + static_cast<std::ptrdiff_t>(first),
                      points.begin() + static_cast<std::ptrdiff_t>(first + p + 1));
  }
  return segs;
}

std::vector<Vec3> elevate_bezier_once(const std::vector<Vec3>& S) {
  const std::size_t k = S.size();
  std::vector<Vec3> Q(k + 1);
  for (std::size_t i = 0; i <= k; ++i) {
    const double f = static_cast<double>(i) / static_cast<double>(k);
    const Vec3 prev = i >= 1 ? S[i - 1] : Vec3{};
    const Vec3 cur = i < k ? S[i] : Vec3{};
    Q[i] = prev * f + cur * (1.0 - f);
  }
  return Q;
}

}  // namespace nurbs

std::optional<Spline> Spline::elevated_to(const Spline& s, std::uint64_t d) {
  const std::uint64_t p = s.degree;
  if (d < p || d >= 26) return std::nullopt;
  if (d == p) return clamped(s);
  auto C = clamped(s);
  if (!C) return std::nullopt;
  const Domain dom = domain(*C);
  std::vector<double> X;
  for (double u : C->knots) {
    if (u > dom.lo + 1e-12 && u < dom.hi - 1e-12 && (X.empty() || !(std::fabs(u - X.back()) <= 1e-12))) {
      X.push_back(u);
    }
  }
  const std::size_t segs = X.size() + 1;
  if (segs > std::numeric_limits<std::size_t>::max() / p || p * segs >= 10000) return std::nullopt;
  Spline cur = *C;
  for (double x : X) {
    for (int i = 0; i < 26 && detail::multiplicity(cur.knots, x) < p; ++i) {
      auto next = insert_knot(cur, x);
      if (!next) return std::nullopt;
      cur = std::move(*next);
    }
  }
  const std::vector<Vec3> H = homogeneous(cur);
  if (H.size() != p * segs + 1) return std::nullopt;
  auto bez = nurbs::bezier_segments(H, p, segs);
  if (!bez) return std::nullopt;
  std::vector<Vec3> out;
  for (std::size_t i = 0; i < bez->size(); ++i) {
    std::vector<Vec3> seg = (*bez)[i];
    while (seg.size() < d + 1) seg = nurbs::elevate_bezier_once(seg);
    out.insert(out.end(), seg.begin() + (i == 0 ? 0 : 1), seg.end());
  }
  std::vector<double> br{dom.lo};
  br.insert(br.end(), X.begin(), X.end());
  br.push_back(dom.hi);
  Spline r = from_homogeneous(d, nurbs::knots_from_breakpoints(br, d), out, !s.weights.empty());
  r.closed = s.closed;
  if (!is_well_formed(r)) return std::nullopt;
  return r;
}

std::optional<Spline> Spline::joined(const Spline& first, const Spline& second) {
  const std::uint64_t d = std::max(first.degree, second.degree);
  auto E1 = elevated_to(first, d);
  auto E2 = elevated_to(second, d);
  if (!E1 || !E2) return std::nullopt;
  std::vector<Vec3> H1 = homogeneous(*E1);
  const std::vector<Vec3> H2 = homogeneous(*E2);
  const std::size_t N1 = H1.size(), N2 = H2.size();
  const Domain D1 = domain(*E1), D2 = domain(*E2);
  const double w2 = H2.front().z;
  const double g = std::fabs(w2) <= 1e-300 ? 1.0 : H1.back().z / w2;
  if (N1 + N2 > 20000 || !std::isfinite(g) || !(g > 0.0)) return std::nullopt;
  double L1 = E1->control.size() < 2 ? 1e-9 : std::max(detail::path_length(E1->control), 1e-9);
  const double L2 = detail::path_length(E2->control);
  double sc = (D1.hi - D1.lo) / L1 * L2;
  if (sc <= 1e-12 || !std::isfinite(sc)) {
    sc = 1.0;
  } else if (D2.hi - D2.lo > 1e-300) {
    sc /= (D2.hi - D2.lo);
  } else {
    sc = 1.0;
  }
  if (E2->knots.size() < d + 1) return std::nullopt;
  std::vector<double> knots(E1->knots.begin(), E1->knots.end() - 1);
  for (std::size_t i = d + 1; i < E2->knots.size(); ++i) knots.push_back((E2->knots[i] - D2.lo) * sc + D1.hi);
  auto dehom = [](Vec3 h) { return std::fabs(h.z) > 1e-300 ? Vec2{h.x / h.z, h.y / h.z} : Vec2{h.x, h.y}; };
  const Vec2 mid = Vec2::midpoint(dehom(H1.back()), dehom(H2.front()));
  const double wl = H1.back().z;
  H1.back() = Vec3{mid.x * wl, mid.y * wl, wl};
  for (std::size_t i = 1; i < N2; ++i) H1.push_back(H2[i] * g);
  Spline r = from_homogeneous(d, std::move(knots), H1, !first.weights.empty() || !second.weights.empty());
  if (!is_well_formed(r) || !detail::all_finite(r.control)) return std::nullopt;
  return r;
}

std::optional<Spline> Spline::extended(const Spline& s, bool at_end, double distance) {
  if (!std::isfinite(distance) || !(distance > 0.0) || s.closed) return std::nullopt;
  auto C = clamped(s);
  if (!C) return std::nullopt;
  const Domain dom = domain(*C);
  const double t = at_end ? dom.hi : dom.lo;
  const Vec2 E = point_at(*C, t);
  const Vec2 T = unit_tangent_at(*C, t);
  const Vec2 D = at_end ? T : -T;
  if (D == Vec2{}) return std::nullopt;
  const Vec2 Q = E + D * distance;
  if (at_end) return joined(*C, line(E, Q, C->degree));
  return joined(line(Q, E, C->degree), *C);
}

}  // namespace geom
