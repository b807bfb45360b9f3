#include "engine/nearest.hpp"

#include <cmath>
#include <limits>

#include "doc/entity/curves.hpp"
#include "geom/angle.hpp"

namespace engine::nearest {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Strictly smaller in the IEEE total order: a NaN ranks above every number.
bool better(double cost, double kept) {
  if (std::isnan(cost)) return false;
  if (std::isnan(kept)) return true;
  return cost < kept;
}

double dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Folds the candidates: the seed's cost first, each later one replacing it when strictly cheaper.
template <class T, class Cost>
T fold(std::span<const T> items, T seed, Cost&& cost) {
  double kept = cost(seed);
  for (const T& it : items) {
    const double c = cost(it);
    if (better(c, kept)) {
      seed = it;
      kept = c;
    }
  }
  return seed;
}

double piece_distance(const geom::PathSegment& s, Vec2 q) { return dist(closest_on_piece(s, q), q); }

}  // namespace

Vec2 closest_on_piece(const geom::PathSegment& s, Vec2 q) {
  if (const auto* l = s.line()) {
    const Vec2 d = l->end - l->start;
    const double len2 = d.length_sq();
    const double t = len2 <= 1e-18 ? 0.0 : std::clamp((q - l->start).dot(d) / len2, 0.0, 1.0);
    return l->start + d * t;
  }
  geom::Arc a = *s.arc();
  if (std::fabs(a.end - a.start) < 1e-15) {
    a.start = 0;
    a.end = geom::kTwoPi;
  }
  return geom::Arc::closest_point(a, q);
}

Vec2 finite_point(std::span<const Vec2> points, Vec2 seed, Vec2 q) {
  double kept = dist(seed, q);
  for (const Vec2 p : points) {
    if (!p.is_finite()) continue;
    if (better(dist(p, q), kept)) {
      seed = p;
      kept = dist(p, q);
    }
  }
  return seed;
}

std::optional<Vec2> by_distance_sum(std::span<const Vec2> points, Vec2 a, Vec2 b) {
  if (points.empty()) return std::nullopt;
  return fold(points.subspan(1), points[0], [&](Vec2 p) { return dist(p, a) + dist(p, b); });
}

Vec2 ahead_on_ray(std::span<const Vec2> points, Vec2 o, Vec2 d, Vec2 q, Vec2 best) {
  double kept = dist(best, q);
  for (const Vec2 p : points) {
    if (!((p.x - o.x) * d.x + (p.y - o.y) * d.y > 1e-9)) continue;
    if (better(dist(p, q), kept)) {
      best = p;
      kept = dist(p, q);
    }
  }
  return best;
}

std::pair<Vec2, double> arc_extension(std::span<const Vec2> points, Vec2 c, bool ccw, double r, double w,
                                      std::pair<Vec2, double> best) {
  for (const Vec2 p : points) {
    const double theta = geom::normalize_angle(std::atan2(p.y - c.y, p.x - c.x));
    const double f = ccw ? theta - r : r - theta;
    if (!std::isfinite(f)) continue;
    double e = std::fmod(f, geom::kTwoPi);
    if (e < 0) e += geom::kTwoPi;
    if (e >= geom::kTwoPi) continue;
    if (!(e > 1e-9) || !(std::fabs(w) + e < 6.283185306179586)) continue;
    if (better(e, best.second)) best = {p, e};
  }
  return best;
}

std::optional<TangentResult> tangent_pair_choice(std::span<const std::pair<Vec2, Vec2>> cands, Vec2 p1,
                                                 std::optional<Vec2> p2) {
  std::optional<TangentResult> kept;
  for (const auto& [a, b] : cands) {
    if (!a.is_finite() || !b.is_finite() || !(dist(a, b) > 1e-9)) continue;
    const double cost = p2 ? dist(a, p1) + dist(b, *p2) : dist(a, p1);
    if (!std::isfinite(cost)) continue;
    if (!kept || better(cost, kept->cost)) kept = TangentResult{cost, a, b};
  }
  return kept;
}

std::optional<TangentResult> tangent_choice(std::span<const Vec2> cands, Vec2 fixed, Vec2 p1, std::optional<Vec2> p2) {
  std::vector<std::pair<Vec2, Vec2>> pairs;
  pairs.reserve(cands.size());
  for (const Vec2 a : cands) pairs.emplace_back(a, fixed);
  return tangent_pair_choice(pairs, p1, p2);
}

FilletSolution fillet_solution(std::span<const FilletSolution> sols, Vec2 p1, Vec2 p2, FilletSolution seed) {
  double kept = dist(seed.t1, p1) + dist(seed.t2, p2);
  for (const auto& s : sols) {
    const double c = dist(s.t1, p1) + dist(s.t2, p2);
    if (!std::isfinite(c)) continue;
    if (better(c, kept)) {
      seed = s;
      kept = c;
    }
  }
  return seed;
}

ConstraintPointRef constraint_point(std::span<const ConstraintPointRef> refs, Vec2 q, ConstraintPointRef seed) {
  double kept = dist(seed.point, q);
  for (const auto& r : refs) {
    if (!r.point.is_finite()) continue;
    if (better(dist(r.point, q), kept)) {
      seed = r;
      kept = dist(r.point, q);
    }
  }
  return seed;
}

std::pair<double, double> value_on_chain(std::span<const ValuedSegment> segs, Vec2 q, std::pair<double, double> seed) {
  for (const auto& s : segs) {
    const Vec2 p0{s.x0, s.y0}, p1{s.x1, s.y1};
    const double l2 = (p1 - p0).length_sq();
    const double h = l2 > 0 ? std::clamp((q - p0).dot(p1 - p0) / l2, 0.0, 1.0) : 0.0;
    const double d = dist(p0 + (p1 - p0) * h, q);
    if (better(d, seed.second)) seed = {s.w0 + (s.w1 - s.w0) * h, d};
  }
  return seed;
}

double curve_distance(const doc::EntityKind& kind, Vec2 q) {
  double best = kInf;
  for (const auto& c : doc::curves::entity_curves(kind)) {
    const auto* s = std::get_if<geom::Segment>(&c);
    if (s == nullptr) continue;
    const double d = piece_distance(*s, q);
    if (d < best) best = d;
  }
  return best;
}

doc::EntityKind entity_copy(std::span<const doc::EntityKind> copies, Vec2 q, doc::EntityKind seed) {
  return fold(copies, std::move(seed), [&](const doc::EntityKind& k) { return curve_distance(k, q); });
}

geom::PathSegment segment_to_point(std::span<const geom::PathSegment> segs, Vec2 q, geom::PathSegment seed) {
  return fold(segs, std::move(seed), [&](const geom::PathSegment& s) { return piece_distance(s, q); });
}

Vec2 piece_point(std::span<const geom::PathSegment> pieces, Vec2 q, Vec2 seed) {
  double kept = dist(seed, q);
  for (const auto& p : pieces) {
    const Vec2 c = closest_on_piece(p, q);
    if (better(dist(c, q), kept)) {
      seed = c;
      kept = dist(c, q);
    }
  }
  return seed;
}

}  // namespace engine::nearest
