#pragma once
// The arc constructions every arc-drawing step shares. Each gives none when the values define no arc
// or a value is not finite; the arcs run counter-clockwise from start to end angle.
#include <optional>

#include "geom/arc.hpp"

namespace engine::cmd::arc {

// From the start, about the center, through a signed included angle (radians, + counter-clockwise).
std::optional<geom::Arc> start_center_angle(geom::Vec2 s, geom::Vec2 c, double angle);
// From the start, about the center, to the end of a signed chord (negative: the major arc).
std::optional<geom::Arc> start_center_chord(geom::Vec2 s, geom::Vec2 c, double chord);
// From the start to the end through a signed included angle.
std::optional<geom::Arc> start_end_angle(geom::Vec2 s, geom::Vec2 e, double angle);
// From the start, leaving along the direction, to the end.
std::optional<geom::Arc> start_end_direction(geom::Vec2 s, geom::Vec2 e, geom::Vec2 direction);
// From the start to the end with a signed radius (negative: the major arc).
std::optional<geom::Arc> start_end_radius(geom::Vec2 s, geom::Vec2 e, double radius);

}  // namespace engine::cmd::arc
