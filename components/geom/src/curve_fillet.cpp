// Fillets between free curves: the offsets of both curves are sampled as polylines, their crossings
// give first estimates, and Newton's method on the two curve parameters makes them exact.
#include "geom/curve_fillet.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"

namespace geom {

namespace {

// How a curve is evaluated: its point and derivative at a parameter, and the sampled parameter range.
struct Evaluator {
  const FilletCurve& curve;

  Vec2 point(double t) const {
    return std::visit(
        [&](const auto& c) -> Vec2 {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, Line>) return c.start + (c.end - c.start) * t;
          else if constexpr (std::is_same_v<T, Circle>) return c.center + Vec2{std::cos(t), std::sin(t)} * c.radius;
          else if constexpr (std::is_same_v<T, Ellipse>) return Ellipse::point_at(c, t);
          else return Spline::point_at(c, t);
        },
        curve);
  }

  Vec2 derivative(double t) const {
    return std::visit(
        [&](const auto& c) -> Vec2 {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, Line>) return c.end - c.start;
          else if constexpr (std::is_same_v<T, Circle>) return Vec2{-std::sin(t), std::cos(t)} * c.radius;
          else if constexpr (std::is_same_v<T, Ellipse>) return Ellipse::derivative_at(c, t);
          else return Spline::derivative_at(c, t);
        },
        curve);
  }

  // The range sampled and the number of steps; lines reach far past their ends, being straight.
  std::pair<double, double> range() const {
    if (std::holds_alternative<Line>(curve)) return {-1000.0, 1001.0};
    if (const auto* s = std::get_if<Spline>(&curve)) {
      const auto d = Spline::domain(*s);
      return {d.lo, d.hi};
    }
    return {0.0, kTwoPi};
  }
  int steps() const {
    if (std::holds_alternative<Line>(curve)) return 1;
    if (std::holds_alternative<Spline>(curve)) return 512;
    return 720;
  }
  bool periodic() const { return std::holds_alternative<Circle>(curve) || std::holds_alternative<Ellipse>(curve); }

  // The point at distance `side` along the left normal (zero normal where the curve has no direction).
  Vec2 offset(double t, double side) const {
    const Vec2 d = derivative(t);
    const double len = d.length();
    const Vec2 n = len > 0 ? Vec2{-d.y, d.x} / len : Vec2{};
    return point(t) + n * side;
  }

  double clamp(double t) const {
    if (periodic()) return t;
    if (std::holds_alternative<Line>(curve)) return t;
    const auto [lo, hi] = range();
    return std::clamp(t, lo, hi);
  }
};

double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

struct Sampled {
  std::vector<double> t;
  std::vector<Vec2> p;
};

Sampled sample(const Evaluator& e, double side) {
  const auto [lo, hi] = e.range();
  const int n = e.steps();
  Sampled s;
  for (int i = 0; i <= n; ++i) {
    const double t = lo + (hi - lo) * i / n;
    s.t.push_back(t);
    s.p.push_back(e.offset(t, side));
  }
  return s;
}

// Newton's method on o1(t1) - o2(t2) = 0; the refined pair, or none when it does not settle.
std::optional<std::pair<double, double>> refine(const Evaluator& a, double sa, const Evaluator& b, double sb,
                                                double t1, double t2, double scale) {
  const auto [a0, a1] = a.range();
  const auto [b0, b1] = b.range();
  const double h1 = std::max(std::fabs(a1 - a0), 1e-12) * 1e-7, h2 = std::max(std::fabs(b1 - b0), 1e-12) * 1e-7;
  for (int iter = 0; iter < 40; ++iter) {
    const Vec2 f = a.offset(t1, sa) - b.offset(t2, sb);
    if (!f.is_finite()) return std::nullopt;
    if (f.length() <= 1e-11 * scale) return std::pair{t1, t2};
    const Vec2 j1 = (a.offset(t1 + h1, sa) - a.offset(t1 - h1, sa)) / (2 * h1);
    const Vec2 j2 = (b.offset(t2 + h2, sb) - b.offset(t2 - h2, sb)) / (2 * h2) * -1.0;
    const double det = cross(j1, j2);
    if (!std::isfinite(det) || std::fabs(det) < 1e-300) return std::nullopt;
    const double d1 = cross(f, j2) / det, d2 = cross(j1, f) / det;
    t1 = a.clamp(t1 - d1);
    t2 = b.clamp(t2 - d2);
  }
  const Vec2 f = a.offset(t1, sa) - b.offset(t2, sb);
  if (f.is_finite() && f.length() <= 1e-7 * scale) return std::pair{t1, t2};
  return std::nullopt;
}

}  // namespace

std::vector<FilletCandidate> curve_fillets(const FilletCurve& first, const FilletCurve& second, double radius) {
  std::vector<FilletCandidate> out;
  if (!std::isfinite(radius) || radius < 0) return out;
  const Evaluator a{first}, b{second};
  const std::vector<double> sides = radius > 0 ? std::vector<double>{radius, -radius} : std::vector<double>{0.0};
  for (double sa : sides)
    for (double sb : sides) {
      const Sampled pa = sample(a, sa), pb = sample(b, sb);
      double scale = radius;
      for (const auto& p : pa.p) scale = std::max(scale, std::max(std::fabs(p.x), std::fabs(p.y)));
      scale = std::max(scale, 1.0);
      for (std::size_t i = 0; i + 1 < pa.p.size(); ++i) {
        const Vec2 p1 = pa.p[i], p2 = pa.p[i + 1];
        const Vec2 d1 = p2 - p1;
        for (std::size_t j = 0; j + 1 < pb.p.size(); ++j) {
          const Vec2 q1 = pb.p[j], q2 = pb.p[j + 1];
          if (std::max(p1.x, p2.x) < std::min(q1.x, q2.x) || std::max(q1.x, q2.x) < std::min(p1.x, p2.x) ||
              std::max(p1.y, p2.y) < std::min(q1.y, q2.y) || std::max(q1.y, q2.y) < std::min(p1.y, p2.y))
            continue;
          const Vec2 d2 = q2 - q1;
          const double k = cross(d1, d2);
          if (std::fabs(k) < std::max(d1.length() * d2.length(), 1e-300) * 1e-14) continue;
          const double u = cross(q1 - p1, d2) / k, v = cross(q1 - p1, d1) / k;
          if (u < 0 || u > 1 || v < 0 || v > 1) continue;
          const double t1 = pa.t[i] + (pa.t[i + 1] - pa.t[i]) * u;
          const double t2 = pb.t[j] + (pb.t[j + 1] - pb.t[j]) * v;
          auto r = refine(a, sa, b, sb, t1, t2, scale);
          if (!r) continue;
          FilletCandidate c{a.point(r->first), b.point(r->second), a.offset(r->first, sa), r->first, r->second};
          if (a.periodic()) c.t_first = normalize_angle(c.t_first);
          if (b.periodic()) c.t_second = normalize_angle(c.t_second);
          const bool repeat = std::any_of(out.begin(), out.end(), [&](const FilletCandidate& o) {
            return (o.on_first - c.on_first).length() <= 1e-9 * scale && (o.on_second - c.on_second).length() <= 1e-9 * scale;
          });
          if (!repeat) out.push_back(c);
        }
      }
    }
  return out;
}

}  // namespace geom
