#pragma once
// The curve primitives that drawing entities decompose into.
#include <optional>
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

// A curve primitive. For the offset-intersection search a line segment counts as its unbounded line, an arc
// as its whole circle, an ellipse as the whole ellipse and a ray as its carrier line; points and polygons
// have no parameter range there.
struct Curve : std::variant<Segment, Circle, Ellipse, Spline, Point, Ray, Polygon> {
  using std::variant<Segment, Circle, Ellipse, Spline, Point, Ray, Polygon>::variant;

  struct Range {
    double lo = 0.0;
    double hi = 0.0;
    bool bounded = false;
  };
  struct Sample {
    double t, x, y;
  };
  using Run = std::vector<Sample>;

  static Vec2 point_at(const Curve& c, double t);
  static std::optional<Range> param_range(const Curve& c, const Extents& box);
  static std::optional<Vec2> offset_point(const Curve& c, double t, double offset);
  static std::vector<Run> flatten_runs(const Curve& c, double lo, double hi, double offset);
};

// One crossing of two offset curves: the fillet centre (or the crossing for offset 0) and the touch points.
struct OffsetHit {
  Vec2 touch_a;
  Vec2 touch_b;
  Vec2 center;
  double t_a = 0.0;
  double t_b = 0.0;
};

namespace curves {
// Where A and B, each offset sideways by ±offset, cross (at most 64 hits); empty for a bad offset.
std::vector<OffsetHit> offset_intersections(const Curve& a, const Curve& b, double offset,
                                            const std::vector<Vec2>& extra_points);
}  // namespace curves

}  // namespace geom
