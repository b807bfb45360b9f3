#pragma once
// DIVIDE and MEASURE: marks (points or block references) at equal steps along one curve object.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/command.hpp"

namespace engine::divide {

inline constexpr std::size_t kMaxMarks = 20'000;

CmdResult<nlohmann::ordered_json> divide_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> measure_op(Session& session, const nlohmann::ordered_json& args);
std::unique_ptr<Command> make_command(bool measure);

}  // namespace engine::divide
