#pragma once
// The compact description of one object, and the `properties` operation that lists them for the
// named or selected objects, or reports the current properties when there are none.
#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::props {

// {handle, type, layer, color, linetype, lineweight, ltscale, transparency, thickness, visible,
// annotative?, annotativeScales?, bounds?, and the measures of lines, circles, arcs and polylines}.
nlohmann::json object_summary(const doc::Drawing& drawing, const doc::Entity& entity);

// {handles?} -> {count, objects} or the nine current properties.
CmdResult<nlohmann::ordered_json> properties_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::props
