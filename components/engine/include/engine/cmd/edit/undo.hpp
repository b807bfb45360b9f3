#pragma once
// The undo and redo operations, the UNDO and MREDO commands, and the small result helpers the edit
// family shares.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command.hpp"
#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::edit {

using Json = nlohmann::ordered_json;

// {"message", "undoctl", "marks"} of the current drawing; the no-document error without one.
CmdResult<Json> undo_state_result(const Session& session, std::string message);
CommandError undo_off_error();
CommandError positive_integer_error();
// A yes/no argument: a boolean, an integer (non-zero true) or a yes/no word; none otherwise.
std::optional<bool> param_flag(const Json& args, std::string_view key);
// Prints the result's "message" line by line.
void print_result_message(Session& session, const Json& result);
// Prints the result's message, or the error's text, and ends the command.
StepResult finish_with_result(Session& session, const CmdResult<Json>& result);

CmdResult<Json> undo_op(Session& session, const Json& args);
CmdResult<Json> u_op(Session& session, const Json& args);
CmdResult<Json> redo_op(Session& session, const Json& args);
CmdResult<Json> mredo_op(Session& session, const Json& args);

// The same, for the interactive commands: they do not cancel the running command (themselves).
CmdResult<Json> run_undo(Session& session, const Json& args);
CmdResult<Json> run_mredo(Session& session, const Json& args);

std::unique_ptr<Command> make_undo_command();
std::unique_ptr<Command> make_mredo_command();

}  // namespace engine::edit
