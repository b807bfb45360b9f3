#pragma once
// Circular arcs, path segments (a line or an arc) and the bulge rule of polyline vertices.
#include <optional>
#include <variant>
#include <vector>

#include "geom/types.hpp"

namespace geom {

struct PathSegment;

// Counter-clockwise arc from `start` to `end` (radians); equal angles make a whole circle.
struct Arc {
  Vec2 center;
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const Arc&, const Arc&) = default;

  // Sweep as a length of angle (2π for a whole circle).
  static double sweep(const Arc& a);
  static Vec2 point_at_angle(const Arc& a, double angle);
  static Vec2 start_point(const Arc& a) { return point_at_angle(a, a.start); }
  static Vec2 end_point(const Arc& a) { return point_at_angle(a, a.end); }
  // Number of chords that keep every sagitta within the tolerance (1..4096).
  static std::size_t chord_count(const Arc& a, double tol);
  // Appends n + 1 points from the start angle counter-clockwise.
  static void tessellate(const Arc& a, double tol, std::vector<Vec2>& out);
  static void points_within(const Arc& a, double tol, std::vector<Vec2>& out) { tessellate(a, tol, out); }
  static std::optional<Arc> through_points(Vec2 p1, Vec2 p2, Vec2 p3);
  static Arc from_center_start_end(Vec2 start, Vec2 center, Vec2 end);
  static Arc from_start_centre_end(Vec2 start, Vec2 center, Vec2 end) { return from_center_start_end(start, center, end); }
  static Extents bounds(const Arc& a);
  static Vec2 closest_point(const Arc& a, Vec2 p);
  // Forms taking a path segment (a line or an arc) in its direction of travel.
  static std::vector<Vec2> tessellate(const PathSegment& s, double tol);
  static Vec2 point_at_fraction(const PathSegment& s, double f);
};

struct Line {
  Vec2 start;
  Vec2 end;
  friend bool operator==(const Line&, const Line&) = default;
};

// An arc piece of a path; `ccw` false means it is travelled from the end angle back to the start angle.
struct ArcSegment : Arc {
  bool ccw = true;
  friend bool operator==(const ArcSegment&, const ArcSegment&) = default;
};

// One piece of a polyline or boundary: a line or an arc.
struct PathSegment : std::variant<Line, ArcSegment> {
  using std::variant<Line, ArcSegment>::variant;

  const Line* line() const { return std::get_if<Line>(this); }
  const ArcSegment* arc() const { return std::get_if<ArcSegment>(this); }
  // First and last point in the direction of travel.
  static Vec2 start_point(const PathSegment& s);
  static Vec2 end_point(const PathSegment& s);
  // Appends the segment's points in travel order.
  static void tessellate(const PathSegment& s, double tol, std::vector<Vec2>& out);
  // Point at a fraction of the piece in its direction of travel; not clamped.
  static Vec2 point_at_fraction(const PathSegment& s, double f);
  static double length(const PathSegment& s);
  static Extents bounds(const PathSegment& s);
  static Vec2 closest_point(const PathSegment& s, Vec2 p);
  // Nearest point of the segment from start to end.
  static Vec2 closest_point(Vec2 start, Vec2 end, Vec2 p);
};

using Segment = PathSegment;
using CurvePiece = PathSegment;

inline std::vector<Vec2> Arc::tessellate(const PathSegment& s, double tol) {
  std::vector<Vec2> out;
  PathSegment::tessellate(s, tol, out);
  return out;
}
inline Vec2 Arc::point_at_fraction(const PathSegment& s, double f) { return PathSegment::point_at_fraction(s, f); }

namespace bulge {
// The arc of a polyline segment from p1 to p2 whose first vertex carries bulge b; none when straight.
std::optional<ArcSegment> arc(Vec2 p1, Vec2 p2, double b);
}  // namespace bulge

}  // namespace geom
