#pragma once
// The JSON operations of the property sheet and property changes.
#include <nlohmann/json_fwd.hpp>

#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::props {

// {handles?|handle?, type?}: the sheet of the objects (default: the selection).
CmdResult<nlohmann::ordered_json> describe_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::props
