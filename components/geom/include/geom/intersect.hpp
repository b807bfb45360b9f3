#pragma once
// Exact intersections of lines, segments, circles and arcs.
#include <optional>
#include <vector>

#include "geom/arc.hpp"
#include "geom/circle.hpp"
#include "geom/types.hpp"

namespace geom {

struct LineHit {
  Vec2 point;
  double t = 0.0;  // along the first line, 0 at its first point and 1 at its second
  double u = 0.0;  // along the second line
};

struct LineCircleHit {
  Vec2 point;
  double t = 0.0;
};

// Whether two directions are parallel (zero-length directions count as parallel).
bool parallel(Vec2 d1, Vec2 d2);
std::optional<LineHit> line_line(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4);
std::optional<Vec2> segment_segment(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4);
std::optional<Vec2> segment_intersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4);
// Hits ordered by increasing parameter along p1 → p2.
std::vector<LineCircleHit> line_circle(Vec2 p1, Vec2 p2, const Circle& c);
std::vector<Vec2> circle_circle(const Circle& c1, const Circle& c2);

namespace curves {
// Points where two segments meet; with `extend`, lines are unbounded and arcs whole circles.
std::vector<Vec2> intersections(const PathSegment& a, const PathSegment& b, bool extend);
}  // namespace curves

}  // namespace geom
