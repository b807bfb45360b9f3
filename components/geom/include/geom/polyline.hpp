#pragma once
// Polylines whose segments may be circular arcs (the bulge of each vertex shapes its segment).
#include <cstddef>
#include <optional>
#include <vector>

#include "geom/arc.hpp"
#include "geom/types.hpp"

namespace geom {

struct BulgePolyline {
  std::vector<PolyVertex> vertices;
  bool closed = false;
  friend bool operator==(const BulgePolyline&, const BulgePolyline&) = default;
};

namespace polyline {
BulgePolyline from_points(const std::vector<Vec2>& points, bool closed);
std::vector<PathSegment> segments(const BulgePolyline& pl);
std::vector<PathSegment> segments(const std::vector<PolyVertex>& vertices, bool closed);
// Arcs are flattened while `budget` lasts (it is lowered by the points produced); afterwards
// every segment contributes only its end points.
std::vector<Vec2> tessellate(const BulgePolyline& pl, double tol, std::size_t& budget);
std::vector<Vec2> tessellate(const std::vector<PolyVertex>& vertices, bool closed, double tol, std::size_t budget);
double length(const BulgePolyline& pl);
double length(const std::vector<PolyVertex>& vertices, bool closed);
// Signed enclosed area, positive counter-clockwise; an open polyline is closed by a straight chord.
double signed_area(const BulgePolyline& pl);
double area(const std::vector<PolyVertex>& vertices, bool closed);
Extents bounds(const BulgePolyline& pl);
Extents bounds(const std::vector<PolyVertex>& vertices, bool closed);
// Area centroid; none when the outline encloses no area to speak of.
std::optional<Vec2> centroid(const BulgePolyline& pl);
}  // namespace polyline

}  // namespace geom
