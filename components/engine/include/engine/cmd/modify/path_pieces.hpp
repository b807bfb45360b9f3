#pragma once
// Paths of line and arc pieces measured by a parameter: piece index plus the fraction along it.
#include <compare>
#include <vector>

#include "geom/arc.hpp"

namespace engine::path_pieces {

// The fraction along the piece (in its direction of travel) of the point of the piece nearest p.
double fraction_of(const geom::PathSegment& s, geom::Vec2 p);
// The part of the piece between two fractions, in the same direction.
geom::PathSegment part(const geom::PathSegment& s, double f0, double f1);
// The path parameter of the point of the path nearest p.
double nearest_param(const std::vector<geom::PathSegment>& path, geom::Vec2 p);
// The path between two parameters; `to` may pass the end of a closed path and wrap round.
std::vector<geom::PathSegment> between(const std::vector<geom::PathSegment>& path, double from, double to);
// Polyline vertices: one per piece at its start, with the bulge of an arc piece; an open path adds its end.
std::vector<geom::PolyVertex> vertices_of(const std::vector<geom::PathSegment>& pieces, bool closed);

// Which of two points lies nearer the segment's end point (total order of the distances).
std::weak_ordering segment_end_distance_order(const geom::PathSegment& s, geom::Vec2 a, geom::Vec2 b);
// Which of two segments lies nearer the point (total order of the distances).
std::weak_ordering segment_distance_order(geom::Vec2 p, const geom::PathSegment& s, const geom::PathSegment& t);

}  // namespace engine::path_pieces
