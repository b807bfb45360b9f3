#pragma once
// The "too large" check after an operation: entities that would get infinite or undefined coordinates.
#include <optional>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/store.hpp"

namespace engine {

// Whether the entity holds a non-finite number in its common numeric properties, its geometry or its
// bounding box. An entity that the older store holds as the very same shared value is skipped.
bool entity_has_non_finite(const doc::EntityStore* before, const doc::Drawing& now, const doc::EntityPtr& entity);

// The first entity of the new store, outside the chunks it shares with the older store, that holds a
// non-finite number; none when all are finite.
std::optional<doc::Handle> stores_first_non_finite(const doc::Drawing& drawing, const doc::EntityStore* before,
                                                   const doc::EntityStore& now);

}  // namespace engine
