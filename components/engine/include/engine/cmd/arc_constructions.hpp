#pragma once
// The arc constructions every arc-drawing step shares. Each gives none when the values define no arc
// or a value is not finite; the arcs run counter-clockwise from start to end angle.
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "geom/arc.hpp"

namespace engine {
class Session;
}

namespace engine::cmd {

// `direction` of an arc operation: degrees, or a vector [dx, dy]; its angle in radians, none when unreadable.
std::optional<double> arc_direction_arg(const nlohmann::ordered_json& args);

}  // namespace engine::cmd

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

// Where a continued arc starts and the unit direction it leaves in.
struct Continuation {
  geom::Vec2 point;
  geom::Vec2 direction;
};
// The end of the latest line, open polyline or arc of the current space (an arc is left backwards from
// its start when the last point is there); none when nothing qualifies.
std::optional<Continuation> continuation(const Session& session);

}  // namespace engine::cmd::arc
