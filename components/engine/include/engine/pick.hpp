#pragma once
// The entity under a point: flattening entities into point lists, the distance from a point to an
// entity's drawn geometry, and the pick within an aperture that tries the last-kept entity first.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "geom/types.hpp"

namespace engine {

using PointList = std::vector<geom::Vec2>;

// The entity as point lists within the chord tolerance: one list per open polyline, a closed figure
// repeating its first point, a one-point list for a point. Box kinds (texts, references, dimensions,
// tables...) give the closed rectangle of their extents.
std::vector<PointList> entity_polylines(const doc::Drawing& drawing, const doc::Entity& entity, double tolerance);

struct PickResult {
  bool found = false;
  doc::Handle handle;
  friend bool operator==(const PickResult&, const PickResult&) = default;
};

// Picking and selection pass over entities on these layers (ASCII case folding).
using SkipLayers = std::span<const std::string>;

// Layout name of a space; none is model space.
using SpaceName = std::optional<std::string_view>;

namespace pick {

inline constexpr std::uint8_t kFilterLocked = 1, kFilterXref = 2, kFilterTable = 4, kFilterMText = 8,
                              kFilterHatch = 16, kFilterGrouped = 32;

// Distance from (x, y) to the entity's drawn geometry; 0 inside a text box, a solid fill or a
// solid hatch; +inf when it draws nothing.
double entity_distance(const doc::Drawing& drawing, const doc::Entity& entity, double x, double y, double tolerance);
bool matches_filter(const doc::Drawing& drawing, const doc::Entity& entity, std::uint8_t filter);
// Whether the entity's layer is one of the names (ASCII case folding).
bool layer_listed(SkipLayers names, const doc::Entity& entity);
// Crossing-rule point-in-polygon test; the polygon is closed implicitly.
bool point_in_polygon(std::span<const geom::Vec2> polygon, geom::Vec2 p);
// Distance from a point to the polyline of the list (a one-point list: to that point).
double list_distance(const PointList& list, geom::Vec2 p);

}  // namespace pick

// The last-kept shown entity of the space within `aperture` of (x, y), or not found.
PickResult pick_entity_at(const doc::Drawing& drawing, SpaceName space, SkipLayers skip, double x, double y,
                          double aperture);

}  // namespace engine
