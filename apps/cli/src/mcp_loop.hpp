#pragma once
// The MCP transport: one JSON-RPC message per input line, one reply per output line.
#include <cstddef>
#include <expected>
#include <string>

#include "mcp/tool_server.hpp"

namespace cli {

// Longer request lines are answered with an error and skipped.
inline constexpr std::size_t kMcpLineLimit = 16u << 20;

// Serves until the end of the input; the read or write error that ended it otherwise.
std::expected<void, std::string> mcp_stdio_loop(mcp_server::ToolServer& server, int in_fd, int out_fd,
                                                std::size_t line_limit);

}  // namespace cli
