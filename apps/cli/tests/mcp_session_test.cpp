// The MCP server driven over standard input and output as an agent drives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "run_binary.hpp"

namespace {

using cli_test::run_cli;
using cli_test::TempDir;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using json = nlohmann::json;

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl = out.find('\n'); nl != std::string::npos; nl = out.find('\n', start)) {
    lines.push_back(out.substr(start, nl - start));
    start = nl + 1;
  }
  if (start < out.size()) lines.push_back(out.substr(start));
  return lines;
}

std::string call(int id, const std::string& tool, const json& args) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"}, {"params", {{"name", tool}, {"arguments", args}}}}
             .dump() +
         "\n";
}

// The text of a tool result, and whether it was an error.
std::pair<std::string, bool> tool_text(const std::string& line) {
  auto r = json::parse(line);
  const auto& result = r.at("result");
  return {result.at("content").at(0).value("text", ""), result.value("isError", false)};
}

TEST(McpSession, ScriptedSessionWithAClient) {
  const std::string input =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
      "\n"
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
      "\n"
      R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
      "\n" +
      call(3, "execute", {{"command", "line"}, {"params", {{"points", {{0, 0}, {10, 0}}}}}}) +
      call(4, "inspect_drawing", json::object()) +
      R"({"jsonrpc":"2.0","id":5,"method":"resources/list"})"
      "\n"
      R"({"jsonrpc":"2.0","id":6,"method":"resources/read","params":{"uri":"vellmore://drawing"}})"
      "\n"
      R"({"jsonrpc":"2.0","id":7,"method":"ping"})"
      "\r\n";
  auto r = run_cli({"mcp"}, input);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 7u) << r.out;
  auto init = json::parse(lines[0]);
  EXPECT_EQ(init["id"], 1);
  EXPECT_EQ(init["result"]["protocolVersion"], "2024-11-05");
  EXPECT_EQ(init["result"]["serverInfo"]["title"], "Quenlor");
  EXPECT_EQ(init["result"]["serverInfo"]["name"], "vellmore");
  EXPECT_THAT(init["result"]["instructions"].get<std::string>(), StartsWith("Quenlor is a 2D/3D CAD drafting app."));
  EXPECT_THAT(init["result"]["instructions"].get<std::string>(), HasSubstr("Backend: headless Quenlor session."));
  EXPECT_THAT(lines[0], StartsWith(R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"resources")"));
  auto tools = json::parse(lines[1])["result"]["tools"];
  ASSERT_EQ(tools.size(), 12u);
  EXPECT_EQ(tools[0]["name"], "command_line");
  EXPECT_EQ(tools[11]["name"], "cancel");
  EXPECT_THAT(tool_text(lines[2]).first, HasSubstr("\"100\""));
  EXPECT_THAT(tool_text(lines[3]).first, HasSubstr("\"entityCount\": 1"));
  auto resources = json::parse(lines[4])["result"]["resources"];
  ASSERT_EQ(resources.size(), 2u);
  EXPECT_EQ(resources[1]["uri"], "vellmore://commands");
  auto read = json::parse(lines[5])["result"]["contents"][0];
  EXPECT_EQ(read["uri"], "vellmore://drawing");
  EXPECT_EQ(json::parse(read["text"].get<std::string>())["entityCount"], 1);
  EXPECT_EQ(lines[6], R"({"id":7,"jsonrpc":"2.0","result":{}})");
}

struct BadLine {
  const char* name;
  std::string line;
  std::string reply_start;  // the reply begins so
};

class McpBadLines : public ::testing::TestWithParam<BadLine> {};

