#pragma once
// The grips of an entity: the plan points at which it can be picked up and edited. Grip editing
// addresses a grip by its position in the list, so the order is fixed per kind.
#include <vector>

#include "doc/entity_kinds.hpp"

namespace doc {

std::vector<Vec2> grip_points(const EntityKind& kind);

// (a + b) / 2 per coordinate, halved first where the sum could overflow.
Vec2 grip_midpoint(Vec2 a, Vec2 b);

}  // namespace doc
