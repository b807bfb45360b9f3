#pragma once
// The console tool server: JSON-RPC lines in, MCP handshake, tools and resources over a back end.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "jsonrpc/jsonrpc.hpp"
#include "mcp/backend.hpp"
#include "quill_mcp/server.hpp"

namespace mcp_server {

class ToolServer {
 public:
  explicit ToolServer(std::unique_ptr<Backend> backend);

  // The reply line to one input line, or none. Every text of a reply but the ids has the base
  // product word replaced by the edition's.
  std::optional<std::string> handle_line(std::string_view line);

  std::expected<Json, jsonrpc::RpcError> handle_request(const std::string& method, const Json& params, bool in_batch);
  void handle_notification(const std::string& method);
  std::expected<Json, jsonrpc::RpcError> dispatch(const std::string& method, const Json& params);

 private:
  mcp::Server protocol_;
  std::unique_ptr<Backend> backend_;
};

// "Vellmore" replaced by "Quenlor", in place.
void rebrand(std::string& text);

}  // namespace mcp_server
