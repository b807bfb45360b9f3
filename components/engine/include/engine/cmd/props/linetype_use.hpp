#pragma once
// The linetype names a drawing refers to, for finding the linetypes PURGE may remove.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/drawing.hpp"

namespace engine::purge {

// The linetype names held inside an entity besides its own: attribute linetypes of references and
// multileader blocks, dimension linetype overrides, the elements of a multiline's own style.
std::vector<std::string> entity_linetype_references(const doc::Entity& entity);
// Every linetype name used: entities (model space, layouts, blocks), the names inside them, layers,
// dimension styles and multiline styles. Names as stored; repeats included.
std::vector<std::string> linetypes_in_use(const doc::Drawing& drawing);
bool linetype_purgeable(std::string_view current, const std::unordered_set<std::string>& in_use, std::string_view name);
// The drawing's linetypes, in table order, that nothing uses.
std::vector<std::string> unreferenced_linetypes(const doc::Drawing& drawing);

}  // namespace engine::purge
