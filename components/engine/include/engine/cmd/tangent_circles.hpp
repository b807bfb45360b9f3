#pragma once
// Circles tangent to two objects with a radius, or to three objects, chosen nearest the picks.
#include <array>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity.hpp"
#include "engine/command.hpp"

namespace engine::cmd::tangent {

// What a circle can touch: the whole infinite line through p and q, or a circle.
struct LineTarget {
  geom::Vec2 p;
  geom::Vec2 q;
};
struct CircleTarget {
  geom::Vec2 center;
  double radius = 0.0;
};
using Target = std::variant<LineTarget, CircleTarget>;

struct Picked {
  Target target;
  geom::Vec2 pick;
};

struct Solution {
  geom::Vec2 center;
  double radius = 0.0;
};

// The target of an object picked near the point: a line, circle, arc (its whole circle), the polyline
// segment nearest the pick, a ray or a construction line; none for anything else.
std::optional<Target> target_from_entity(const doc::EntityKind& kind, geom::Vec2 pick);
// The same for the object of the handle; "Select a line, circle, arc or polyline segment." when it has none.
CmdResult<Target> target_by_handle(const Session& session, doc::Handle handle, geom::Vec2 pick);
// The curves at the distance on either side of the target.
std::vector<Target> offset_curves(const Target& target, double distance);
// The circle of the radius touching both targets whose contacts lie nearest the picks.
std::optional<Solution> solve_ttr(const Picked& first, const Picked& second, double radius);
// The circle touching the three targets whose contacts lie nearest the picks.
std::optional<Solution> solve_ttt(const std::array<Picked, 3>& picked);
// The start and end of the line of the handle; "Select a line." for any other object.
CmdResult<std::pair<geom::Vec2, geom::Vec2>> line_endpoints_by_handle(const Session& session, doc::Handle handle);

}  // namespace engine::cmd::tangent

namespace engine::cmd {

// {h1, p1, h2, p2, radius}: the circle tangent to both objects; remembers the radius as CIRCLERAD.
CmdResult<nlohmann::ordered_json> circle_ttr_op(Session& session, const nlohmann::ordered_json& args);
// {h1, p1, h2, p2, h3, p3}: the circle tangent to the three objects.
CmdResult<nlohmann::ordered_json> circle_ttt_op(Session& session, const nlohmann::ordered_json& args);
// The interactive tangent circle: two picks and a radius, or three picks.
std::unique_ptr<Command> make_tangent_circle_command(bool three);

}  // namespace engine::cmd
