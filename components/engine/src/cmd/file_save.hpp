#pragma once
// The save operations of the file rows: qsave, saveas and document.bytes.
#include <nlohmann/json_fwd.hpp>

#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::cmd_detail {

CmdResult<nlohmann::ordered_json> qsave(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> saveas(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> document_bytes(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::cmd_detail
