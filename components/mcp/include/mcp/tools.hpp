#pragma once
// The automation tool table: the tools an AI agent sees, their argument schemas, and how each call
// becomes one control method of the back end.
#include <expected>
#include <string>

#include "mcp/backend.hpp"

namespace mcp_server::tools {

// {"tools": [...]}: the twelve tools, then the three window tools when asked for.
Json list(bool with_window_tools);

// One tool call: the tool result object, or the failure text of a call that is itself wrong
// (unknown tool, arguments that break the schema). A failing control method is a result with
// "isError".
std::expected<Json, std::string> call(Backend& backend, const std::string& name, const Json& arguments);

}  // namespace mcp_server::tools
