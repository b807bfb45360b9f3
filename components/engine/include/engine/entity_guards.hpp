#pragma once
// Entities looked up for editing and their geometry replaced in place.
#include <expected>
#include <optional>

#include "doc/drawing.hpp"

namespace engine {

// The entity of the handle in model space, then in each layout in order; null when none holds it.
doc::EntityPtr find_entity(const doc::Drawing& drawing, doc::Handle handle);
// Puts new geometry into the entity (copied on write first); properties and handle stay.
std::expected<void, doc::DocError> replace_entity_kind(doc::Drawing& drawing, doc::Handle handle,
                                                       doc::EntityKind kind);

// The same with the geometry copied from the caller's value.
inline std::expected<void, doc::DocError> assign_entity_kind(doc::Drawing& drawing, doc::Handle handle,
                                                             const doc::EntityKind& kind) {
  return replace_entity_kind(drawing, handle, kind);
}

// A copy of the entity with new geometry and the next free handle, stored in the entity's own space;
// its handle, or none when no space holds the entity.
std::optional<doc::Handle> add_copy_in_space(doc::Drawing& drawing, const doc::Entity& source, doc::EntityKind kind);

}  // namespace engine
