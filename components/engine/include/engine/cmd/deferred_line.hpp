#pragma once
// Lines with deferred tangent and perpendicular ends: a pick on a circle, arc or line whose actual point is
// known only once the other end of the line is known.
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/snap/records.hpp"

namespace engine::cmd {

// A deferred snap with the point where the cursor picked its object.
struct PickedDeferred {
  DeferredSnap snap;
  geom::Vec2 pick;
};
using PointOrDeferred = std::variant<geom::Vec2, PickedDeferred>;
using LineEnds = std::pair<geom::Vec2, geom::Vec2>;

// The line between the two ends, each a point or a deferred pick; none when no such line exists.
std::optional<LineEnds> resolve_deferred_line(const PointOrDeferred& a, const PointOrDeferred& b);
// The candidate lines between two deferred picks: (point on a's object, point on b's object).
std::vector<LineEnds> deferred_pair_candidates(const PickedDeferred& a, const PickedDeferred& b);
// Where a line of the direction (radians) touches the pick's circle or arc, nearer the pick; none on a line.
std::optional<geom::Vec2> tangent_point_at_angle(const PickedDeferred& d, double angle);

}  // namespace engine::cmd
