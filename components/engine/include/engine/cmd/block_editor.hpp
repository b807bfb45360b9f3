#pragma once
// What the Block Editor and in-place reference editing refuse while they are open.
#include <optional>
#include <string>
#include <string_view>

#include "engine/document.hpp"

namespace engine {

class Session;

// None, or the reason a command may not run while the current document has the Block Editor open.
std::optional<std::string> block_editor_check(const Session& session, std::string_view id);

namespace refedit {

// After an operation while a reference edit is open: refuses (putting the drawing back) when objects
// outside the working set changed, else adds the new objects to the working set.
std::optional<std::string> guard_working_set(Session& session, const DrawingPtr& before, std::string_view id,
                                             bool row_mutates);

}  // namespace refedit
}  // namespace engine
