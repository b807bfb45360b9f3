#pragma once
// Layer tools over the layers of picked objects, and switching every layer on or thawed.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/layer.hpp"
#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::layers {

// The layer names of the target objects, sorted by bytes, without repeats.
CmdResult<std::vector<std::string>> layer_names_of_targets(Session& session, std::string_view op,
                                                           const nlohmann::ordered_json& args);

enum class Tool { Freeze, Off, Lock, Unlock };

// Applies the tool to the layers of the given objects; {"layers": [...]}.
CmdResult<nlohmann::ordered_json> apply_to_object_layers(Session& session, std::string_view op,
                                                          const nlohmann::ordered_json& args, Tool tool);

}  // namespace engine::layers
