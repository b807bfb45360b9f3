#pragma once
// Moving the defining points of an entity that lie inside crossing regions.
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "geom/types.hpp"

namespace engine {

// A crossing region: two points are the corners of a window, three or more a closed polygon.
struct StretchRegion {
  std::vector<geom::Vec2> points;
  bool contains(geom::Vec2 p) const;
};

// Moves the entity's defining points inside any region by (dx, dy), in place.
void stretch_points(doc::EntityKind& kind, const std::vector<StretchRegion>& regions, double dx, double dy);

// The same for the one entity with the handle, in model space or a layout; not-found otherwise.
std::expected<void, doc::DocError> stretch_entity_in_place(doc::Drawing& drawing, doc::Handle handle,
                                                           const std::vector<StretchRegion>& regions, double dx,
                                                           double dy);

}  // namespace engine
