#pragma once
// Selecting the entities of one space by a window, a crossing window, a window or crossing polygon,
// a fence, a named group or as the last entity. Curves are judged by their flattened outline.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/pick.hpp"

namespace engine::select {

// Entities wholly inside the window; with `crossing`, also those crossing it. Store order.
std::vector<doc::Handle> by_window(const doc::Drawing& drawing, SpaceName space, SkipLayers skip,
                                   const geom::Extents& window, bool crossing);
// Window or crossing polygon; empty with fewer than three points.
std::vector<doc::Handle> by_polygon(const doc::Drawing& drawing, SpaceName space, SkipLayers skip,
                                    std::span<const geom::Vec2> points, bool crossing);
// Entities that the open polyline crosses; empty with fewer than two points.
std::vector<doc::Handle> by_fence(const doc::Drawing& drawing, SpaceName space, SkipLayers skip,
                                  std::span<const geom::Vec2> points);
// The group's members present and shown in the space, in the group's order; none for an unknown
// group (name trimmed, ASCII case folding) or layout.
std::optional<std::vector<doc::Handle>> group_members(const doc::Drawing& drawing, SpaceName space,
                                                      SkipLayers skip, std::string_view group);
std::optional<doc::Handle> last_entity(const doc::EntityStore& store, SkipLayers skip);

// The window test of one entity with its box and the chord tolerance.
bool entity_in_window(const doc::Drawing& drawing, const doc::Entity& entity, const geom::Extents& box,
                      const geom::Extents& window, bool crossing, double tolerance);
// Chord tolerance for a shape whose bounding box is `box`.
double shape_tolerance(const geom::Extents& box);
// Whether segments p0→p1 and q0→q1 cross (not parallel, both parameters within [−1e-9, 1 + 1e-9]).
bool segments_cross(geom::Vec2 p0, geom::Vec2 p1, geom::Vec2 q0, geom::Vec2 q1);

}  // namespace engine::select
