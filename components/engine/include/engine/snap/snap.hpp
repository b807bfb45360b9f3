#pragma once
// Object-snap points of the entities near a cursor and the ranked search among them.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/pick.hpp"
#include "engine/snap/records.hpp"
#include "engine/spatial.hpp"

namespace engine {

// Snap points and curves gathered for one cursor position.
struct SnapCollection {
  std::vector<SnapCandidate> candidates;
  std::vector<geom::Curve> curves;
  double aperture = 0.0;
  geom::Extents square;  // the cursor square: cursor ± aperture
  std::uint32_t modes = 0;
};

namespace snap {

inline constexpr std::size_t kMaxEntities = 2000;
inline constexpr std::size_t kBlockBudget = 20000;
inline constexpr std::size_t kMaxDepth = 16;

// The candidates and curves of the entities near (x, y); none for an unknown layout.
std::optional<SnapCollection> collect_points(const doc::Drawing& drawing, SpaceName layout, const SpatialIndex* index,
                                             double x, double y, double aperture, std::uint32_t modes,
                                             SkipLayers excluded);
// One entity's geometry; with a transform it is a block member and each curve is tested against the aperture.
void entity_points(SnapCollection& c, const doc::Entity& entity, const geom::Affine2* transform);
// The candidates of one curve of an entity, then the curve itself.
void curve_points(SnapCollection& c, const doc::EntityKind& kind, const geom::Curve& curve);
// The members of the referenced block (cells of an array included) with their composed transforms.
using BlockVisit = std::function<void(const doc::Entity&, const geom::Affine2&)>;
void walk_block_reference(const doc::Drawing& drawing, const doc::Insert& ref, const geom::Affine2& parent,
                          std::size_t depth, std::size_t& budget, SkipLayers excluded, const BlockVisit& visit);

// The curve under a map; arcs and circles become ellipses when the map is not a similarity.
geom::Curve transformed(const geom::Curve& curve, const geom::Affine2& m);
bool meets_aperture(const geom::Curve& curve, const geom::Extents& square, double aperture);
// Pieces of a curve for intersections and nearest points (circles as full arcs, ellipses and
// splines flattened, infinite lines as long segments).
std::vector<geom::PathSegment> pieces(const geom::Curve& curve);
bool meets_box(const geom::PathSegment& piece, const std::optional<geom::Extents>& box);

// Midpoints by length: of a sampled curve over [t0, t1], an open spline and an elliptical arc.
std::optional<geom::Vec2> curve_length_midpoint(const std::function<geom::Vec2(double)>& eval, double t0, double t1);
std::optional<geom::Vec2> spline_length_midpoint(const geom::Spline& s);
std::optional<geom::Vec2> ellipse_length_midpoint(const geom::Ellipse& e);

// Perpendicular feet and tangent points from a point to one curve.
std::vector<geom::Vec2> perpendicular_feet(const geom::Curve& curve, geom::Vec2 from);
inline void append_perpendicular_candidates(std::vector<SnapCandidate>& out, const std::vector<geom::Vec2>& points) {
  for (const auto p : points) out.push_back({SnapKind::Perpendicular, p.x, p.y});
}
inline void append_tangent_candidates(std::vector<SnapCandidate>& out, const std::vector<geom::Vec2>& points) {
  for (const auto p : points) out.push_back({SnapKind::Tangent, p.x, p.y});
}
std::vector<geom::Vec2> tangent_points(const geom::Curve& curve, geom::Vec2 from);
std::vector<geom::Vec2> ellipse_tangent_points_from(const geom::Ellipse& e, geom::Vec2 from);
std::vector<geom::Vec2> spline_tangent_points_from(const geom::Spline& s, geom::Vec2 from);
std::vector<geom::Vec2> spline_perpendicular_feet_from(const geom::Spline& s, geom::Vec2 from);

}  // namespace snap

// The ranked object snap of one space at a cursor; none for an unknown layout.
std::optional<SnapHit> find_snap_candidates(const doc::Drawing& drawing, SpaceName layout, const SpatialIndex* index,
                                            double x, double y, double aperture, std::uint32_t modes,
                                            std::optional<geom::Vec2> from, bool allow_deferred, SkipLayers excluded,
                                            const std::optional<ClipBox>& clip);

}  // namespace engine

namespace engine::snap {
// An arc piece whose end equals its start (a full circle) with its angles spread to 0 .. 2π − 1e-12.
geom::PathSegment full_circle_normalised(const geom::PathSegment& piece);
// Angle into [0, 2π); non-finite or rounding up to 2π gives 0.
double norm_angle(double a);
// Whether the angle lies on the counter-clockwise sweep from start to end (zero sweep: full turn).
bool in_sweep(double angle, double start, double end);
}  // namespace engine::snap
