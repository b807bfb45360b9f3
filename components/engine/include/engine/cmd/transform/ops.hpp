#pragma once
// The JSON operations behind ERASE, OOPS, MOVE, COPY, ROTATE, SCALE, MIRROR and STRETCH.
#include <nlohmann/json_fwd.hpp>

#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::transform_ops {

using Json = nlohmann::ordered_json;

CmdResult<Json> erase_op(Session& session, const Json& args);
CmdResult<Json> oops_op(Session& session, const Json& args);
CmdResult<Json> move_op(Session& session, const Json& args);
CmdResult<Json> copy_op(Session& session, const Json& args);
CmdResult<Json> rotate_op(Session& session, const Json& args);
CmdResult<Json> scale_op(Session& session, const Json& args);
CmdResult<Json> mirror_op(Session& session, const Json& args);
CmdResult<Json> stretch_op(Session& session, const Json& args);

}  // namespace engine::transform_ops
