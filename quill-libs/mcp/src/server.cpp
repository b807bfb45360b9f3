#include "quill_mcp/server.hpp"

namespace mcp {

Server::Server(std::string name, std::string version, bool strict)
    : name_(std::move(name)), version_(std::move(version)), strict_(strict) {}

std::expected<void, RpcError> Server::set_capabilities(Json value) {
  if (!value.is_object())
    return std::unexpected(RpcError{jsonrpc::kInvalidParams, "Capabilities must be an object", {}});
  capabilities_ = std::move(value);
  return {};
}

void Server::set_versions(std::vector<std::string> versions, Json server_info) {
  if (!versions.empty()) versions_ = std::move(versions);
  server_info_ = std::move(server_info);
  configured_ = true;
}

Server::Outcome Server::handle(const std::string& method, const Json& params, bool in_batch) {
  if (method == "ping") return Json::object();
  if (method == "initialize") {
    if (strict_ && (in_batch || lifecycle_ != 0)) return RpcError{jsonrpc::kInvalidRequest, "Invalid Request", {}};
    Json result = Json::object();
    if (configured_) {
      std::string chosen = versions_.empty() ? std::string("2025-03-26") : versions_.front();
      if (params.is_object()) {
        if (auto it = params.find("protocolVersion"); it != params.end() && it->is_string()) {
          for (const auto& v : versions_)
            if (v == it->get_ref<const std::string&>()) chosen = v;
        }
      }
      result["protocolVersion"] = chosen;
      result["capabilities"] = capabilities_;
      result["serverInfo"] = server_info_ ? *server_info_ : Json(nullptr);
      if (instructions_) result["instructions"] = *instructions_;
    } else {
      auto ok = params.is_object() && params.contains("protocolVersion") && params["protocolVersion"].is_string() &&
                params.contains("capabilities") && params["capabilities"].is_object() &&
                params.contains("clientInfo") && params["clientInfo"].is_object();
      if (ok && strict_) {
        const Json& ci = params["clientInfo"];
        ok = ci.contains("name") && ci["name"].is_string() && ci.contains("version") && ci["version"].is_string();
      }
      if (!ok) return RpcError{jsonrpc::kInvalidParams, "Invalid initialize parameters", {}};
      result["protocolVersion"] = "2025-03-26";
      result["capabilities"] = capabilities_;
      result["serverInfo"] = Json{{"name", name_}, {"version", version_}};
    }
    lifecycle_ = 1;
    return result;
  }
  if (strict_ && lifecycle_ == 0) return RpcError{jsonrpc::kInvalidRequest, "Server not initialized", {}};
  return NotHandled{};
}

void Server::notify(const std::string& method) {
  if (method != "notifications/initialized") return;
  client_initialized_ = true;
  if (lifecycle_ == 1) lifecycle_ = 2;
}

}  // namespace mcp
