#pragma once
// How far a point lies from an object in the plane, measured over the object's curve primitives.
#include "doc/entity.hpp"

namespace engine::nearest {

// The smallest distance to the object's curves; +∞ for an object without curves.
double distance_to_entity(const doc::EntityKind& kind, geom::Vec2 p);

}  // namespace engine::nearest