// Each bad line gets its own error reply, and the server answers the ping that follows.
TEST_P(McpBadLines, AnsweredAndTheServerGoesOn) {
  const auto& c = GetParam();
  auto r = run_cli({"mcp"}, c.line + "\n" + R"({"jsonrpc":"2.0","id":"after","method":"ping"})" + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_THAT(lines[0], StartsWith(c.reply_start));
  EXPECT_EQ(lines[1], R"({"id":"after","jsonrpc":"2.0","result":{}})");
}

const BadLine kBadLines[] = {
    {"malformed", "{\"id\":1,", R"({"error":{"code":-32700,"message":"parse error: )"},
    {"trailing", "{\"id\":1,\"method\":\"ping\"} x", R"({"error":{"code":-32700,"message":"parse error: )"},
    {"empty_batch", "[]", R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"},
    {"not_object", "42", R"({"error":{"code":-32600,"message":"message must be an object"},"id":null)"},
    {"missing_method", "{\"id\":7}", R"({"error":{"code":-32600,"message":"missing `method`"},"id":7,)"},
    {"unknown_method", "{\"id\":8,\"method\":\"prompts/list\"}",
     R"({"error":{"code":-32601,"message":"method `prompts/list` not found"},"id":8,)"},
    {"tool_without_name", "{\"id\":9,\"method\":\"tools/call\",\"params\":{\"name\":5}}",
     R"({"error":{"code":-32602,"message":"missing tool `name`"},"id":9,)"},
    {"unknown_tool", "{\"id\":10,\"method\":\"tools/call\",\"params\":{\"name\":\"fly\"}}",
     R"({"error":{"code":-32602,"message":"unknown tool `fly`"},"id":10,)"},
    {"bad_tool_argument", "{\"id\":11,\"method\":\"tools/call\",\"params\":{\"name\":\"open\",\"arguments\":{\"path\":5}}}",
     R"({"error":{"code":-32602,"message":"`path` of `open` must match {\"type\":\"string\"}"},"id":11,)"},
    {"missing_tool_argument", "{\"id\":12,\"method\":\"tools/call\",\"params\":{\"name\":\"open\",\"arguments\":{}}}",
     R"({"error":{"code":-32602,"message":"`open` needs `path`"},"id":12,)"},
    {"arguments_not_object", "{\"id\":13,\"method\":\"tools/call\",\"params\":{\"name\":\"cancel\",\"arguments\":[1]}}",
     R"({"error":{"code":-32602,"message":"`arguments` of `cancel` must be an object"},"id":13,)"},
    {"unknown_resource", "{\"id\":14,\"method\":\"resources/read\",\"params\":{\"uri\":\"Vellmore://drawing\"}}",
     R"({"error":{"code":-32002,"message":"unknown resource `Quenlor://drawing`"},"id":14,)"},
    {"invalid_utf8", "{\"id\":15,\"method\":\"\xff\xfe\"}", R"({"error":{"code":-32700,"message":"parse error: )"},
    {"invalid_utf8_outside_strings", "\xc3\x28", R"({"error":{"code":-32700,"message":"parse error: )"},
    {"deeply_nested", std::string(5000, '[') + std::string(5000, ']'),
     R"({"error":{"code":-32700,"message":"parse error: arrays and objects are nested 128 or more levels deep"})"},
    {"nested_in_params", "{\"id\":16,\"method\":\"ping\",\"params\":" + std::string(200, '[') + std::string(200, ']') + "}",
     R"({"error":{"code":-32700,)"},
};

INSTANTIATE_TEST_SUITE_P(Table, McpBadLines, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(McpSession, OversizeLineIsRefusedAndTheServerGoesOn) {
  std::string big = "{\"id\":1,\"method\":\"ping\",\"params\":\"" + std::string((16u << 20) + 10, 'a') + "\"}\n";
  auto r = run_cli({"mcp"}, big + R"({"jsonrpc":"2.0","id":2,"method":"ping"})" + "\n", fs::current_path(), 60);
  EXPECT_EQ(r.status, 0);
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            R"({"error":{"code":-32600,"message":"the request line is longer than the 16777216-byte limit"},"id":null,"jsonrpc":"2.0"})");
  EXPECT_EQ(lines[1], R"({"id":2,"jsonrpc":"2.0","result":{}})");
}

TEST(McpSession, IdsComeBackExactlyAsSent) {
  const std::string input =
      "{\"id\":123456789012345678901234567890,\"method\":\"ping\"}\n"
      "{\"id\":1.50,\"method\":\"ping\"}\n"
      "{\"id\":-0,\"method\":\"ping\"}\n"
      "{\"id\":\"Vellmore\",\"method\":\"ping\"}\n"
      "{\"id\":{\"b\":1,\"a\":\"Vellmore\"},\"method\":\"ping\"}\n"
      "{\"id\":null,\"method\":\"ping\"}\n"
      "[{\"id\":1e3,\"method\":\"ping\"},{\"method\":\"ping\"},{\"id\":\"x\",\"method\":\"nope\"}]\n"
      "{\"id\":2e400,\"method\":\"nope\"}\n";
  auto r = run_cli({"mcp"}, input);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 8u) << r.out;
  EXPECT_EQ(lines[0], R"({"id":123456789012345678901234567890,"jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(lines[1], R"({"id":1.50,"jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(lines[2], R"({"id":-0,"jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(lines[3], R"({"id":"Vellmore","jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(lines[4], R"({"id":{"a":"Vellmore","b":1},"jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(lines[5], R"({"id":null,"jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(lines[6],
            R"([{"id":1e3,"jsonrpc":"2.0","result":{}},{"error":{"code":-32601,"message":"method `nope` not found"},"id":"x","jsonrpc":"2.0"}])");
  // A number no double holds cannot be read back, so the line is refused as a whole.
  EXPECT_THAT(lines[7], StartsWith(R"({"error":{"code":-32700,)"));
}

TEST(McpSession, NotificationsClientResponsesAndBlankLinesGetNoReply) {
  auto r = run_cli({"mcp"}, "\n   \n\t\r\n{\"method\":\"ping\"}\n[{\"method\":\"ping\"}]\n{\"id\":\"a\",\"result\":{}}\n"
                            "{\"method\":\"initialize\"}\n{\"id\":3,\"method\":\"ping\"}");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
  auto empty = run_cli({"mcp"}, "");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
}

// What the file commands of the agent may reach.
class McpRoots : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path root, outside;

  void SetUp() override {
    if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
    root = dir.path / "root";
    outside = dir.path / "outside";
    fs::create_directories(root / "sub");
    fs::create_directories(outside);
    fs::copy_file(std::string(VELLMORE_CORPUS_DIR) + "/dxf/2Dhatch.dxf", root / "in.dxf");
    fs::copy_file(root / "in.dxf", outside / "secret.dxf");
    fs::create_symlink(outside / "secret.dxf", root / "link.dxf");
    fs::create_directory_symlink(outside, root / "sub" / "jump");
    ::mkfifo((root / "pipe.dxf").c_str(), 0600);
  }

  // The text of each open call, in order.
  std::vector<std::pair<std::string, bool>> open_all(const std::vector<std::string>& args,
                                                      const std::vector<std::string>& paths, const fs::path& cwd) {
    std::string input;
    int id = 1;
    for (const auto& p : paths) input += call(id++, "open", {{"path", p}});
    auto r = run_cli(args, input, cwd, 20);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& l : lines_of(r.out)) out.push_back(tool_text(l));
    return out;
  }
};

TEST_F(McpRoots, ReadsStayUnderTheReadRoot) {
  const std::vector<std::string> paths = {
      "in.dxf",
      "../outside/secret.dxf",
      "sub/../../outside/secret.dxf",
      (outside / "secret.dxf").string(),
      "link.dxf",
      "sub/jump/secret.dxf",
      "sub/jump/../outside/secret.dxf",
      std::string("in.dxf\0../x", 11),
      "pipe.dxf",
      "",
  };
  auto replies = open_all({"mcp", "--automation-read-root", root.string()}, paths, root);
  ASSERT_EQ(replies.size(), paths.size());
  EXPECT_FALSE(replies[0].second) << replies[0].first;
  for (std::size_t i = 1; i <= 6; ++i) {
    EXPECT_TRUE(replies[i].second) << paths[i];
    EXPECT_THAT(replies[i].first, HasSubstr("automation path rejected")) << paths[i];
  }
  EXPECT_THAT(replies[7].first, HasSubstr("NUL"));
  EXPECT_TRUE(replies[8].second);
  EXPECT_THAT(replies[8].first, HasSubstr("pipe.dxf: not a regular file"));
  EXPECT_THAT(replies[9].first, HasSubstr("path is empty"));
}

TEST_F(McpRoots, WithoutRootsOnlyTheWorkingFolderIsReachable) {
  auto replies = open_all({"mcp"}, {"in.dxf", (outside / "secret.dxf").string(), "/etc/hostname", "link.dxf"}, root);
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_FALSE(replies[0].second) << replies[0].first;
  for (std::size_t i = 1; i < 4; ++i) EXPECT_THAT(replies[i].first, HasSubstr("automation path rejected"));
}

TEST_F(McpRoots, WritesStayUnderTheWriteRootAndNeverOnTheRootItself) {
  std::string input;
  int id = 1;
  for (const auto& p : {std::string("../outside/new.dxf"), root.string(), std::string("sub/jump/new.dxf"),
                        (outside / "new.dxf").string()})
    input += call(id++, "save", {{"path", p}});
  auto r = run_cli({"mcp", "--automation-write-root", root.string()}, input, root);
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& l : lines) {
    auto [text, error] = tool_text(l);
    EXPECT_TRUE(error);
    EXPECT_THAT(text, HasSubstr("automation path rejected"));
  }
  EXPECT_THAT(tool_text(lines[1]).first, HasSubstr("the write root itself cannot be written"));
  EXPECT_FALSE(fs::exists(outside / "new.dxf"));
}

TEST(McpSession, ARootThatIsNoFolderStopsTheServer) {
  TempDir dir;
  std::ofstream(dir.path / "file") << "x";
  auto r = run_cli({"mcp", "--automation-read-root", "file"}, "", dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "error: cannot open the automation read root `file`: not a directory\n");
}

}  // namespace

namespace {

TEST(McpSession, HeadlessToolsDriveTheSession) {
  std::string input = call(1, "command_line", {{"text", "LINE"}}) + call(2, "cancel", json::object()) +
                      call(3, "list_commands", {{"filter", "LAYOFF"}}) + call(4, "script", {{"text", "; only a comment"}}) +
                      call(5, "render", json::object()) + call(6, "save", json::object()) +
                      call(7, "new_drawing", {{"metric", true}}) + call(8, "inspect_drawing", {{"entities", true}}) +
                      call(9, "open", {{"path", "missing.dxf"}}) + call(10, "command_line", {{"text", "nosuchcommand"}});
  auto r = run_cli({"mcp"}, input);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 10u) << r.out;
  auto state = json::parse(tool_text(lines[0]).first);
  EXPECT_EQ(state["running"], "line");
  EXPECT_EQ(state["buffer"], "");
  EXPECT_FALSE(state["historyExpanded"].get<bool>());
  EXPECT_TRUE(state["accept"]["point"].get<bool>());
  EXPECT_TRUE(json::parse(tool_text(lines[1]).first)["running"].is_null());
  auto listed = json::parse(tool_text(lines[2]).first);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["id"], "layoff");
  EXPECT_FALSE(tool_text(lines[3]).second);
  const json image = json::parse(lines[4])["result"]["content"][0];
  EXPECT_EQ(image["type"], "image");
  EXPECT_EQ(image["mimeType"], "image/png");
  EXPECT_TRUE(image["data"].get<std::string>().starts_with("iVBORw0KGgo"));
  EXPECT_THAT(tool_text(lines[5]).first, HasSubstr("drawing has no file name yet; use saveas {path}"));
  EXPECT_THAT(tool_text(lines[6]).first, HasSubstr("\"index\": 1"));
  EXPECT_THAT(tool_text(lines[7]).first, HasSubstr("\"entities\": []"));
  EXPECT_THAT(tool_text(lines[8]).first, HasSubstr("missing.dxf: No such file or directory"));
  auto refused = json::parse(tool_text(lines[9]).first);
  EXPECT_EQ(refused["error"], "unknown command `nosuchcommand`");
  EXPECT_EQ(refused["output"].back(), "unknown command `nosuchcommand`");
}

TEST(McpSession, LazyBridgeStartsAndReportsAtTheCall) {
  auto r = run_cli({"mcp", "--connect", "127.0.0.1:9", "--lazy"},
                   R"({"id":1,"method":"tools/list"})"
                   "\n" +
                       call(2, "inspect_drawing", json::object()));
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(json::parse(lines[0])["result"]["tools"].size(), 15u);
  auto [text, error] = tool_text(lines[1]);
  EXPECT_TRUE(error);
  EXPECT_THAT(text, StartsWith("cannot connect to 127.0.0.1:9: "));
}

}  // namespace

namespace {

TEST(McpSession, DeviceFilesAreRefusedWithoutBlocking) {
  auto r = run_cli({"mcp", "--automation-read-root", "/dev"},
                   call(1, "open", {{"path", "/dev/zero"}}) + call(2, "open", {{"path", "/dev/null"}}),
                   fs::current_path(), 20);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(tool_text(lines[0]), std::make_pair(std::string("invalid parameters for `open`: /dev/zero: not a regular file"), true));
  EXPECT_EQ(tool_text(lines[1]), std::make_pair(std::string("invalid parameters for `open`: /dev/null: not a regular file"), true));
}

}  // namespace
