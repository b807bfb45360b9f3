// One input line to one reply: batches, notifications, client responses and faults of the handler.
#include <gtest/gtest.h>

#include <stdexcept>

#include "jsonrpc/jsonrpc.hpp"

namespace jsonrpc {
namespace {

Handler echo_handler() {
  Handler h;
  h.request = [](const std::string& method, const Json& params, bool in_batch) -> std::expected<Json, RpcError> {
    if (method == "fail") return std::unexpected(RpcError{-32000, "failed", Json{{"why", "asked"}}});
    if (method == "throw") throw std::runtime_error("boom");
    return Json{{"method", method}, {"params", params}, {"batch", in_batch}};
  };
  h.notification = [](const std::string&) {};
  return h;
}

TEST(JsonRpc, RepliesByKindOfMessage) {
  const Handler h = echo_handler();
  struct Case {
    const char* line;
    const char* reply;  // nullptr: no reply
  };
  const Case cases[] = {
      {"{\"id\":1,\"method\":\"m\"}", R"({"id":1,"jsonrpc":"2.0","result":{"batch":false,"method":"m","params":null}})"},
      {"{\"id\":null,\"method\":\"m\",\"params\":[1]}", R"({"id":null,"jsonrpc":"2.0","result":{"batch":false,"method":"m","params":[1]}})"},
      {"{\"method\":\"m\"}", nullptr},
      {"{\"id\":\"a\",\"result\":{}}", nullptr},
      {"{\"id\":\"a\",\"error\":{}}", nullptr},
      {"{}", R"({"error":{"code":-32600,"message":"missing `method`"},"id":null,"jsonrpc":"2.0"})"},
      {"{\"id\":7,\"method\":5}", R"({"error":{"code":-32600,"message":"missing `method`"},"id":7,"jsonrpc":"2.0"})"},
      {"[{\"method\":\"m\"}]", nullptr},
      {"[1,{\"id\":1,\"method\":\"m\"}]",
       R"([{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"},{"id":1,"jsonrpc":"2.0","result":{"batch":true,"method":"m","params":null}}])"},
      {"[[]]", R"([{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}])"},
      {"{\"id\":2,\"method\":\"fail\"}", R"({"error":{"code":-32000,"data":{"why":"asked"},"message":"failed"},"id":2,"jsonrpc":"2.0"})"},
      {"{\"id\":3,\"method\":\"throw\"}", R"({"error":{"code":-32603,"message":"internal error: boom"},"id":3,"jsonrpc":"2.0"})"},
      {" \t\r", nullptr},
      {"\xC2\xA0{\"id\":4,\"method\":\"m\"}\xE3\x80\x80", R"({"id":4,"jsonrpc":"2.0","result":{"batch":false,"method":"m","params":null}})"},
  };
  for (const auto& c : cases) {
    auto reply = handle_line(h, c.line);
    if (!c.reply) {
      EXPECT_FALSE(reply.has_value()) << c.line << " -> " << *reply;
    } else {
      ASSERT_TRUE(reply.has_value()) << c.line;
      EXPECT_EQ(*reply, c.reply) << c.line;
    }
  }
}

TEST(JsonRpc, RewriteReachesResultsAndErrorsButNotIds) {
  const Handler h = echo_handler();
  auto upper = [](std::string& s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  };
  EXPECT_EQ(handle_line(h, "{\"id\":\"abc\",\"method\":\"m\"}", upper),
            R"({"id":"abc","jsonrpc":"2.0","result":{"batch":false,"method":"M","params":null}})");
}

TEST(JsonRpc, NestingDepthStopsAtTheLimit) {
  EXPECT_EQ(nesting_depth("[[\"[[[[\"]]", 128), 2u);
  EXPECT_EQ(nesting_depth(std::string(1000, '['), 128), 128u);
}

}  // namespace
}  // namespace jsonrpc
