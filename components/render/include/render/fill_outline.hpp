#pragma once
// The boundary of the area a triangle list covers, for drawing a fill as its outline.
#include <span>
#include <vector>

#include "geom/types.hpp"

namespace render {

// Points read three at a time as triangles (a trailing one or two ignored); the edges not shared by
// two triangles joined into polylines, closed loops ending on their first point. Over 600,000 points
// the answer is the bounding rectangle.
std::vector<std::vector<geom::Vec2>> fill_outline(std::span<const geom::Vec2> points);

}  // namespace render
