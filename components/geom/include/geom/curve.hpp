#pragma once
// The curve primitives that drawing entities decompose into.
#include <variant>
#include <vector>

#include "geom/arc.hpp"
#include "geom/circle.hpp"
#include "geom/ellipse.hpp"
#include "geom/types.hpp"

namespace geom {

struct Point {
  Vec2 p;
  friend bool operator==(const Point&, const Point&) = default;
};

// A ray (one_sided) or a line infinite both ways through `base`; `dir` is a unit or zero vector.
struct Ray {
  Vec2 base;
  Vec2 dir;
  bool one_sided = true;
  friend bool operator==(const Ray&, const Ray&) = default;
};

// A closed outline of points.
struct Polygon {
  std::vector<Vec2> points;
  friend bool operator==(const Polygon&, const Polygon&) = default;
};

using Curve = std::variant<Segment, Circle, Ellipse, Spline, Point, Ray, Polygon>;

}  // namespace geom
