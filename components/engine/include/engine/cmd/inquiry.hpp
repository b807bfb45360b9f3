#pragma once
// The drawing summary for automation clients and the console program.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity_kinds.hpp"
#include "engine/catalog.hpp"

namespace engine {
class Session;
}

namespace engine::cmd {

// "Line", "Polyline", "2D Solid", ... "Proxy": the name users read for each kind.
const char* entity_kind_display_name(const doc::EntityKind& kind);

// The `drawing.inspect` operation: title, file, unsaved state, counts, extents, tables, selection,
// undo labels, view, what reading skipped and, when asked, the first entities.
CmdResult<nlohmann::ordered_json> drawing_inspect_op(Session& session, const nlohmann::ordered_json& params);

std::vector<RowBinding> inquiry_bindings();

}  // namespace engine::cmd
