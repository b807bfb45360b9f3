#pragma once
// Turning one list of geometry into another: intersection angles on or off an arc, a reversed path,
// array placements, new line and arc entities from path pieces, frames, straightened vertices,
// multiline cuts split at a new vertex, the box of several objects.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/array_items.hpp"
#include "doc/drawing.hpp"
#include "geom/arc.hpp"
#include "geom/curve.hpp"

namespace engine {

class Session;

namespace arc_angles {
// Angles relative to the start that lie strictly inside the sweep.
std::vector<double> inside_sweep(std::span<const double> angles, double start, double sweep);
// Normalised angles that lie off the arc from start to end (none for a full circle).
std::vector<double> outside_sweep(std::span<const double> angles, double start, double end);
}  // namespace arc_angles

namespace path {
std::vector<geom::PathSegment> reversed(std::span<const geom::PathSegment> segments);
}  // namespace path

namespace array {
// The placement of every item but the source one and those of other levels: rotation about the base,
// then the item's offset.
std::vector<geom::Affine2> item_transforms(std::span<const doc::ArrayItem> items, geom::Vec2 base);
}  // namespace array

namespace circle {
// For each point, its near and far foot on the circle.
std::vector<std::pair<geom::Vec2, geom::Vec2>> feet_pairs(std::span<const geom::Vec2> points, geom::Vec2 center,
                                                          double radius);
}  // namespace circle

namespace mview {
std::vector<doc::LwPolyline> frame_polylines(std::span<const std::pair<geom::Vec2, geom::Vec2>> corners);
}  // namespace mview

namespace explode {
std::vector<doc::Entity> segment_entities(std::span<const geom::PathSegment> segments, const doc::Entity& source);
std::vector<doc::Entity> face_entities(std::span<const doc::Face3d> faces, const doc::Entity& source);
}  // namespace explode

namespace dviewblock {
std::vector<doc::Entity> lines(std::span<const std::pair<geom::Vec2, geom::Vec2>> unit_segments, double scale,
                               geom::Vec2 origin, const doc::Common& props);
}  // namespace dviewblock

namespace pedit {
std::vector<geom::PolyVertex> decurve_vertices(std::span<const geom::PolyVertex> vertices);
}  // namespace pedit

namespace mline {
// (cuts that stay with the first part, cuts that move to the new part measured from the new vertex).
std::pair<std::vector<doc::MLineCut>, std::vector<doc::MLineCut>> split_cuts(std::span<const doc::MLineCut> cuts,
                                                                             double t);
}  // namespace mline

namespace extents {
geom::Extents union_of_handles(std::span<const doc::Handle> handles, const doc::Drawing& drawing);
}  // namespace extents

namespace hatch {

// One edge of a hatch boundary: the geometry of one object, the object it came from, and whether it
// closes a loop by itself (1) or has to be joined with others (0).
struct BoundaryEdge {
  geom::Curve curve;
  std::optional<doc::Handle> source;
  std::uint8_t closed = 0;
};

// One boundary loop: its edges in order, the objects they came from, and whether it is an outer loop.
struct BoundaryLoop {
  std::vector<BoundaryEdge> edges;
  std::vector<doc::Handle> sources;
  bool outer = false;
};

// One loop per edge, for objects that are closed by themselves; each edge copy is marked closed.
std::vector<BoundaryLoop> single_edge_loops(std::span<const BoundaryEdge> edges);

}  // namespace hatch

namespace qdim {

// The pairs of a staggered quick dimension: point j with point n-1-j.
struct PairRange {
  std::size_t start = 0;
  std::size_t end = 0;  // one past the last pair; the caller passes n / 2
};

// The next staggered dimension, or none when the pairs are used up. Pairs are tried from the
// innermost (j = end - 1 - row) outwards; each try takes the row `row` holds and advances it, made or
// not, so calling again resumes the search. Row m's dimension line passes through
// base + direction * (m * spacing) and runs across `direction`.
std::optional<doc::Dimension> staggered_dimension(const Session& session, std::span<const geom::Vec2> points,
                                                  PairRange range, std::size_t& row, geom::Vec2 base,
                                                  geom::Vec2 direction, double spacing);

}  // namespace qdim

namespace grip {
std::vector<geom::Vec2> far_finite_points(std::span<const geom::Vec2> points, geom::Vec2 grip_point);
}  // namespace grip

namespace join {
// A piece as a spline curve: a line straight, an arc counter-clockwise from its start angle or
// clockwise from its end angle; none for a degenerate piece.
std::optional<geom::Spline> segment_curve(const geom::PathSegment& piece);
// The first non-degenerate piece from `next` on, converted; `next` moves past what was used.
std::optional<geom::Spline> segment_curves(std::span<const geom::PathSegment> segments, std::size_t& next);
}  // namespace join

}  // namespace engine
