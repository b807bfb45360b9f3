#pragma once
// System variables read and written by name.
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::sysvars {

// The variable's current value, or none when no variable has that name (trimmed, any case).
std::optional<nlohmann::ordered_json> getvar(const Session& session, std::string_view name);
// Sets a variable from a JSON value (numbers, or texts that read as numbers).
CmdResult<void> setvar(Session& session, std::string_view name, const nlohmann::ordered_json& value);
bool is_read_only(std::string_view name);
// Every variable and its value, ordered by name.
nlohmann::ordered_json list_all(const Session& session);

}  // namespace engine::sysvars
