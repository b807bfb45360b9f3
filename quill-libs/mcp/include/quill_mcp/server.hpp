#pragma once
// The protocol state of a Model Context Protocol server: the initialize handshake, ping and the
// client's initialized notification. Tools and resources are the owner's business.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "jsonrpc/jsonrpc.hpp"

namespace mcp {

using jsonrpc::Json;
using jsonrpc::RpcError;

class Server {
 public:
  Server(std::string name, std::string version, bool strict);

  // Fails with -32602 "Capabilities must be an object" when the value is not an object.
  std::expected<void, RpcError> set_capabilities(Json value);
  // Sets the server information and the supported versions (an empty list keeps them).
  void set_versions(std::vector<std::string> versions, Json server_info);
  void set_instructions(std::string text) { instructions_ = std::move(text); }

  struct NotHandled {};
  using Outcome = std::variant<Json, RpcError, NotHandled>;
  Outcome handle(const std::string& method, const Json& params, bool in_batch);
  void notify(const std::string& method);

  int lifecycle() const { return lifecycle_; }
  bool client_initialized() const { return client_initialized_; }

 private:
  std::string name_;
  std::string version_;
  std::vector<std::string> versions_{"2025-03-26"};
  std::optional<std::string> instructions_;
  Json capabilities_ = Json{{"tools", Json::object()}};
  std::optional<Json> server_info_;
  bool strict_ = false;
  bool configured_ = false;
  bool client_initialized_ = false;
  int lifecycle_ = 0;
};

}  // namespace mcp
