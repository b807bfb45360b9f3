#pragma once
// Closed boundaries among flattened curves: the planar boundary graph and the loops found in it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "geom/types.hpp"

namespace geom::region {

using Polyline = std::vector<Vec2>;  // closed curves repeat their first point at the end
using Polygon = std::vector<Vec2>;   // closed implicitly
using VertexLoop = std::vector<std::size_t>;

struct BoundaryGraph {
  std::vector<Vec2> points;
  std::vector<std::vector<std::size_t>> adjacency;
  std::vector<std::pair<std::size_t, std::size_t>> vertex_sources;  // (vertex, source index)
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> edge_sources;
};

struct Island {
  Polygon polygon;
  std::vector<std::size_t> sources;
};

struct DetectedBoundary {
  Polygon outer;
  std::vector<std::size_t> outer_sources;
  std::vector<Island> islands;
};

struct OpenEnd {
  std::size_t vertex;
  Vec2 point;
};

struct SegmentRecord {
  Vec2 start;
  Vec2 end;
};

std::optional<BoundaryGraph> build_graph(const std::vector<Polyline>& polylines, double snap_tol, double gap_tol);
// Appends one parameter to each list when segments i and j cross.
void segment_crossing(const std::vector<SegmentRecord>& segments, std::size_t i, std::size_t j,
                      std::vector<std::vector<double>>& params);
std::vector<Polyline> snap_open_ends(const std::vector<Polyline>& polylines, double extension_tol, double snap_tol);
BoundaryGraph prune_dangling(const BoundaryGraph& g);
std::vector<std::size_t> components(const BoundaryGraph& g);
std::vector<OpenEnd> open_ends(const BoundaryGraph& g, std::size_t limit);

std::optional<DetectedBoundary> boundary_at_point(const std::vector<Polyline>& polylines, Vec2 pick, double snap_tol,
                                                  double gap_tol);
std::optional<Polygon> loop_at_point(const std::vector<Polyline>& polylines, Vec2 pick, double snap_tol,
                                     double gap_tol);
std::optional<Polygon> single_outline(const std::vector<Polyline>& polylines, double snap_tol, double gap_tol);
std::optional<Vec2> interior_point(const Polygon& polygon);
std::optional<VertexLoop> outer_loop_at(const BoundaryGraph& g, Vec2 pick);
std::optional<VertexLoop> trace_face(const BoundaryGraph& g, std::size_t from, std::size_t to, std::size_t limit);
std::optional<Polygon> trace_outline(const BoundaryGraph& g, std::size_t start, std::size_t limit);
std::optional<Polygon> points_of(const BoundaryGraph& g, const VertexLoop& loop);
std::vector<std::size_t> edge_sources_of_loop(const BoundaryGraph& g, const VertexLoop& loop);
// Even-odd inside test and shoelace area (positive counter-clockwise).
bool inside(const Polygon& polygon, Vec2 p);
double signed_area(const Polygon& polygon);

}  // namespace geom::region

namespace geom {
// Names the hatch code uses for the end snapping and the boundary search above.
inline std::vector<region::Polyline> close_gaps(const std::vector<region::Polyline>& polylines, double gap,
                                                double touching) {
  return region::snap_open_ends(polylines, gap, touching);
}
inline std::optional<region::DetectedBoundary> loop_around_point(const std::vector<region::Polyline>& polylines,
                                                                 Vec2 pick, double point_tol, double gap_tol) {
  return region::boundary_at_point(polylines, pick, point_tol, gap_tol);
}
}  // namespace geom
