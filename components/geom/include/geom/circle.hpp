#pragma once
// Circles and small constructions on circles and segments.
#include <optional>
#include <vector>

#include "geom/types.hpp"

namespace geom {

struct Circle {
  Vec2 center;
  double radius = 0.0;
  friend bool operator==(const Circle&, const Circle&) = default;

  // Member forms of the circle constructions below.
  static Circle from_diameter(Vec2 p, Vec2 q);
  static std::optional<Circle> through_points(Vec2 p1, Vec2 p2, Vec2 p3);
  static std::vector<Vec2> tangent_points(const Circle& c, Vec2 p);
  static Vec2 closest_point(const Circle& c, Vec2 p);
  static void tessellate(const Circle& c, double tol, std::vector<Vec2>& out);
};

// A common tangent line of two circles: its touching point on each.
struct TangentPair {
  Vec2 on_first;
  Vec2 on_second;
};

namespace vec2 {
// Unit vector from `from` to `to`, or zero when they are 1e-9 or less apart.
Vec2 direction(Vec2 from, Vec2 to);
}  // namespace vec2

namespace segment {
Vec2 closest_point(Vec2 start, Vec2 end, Vec2 p);
double distance_to_point(Vec2 start, Vec2 end, Vec2 p);
}  // namespace segment

namespace circle {
Circle from_diameter(Vec2 p, Vec2 q);
std::optional<Circle> through_three_points(Vec2 p1, Vec2 p2, Vec2 p3);
// The points of the circle whose tangents pass through p; empty when p is inside or on it.
std::vector<Vec2> tangent_points_from(const Circle& c, Vec2 p);
std::vector<TangentPair> common_tangents(const Circle& c1, const Circle& c2);
Vec2 nearest_point(const Circle& c, Vec2 p);
// Appends n + 1 points of the whole circle, the last repeating the first.
void tessellate(const Circle& c, double tol, std::vector<Vec2>& out);
}  // namespace circle

inline Circle Circle::from_diameter(Vec2 p, Vec2 q) { return circle::from_diameter(p, q); }
inline std::optional<Circle> Circle::through_points(Vec2 p1, Vec2 p2, Vec2 p3) {
  return circle::through_three_points(p1, p2, p3);
}
inline std::vector<Vec2> Circle::tangent_points(const Circle& c, Vec2 p) { return circle::tangent_points_from(c, p); }
inline Vec2 Circle::closest_point(const Circle& c, Vec2 p) { return circle::nearest_point(c, p); }
inline void Circle::tessellate(const Circle& c, double tol, std::vector<Vec2>& out) { circle::tessellate(c, tol, out); }

inline double point_segment_distance(Vec2 start, Vec2 end, Vec2 p) { return segment::distance_to_point(start, end, p); }

}  // namespace geom
