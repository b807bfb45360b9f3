#pragma once
// Turning geometry given in an entity's object coordinate system (its extrusion) into world coordinates.
#include <cstddef>
#include <vector>

#include "doc/entity.hpp"
#include "geom/transform.hpp"
#include "geom/types.hpp"

namespace io {

namespace ocs {

using geom::ocs::Matrix4;

// The point unchanged for the extrusion (0, 0, 1) (within 1e-12), else mapped through the OCS matrix.
geom::Vec3 to_wcs(geom::Vec3 extrusion, geom::Vec3 p);
std::array<geom::Vec3, 4> corners_to_wcs(const std::array<geom::Vec3, 4>& corners, const doc::Common& props);
// The world point of p with the projective divide (a divisor below 1e-300 counts as 1).
geom::Vec3 point_to_wcs(const Matrix4& m, geom::Vec3 p);
// The angle in [0, 2π) of the world direction of (cos a, sin a, 0); a itself when that is too short.
double angle_to_wcs(const Matrix4& m, double a);
// Whether the extrusion changes the drawing of the points beyond the in-plane mirror of a -Z extrusion.
bool points_need_transform(geom::Vec3 extrusion, const std::vector<geom::Vec3>& points);
// points_need_transform over polyline::points_3d, without making the points for the extrusion
// exactly (0, 0, z > 0), which never needs one.
bool polyline_needs_transform(geom::Vec3 extrusion, const std::vector<geom::PolyVertex>& vertices, double elevation,
                              bool closed);
bool loops_need_transform(geom::Vec3 extrusion, const std::vector<doc::HatchLoop>& loops, double elevation);

struct WorldPolyline {
  std::vector<geom::PolyVertex> vertices;  // no bulges
  double elevation = 0.0;                  // mean world z of the vertices
  std::size_t point_count = 0;
};
WorldPolyline polyline_to_wcs(geom::Vec3 extrusion, double elevation, const std::vector<geom::PolyVertex>& vertices,
                              bool closed);

}  // namespace ocs

namespace polyline {
// (x, y, elevation) of every vertex, with the points of each bulge arc after its start vertex.
std::vector<geom::Vec3> points_3d(const std::vector<geom::PolyVertex>& vertices, double elevation, bool closed);
}  // namespace polyline

// norm(a): a reduced into [0, 2π); 0 when not finite.
double norm_angle(double a);

}  // namespace io
