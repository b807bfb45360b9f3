#pragma once
// JSON-RPC 2.0 framing of one input line: parsing with a nesting limit, batches, the four kinds of
// message, and response objects. What a method means is the handler's business.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace jsonrpc {

using Json = nlohmann::json;  // objects sorted by key, as every reply is written

inline constexpr std::int64_t kParseError = -32700;
inline constexpr std::int64_t kInvalidRequest = -32600;
inline constexpr std::int64_t kMethodNotFound = -32601;
inline constexpr std::int64_t kInvalidParams = -32602;
inline constexpr std::int64_t kInternalError = -32603;

// Arrays and objects nested this deep or deeper are refused before they are built.
inline constexpr std::size_t kMaxDepth = 128;

struct RpcError {
  std::int64_t code = kInternalError;
  std::string message;
  std::optional<Json> data;
};

Json error_response(const Json& id, const RpcError& error);
Json success_response(const Json& id, Json result);

// What the message layer asks of the protocol above it.
struct Handler {
  std::function<std::expected<Json, RpcError>(const std::string& method, const Json& params, bool in_batch)> request;
  std::function<void(const std::string& method)> notification;
};

// The reply to one parsed line (a message or a batch), or none.
std::optional<Json> handle_value(const Handler& handler, const Json& value);

// The reply text to one line, compact JSON on one line, or none (blank line, notifications, client
// responses). Number ids come back in the very digits they were sent with; `rewrite`, when given,
// is applied to every text of a reply except the ids.
std::optional<std::string> handle_line(const Handler& handler, std::string_view line,
                                       const std::function<void(std::string&)>& rewrite = {});

// The nesting depth of the JSON text (strings skipped), counted up to the limit.
std::size_t nesting_depth(std::string_view text, std::size_t limit);

}  // namespace jsonrpc
