#pragma once
// Whether annotative objects show at every annotation scale (ANNOALLVISIBLE).
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::annoscale {

// Mode 0: current scale only; 1: all scales; 2: toggle. {"annoallvisible": 0 or 1}.
CmdResult<nlohmann::ordered_json> set_all_visible(Session& session, int mode);
// Makes the named scale of the drawing's scale list (any case) the current one (CANNOSCALE).
CmdResult<void> set_current(Session& session, std::string_view name);

}  // namespace engine::annoscale
