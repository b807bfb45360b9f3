#pragma once
// Point reflection, segment boxes and the object-coordinate-system matrix of a normal.
#include <array>
#include <utility>
#include <vector>

#include "geom/types.hpp"

namespace geom {

// Mirror image of p in the line through p1 and p2; p itself when the line is degenerate.
Vec2 reflect_point(Vec2 p, Vec2 p1, Vec2 p2);
inline Vec2 mirror_point(Vec2 p, Vec2 p1, Vec2 p2) { return reflect_point(p, p1, p2); }
// Box of both end points of every segment, non-finite points left out.
Extents segment_end_bounds(const std::vector<std::pair<Vec2, Vec2>>& segments);

namespace ocs {
// 4×4 matrix stored row by row, applied to column vectors (x, y, z, 1).
using Matrix4 = std::array<std::array<double, 4>, 4>;
// Object-to-world matrix of the arbitrary-axis rule; the identity for +Z or a zero normal.
Matrix4 matrix_from_normal(Vec3 normal);
inline Matrix4 matrix(Vec3 normal) { return matrix_from_normal(normal); }
Vec3 apply(const Matrix4& m, Vec3 p);
}  // namespace ocs

}  // namespace geom
