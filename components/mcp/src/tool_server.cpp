#include "mcp/tool_server.hpp"

#include <fmt/format.h>

#include "mcp/tools.hpp"

namespace mcp_server {

namespace {

constexpr const char* kInstructions =
    "Vellmore is a 2D/3D CAD drafting app. Coordinates are drawing units, y up. The fastest path is the "
    "`command_line` tool, fed with the typed command syntax of the engine, e.g. `line 0,0 10,0 10,5 c`, "
    "`circle 5,2.5 1`, `rectang 0,0 4,3`, `offset 1` then pick, `zoom e`. Or execute with JSON (list_commands "
    "shows ids and params). Verify with inspect_drawing / query_entities and look with render.";

struct Resource {
  const char* uri;
  const char* name;
  const char* method;
};
constexpr Resource kResources[] = {{"vellmore://drawing", "Active drawing", "drawing.inspect"},
                                   {"vellmore://commands", "Command catalog", "engine.commands"}};

}  // namespace

void rebrand(std::string& text) {
  for (std::size_t pos = text.find("Vellmore"); pos != std::string::npos; pos = text.find("Vellmore", pos + 7))
    text.replace(pos, 8, "Quenlor");
}

ToolServer::ToolServer(std::unique_ptr<Backend> backend) : protocol_("vellmore", "0.21.0", false), backend_(std::move(backend)) {
  if (!protocol_.set_capabilities(Json{{"resources", {{"listChanged", false}}}, {"tools", {{"listChanged", false}}}}))
    protocol_ = mcp::Server("vellmore", "0.21.0", false);
  protocol_.set_versions({"2025-06-18", "2025-03-26", "2024-11-05"},
                         Json{{"name", "vellmore"}, {"title", "Quenlor"}, {"version", "0.21.0"}});
}

std::optional<std::string> ToolServer::handle_line(std::string_view line) {
  jsonrpc::Handler handler;
  handler.request = [this](const std::string& method, const Json& params, bool in_batch) {
    return handle_request(method, params, in_batch);
  };
  handler.notification = [this](const std::string& method) { handle_notification(method); };
  return jsonrpc::handle_line(handler, line, rebrand);
}

std::expected<Json, jsonrpc::RpcError> ToolServer::handle_request(const std::string& method, const Json& params,
                                                                  bool in_batch) {
  if (method == "initialize")
    protocol_.set_instructions(fmt::format("{} Backend: {}.", kInstructions, backend_->describe()));
  auto outcome = protocol_.handle(method, params, in_batch);
  if (auto* r = std::get_if<Json>(&outcome)) return std::move(*r);
  if (auto* e = std::get_if<jsonrpc::RpcError>(&outcome)) return std::unexpected(std::move(*e));
  return dispatch(method, params);
}

void ToolServer::handle_notification(const std::string& method) { protocol_.notify(method); }

std::expected<Json, jsonrpc::RpcError> ToolServer::dispatch(const std::string& method, const Json& params) {
  if (method == "tools/list") return tools::list(backend_->has_window());
  if (method == "tools/call") {
    if (!params.is_object() || !params.contains("name") || !params["name"].is_string())
      return std::unexpected(jsonrpc::RpcError{jsonrpc::kInvalidParams, "missing tool `name`", {}});
    const Json args = params.contains("arguments") ? params["arguments"] : Json(nullptr);
    auto result = tools::call(*backend_, params["name"].get<std::string>(), args);
    if (!result) return std::unexpected(jsonrpc::RpcError{jsonrpc::kInvalidParams, std::move(result.error()), {}});
    return std::move(*result);
  }
  if (method == "resources/list") {
    Json list = Json::array();
    for (const auto& r : kResources)
      list.push_back(Json{{"uri", r.uri}, {"name", r.name}, {"mimeType", "application/json"}});
    return Json{{"resources", std::move(list)}};
  }
  if (method == "resources/read") {
    std::string uri;
    if (params.is_object() && params.contains("uri") && params["uri"].is_string()) uri = params["uri"].get<std::string>();
    const Resource* found = nullptr;
    for (const auto& r : kResources)
      if (uri == r.uri) found = &r;
    if (!found) return std::unexpected(jsonrpc::RpcError{-32002, fmt::format("unknown resource `{}`", uri), {}});
    auto reply = backend_->call(found->method, Json::object());
    if (!reply) return std::unexpected(jsonrpc::RpcError{jsonrpc::kInternalError, std::move(reply.error()), {}});
    Json entry = {{"uri", uri},
                  {"mimeType", "application/json"},
                  {"text", reply->dump(-1, ' ', false, Json::error_handler_t::replace)}};
    return Json{{"contents", Json::array({std::move(entry)})}};
  }
  return std::unexpected(jsonrpc::RpcError{jsonrpc::kMethodNotFound, fmt::format("method `{}` not found", method), {}});
}

}  // namespace mcp_server
