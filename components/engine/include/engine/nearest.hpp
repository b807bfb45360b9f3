#pragma once
// Choosing one candidate among several: nearest a point, smallest sum of two distances, first
// reached ahead on a ray or around an arc. Candidates come in the caller's order, which breaks ties:
// a later candidate replaces the kept one only when its cost is strictly smaller (IEEE total order,
// so a NaN cost never wins over a number).
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "geom/arc.hpp"

namespace engine::nearest {

using geom::Vec2;

struct FilletSolution {
  Vec2 t1, t2;
  geom::Arc arc;
};
struct ConstraintPointRef {
  std::int32_t a = 0, b = 0;
  Vec2 point;
};
struct ValuedSegment {
  double x0 = 0, y0 = 0, w0 = 0, x1 = 0, y1 = 0, w1 = 0;
};
struct TangentResult {
  double cost = 0;
  Vec2 a, b;
};

Vec2 finite_point(std::span<const Vec2> points, Vec2 seed, Vec2 q);
std::optional<Vec2> by_distance_sum(std::span<const Vec2> points, Vec2 a, Vec2 b);
Vec2 ahead_on_ray(std::span<const Vec2> points, Vec2 origin, Vec2 dir, Vec2 q, Vec2 best);
std::pair<Vec2, double> arc_extension(std::span<const Vec2> points, Vec2 center, bool ccw, double reference,
                                      double sweep, std::pair<Vec2, double> best);
std::optional<TangentResult> tangent_choice(std::span<const Vec2> candidates, Vec2 fixed, Vec2 p1,
                                            std::optional<Vec2> p2);
std::optional<TangentResult> tangent_pair_choice(std::span<const std::pair<Vec2, Vec2>> candidates, Vec2 p1,
                                                 std::optional<Vec2> p2);
FilletSolution fillet_solution(std::span<const FilletSolution> solutions, Vec2 p1, Vec2 p2, FilletSolution seed);
ConstraintPointRef constraint_point(std::span<const ConstraintPointRef> refs, Vec2 q, ConstraintPointRef seed);
std::pair<double, double> value_on_chain(std::span<const ValuedSegment> segments, Vec2 q, std::pair<double, double> seed);
doc::EntityKind entity_copy(std::span<const doc::EntityKind> copies, Vec2 q, doc::EntityKind seed);
geom::PathSegment segment_to_point(std::span<const geom::PathSegment> segments, Vec2 q, geom::PathSegment seed);
Vec2 piece_point(std::span<const geom::PathSegment> pieces, Vec2 q, Vec2 seed);

// The point of a piece nearest q; an arc with equal angles counts as the whole circle.
Vec2 closest_on_piece(const geom::PathSegment& piece, Vec2 q);
// Smallest distance from the point to the entity's line and arc pieces; +inf without pieces.
double curve_distance(const doc::EntityKind& kind, Vec2 q);

}  // namespace engine::nearest
