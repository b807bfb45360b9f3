// The MCP layer and the tool table over a back end that records its calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mcp/tool_server.hpp"
#include "mcp/tools.hpp"

namespace mcp_server {
namespace {

using ::testing::HasSubstr;

struct Recorder final : Backend {
  std::vector<std::pair<std::string, Json>> calls;
  bool window = false;
  std::expected<Json, std::string> answer = Json{{"ok", true}};

  std::expected<Json, std::string> call(const std::string& method, Json params) override {
    calls.emplace_back(method, std::move(params));
    return answer;
  }
  bool has_window() const override { return window; }
  std::string describe() const override { return "test Vellmore back end"; }
};

Json reply(ToolServer& server, const std::string& line) { return Json::parse(server.handle_line(line).value()); }

TEST(ToolServer, HandshakeVersionsAndInstructions) {
  auto backend = std::make_unique<Recorder>();
  ToolServer server(std::move(backend));
  for (const char* params : {"{\"protocolVersion\":\"2030-01-01\"}", "{\"protocolVersion\":5}", "null"}) {
    auto r = reply(server, std::string("{\"id\":1,\"method\":\"initialize\",\"params\":") + params + "}");
    EXPECT_EQ(r["result"]["protocolVersion"], "2025-06-18") << params;
  }
  auto r = reply(server, R"({"id":2,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})");
  EXPECT_EQ(r["result"]["protocolVersion"], "2025-03-26");
  EXPECT_THAT(r["result"]["instructions"].get<std::string>(), HasSubstr("Backend: test Quenlor back end."));
  EXPECT_EQ(r["result"]["capabilities"], (Json{{"resources", {{"listChanged", false}}}, {"tools", {{"listChanged", false}}}}));
  EXPECT_EQ(server.handle_line(R"({"method":"notifications/initialized"})"), std::nullopt);
  auto as_request = reply(server, R"({"id":3,"method":"notifications/initialized"})");
  EXPECT_EQ(as_request["error"]["code"], -32601);
  EXPECT_EQ(as_request["error"]["message"], "method `notifications/initialized` not found");
}

TEST(ToolServer, ResourcesAndToolCalls) {
  auto owned = std::make_unique<Recorder>();
  Recorder& backend = *owned;
  ToolServer server(std::move(owned));
  EXPECT_EQ(reply(server, R"({"id":1,"method":"resources/read"})")["error"]["message"], "unknown resource ``");
  auto read = reply(server, R"({"id":2,"method":"resources/read","params":{"uri":"vellmore://commands"}})");
  EXPECT_EQ(read["result"]["contents"][0]["text"], "{\"ok\":true}");
  EXPECT_EQ(backend.calls.back().first, "engine.commands");
  backend.answer = std::unexpected(std::string("gone"));
  auto failed = reply(server, R"({"id":3,"method":"resources/read","params":{"uri":"vellmore://drawing"}})");
  EXPECT_EQ(failed["error"], (Json{{"code", -32603}, {"message", "gone"}}));
  auto tool_failed = reply(server, R"({"id":4,"method":"tools/call","params":{"name":"inspect_drawing"}})");
  EXPECT_EQ(tool_failed["result"], (Json{{"content", {{{"text", "gone"}, {"type", "text"}}}}, {"isError", true}}));
  EXPECT_EQ(backend.calls.back().second, Json::object());  // no arguments: an empty object is handed on
}

TEST(ToolTable, SchemasAndControlCalls) {
  Recorder backend;
  EXPECT_EQ(tools::list(false)["tools"].size(), 12u);
  EXPECT_EQ(tools::list(true)["tools"].size(), 15u);
  EXPECT_TRUE(tools::call(backend, "render", Json{{"width", 16.0}}));
  EXPECT_EQ(tools::call(backend, "render", Json{{"width", 16.5}}).error(),
            "`width` of `render` must match {\"minimum\":16,\"type\":\"integer\"}");
  EXPECT_EQ(tools::call(backend, "render", Json{{"width", 8}}).error(),
            "`width` of `render` must match {\"minimum\":16,\"type\":\"integer\"}");
  EXPECT_FALSE(tools::call(backend, "query_entities", Json::parse(R"({"window":[[0,0],[1]]})")));
  EXPECT_FALSE(tools::call(backend, "query_entities", Json::parse(R"({"window":[[0,0],[1,"a"]]})")));
  EXPECT_TRUE(tools::call(backend, "query_entities", Json::parse(R"({"window":[[0,0],[1,1]],"limit":null})")));
  EXPECT_EQ(backend.calls.back().first, "engine.execute");
  EXPECT_EQ(backend.calls.back().second["command"], "entities");
  EXPECT_EQ(tools::call(backend, "ui_click", Json{{"x", 1}}).error(), "`ui_click` needs `y`");
  backend.answer = Json{{"pngBase64", "AAAA"}, {"width", 16}};
  auto image = tools::call(backend, "render", nullptr);
  EXPECT_EQ(image.value(), (Json{{"content", {{{"data", "AAAA"}, {"mimeType", "image/png"}, {"type", "image"}}}}}));
  backend.answer = Json::array({Json{{"id", "line"}, {"label", "Line"}, {"aliases", {"l"}}},
                                Json{{"id", "circle"}, {"label", "Circle"}, {"aliases", {"c"}}}, Json(5)});
  auto filtered = tools::call(backend, "list_commands", Json{{"filter", "L"}});
  EXPECT_EQ(Json::parse(filtered.value()["content"][0]["text"].get<std::string>()).size(), 2u);  // "l" alias, "circle"
  auto by_alias = tools::call(backend, "list_commands", Json{{"filter", "C"}});
  EXPECT_EQ(Json::parse(by_alias.value()["content"][0]["text"].get<std::string>())[0]["id"], "circle");
  tools::call(backend, "cancel", Json{{"ignored", 1}});
  EXPECT_EQ(backend.calls.back(), (std::pair<std::string, Json>{"cmdline.key", Json{{"key", "escape"}}}));
}

}  // namespace
}  // namespace mcp_server
