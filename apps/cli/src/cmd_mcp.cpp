#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "engine/cmd/file_commands.hpp"
#include "engine/file_access.hpp"
#include "engine/utf8.hpp"
#include "jsonrpc/jsonrpc.hpp"
#include "mcp/headless.hpp"
#include "mcp/tool_server.hpp"
#include "mcp_loop.hpp"
#include "output.hpp"
#include "subcommands.hpp"

namespace cli {

namespace {

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }


// The bridge to a running app's control port is not in this build: with --lazy the server starts and
// each call that needs the app says so.
class UnreachableApp final : public mcp_server::Backend {
 public:
  explicit UnreachableApp(std::string address) : address_(std::move(address)) {}
  std::expected<mcp_server::Json, std::string> call(const std::string&, mcp_server::Json) override {
    return std::unexpected(fmt::format("cannot connect to {}: {}", address_, kNoBridge));
  }
  bool has_window() const override { return true; }
  std::string describe() const override { return fmt::format("bridge to the Vellmore app at {}", address_); }

  static constexpr const char* kNoBridge = "the client of the app's control port is not available in this build";

 private:
  std::string address_;
};

std::string line_error(std::int64_t code, const std::string& message) {
  return jsonrpc::error_response(nullptr, {code, message, {}}).dump();
}

}  // namespace

std::expected<void, std::string> mcp_stdio_loop(mcp_server::ToolServer& server, int in_fd, int out_fd,
                                                 std::size_t line_limit) {
  std::string line;
  bool overlong = false;
  char buf[65536];
  auto answer = [&](std::string_view text) -> int {
    std::optional<std::string> reply;
    if (!engine::valid_utf8(text)) {
      // A line that is not UTF-8 is refused on its own; the server goes on with the next one.
      reply = line_error(jsonrpc::kParseError, "parse error: the line is not valid UTF-8");
    } else {
      reply = server.handle_line(text);
    }
    if (!reply) return 0;
    *reply += '\n';
    return write_all(out_fd, *reply);
  };
  auto finish_line = [&]() -> int {
    int e = 0;
    if (overlong) {
      e = write_all(out_fd, line_error(jsonrpc::kInvalidRequest,
                                       fmt::format("the request line is longer than the {}-byte limit", line_limit)) +
                                "\n");
    } else {
      std::string_view text = line;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      e = answer(text);
    }
    line.clear();
    overlong = false;
    return e;
  };
  while (true) {
    ssize_t n = ::read(in_fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_text(errno));
    }
    if (n == 0) break;
    std::string_view chunk(buf, static_cast<std::size_t>(n));
    while (!chunk.empty()) {
      const std::size_t nl = chunk.find('\n');
      const std::string_view part = chunk.substr(0, nl);
      if (!overlong) {
        if (line.size() + part.size() > line_limit) {
          overlong = true;
          line.clear();
          line.shrink_to_fit();
        } else {
          line.append(part);
        }
      }
      if (nl == std::string_view::npos) break;
      chunk.remove_prefix(nl + 1);
      if (int e = finish_line()) return std::unexpected(errno_text(e));
    }
  }
  if (!line.empty() || overlong)
    if (int e = finish_line()) return std::unexpected(errno_text(e));
  return {};
}

CliResult cmd_mcp(const McpArgs& args) {
  if (args.connect) {
    if (!args.lazy && !args.launch)
      return std::unexpected(CliError{fmt::format("cannot connect to {}: {}", *args.connect, UnreachableApp::kNoBridge)});
    mcp_server::ToolServer server(std::make_unique<UnreachableApp>(*args.connect));
    if (auto r = mcp_stdio_loop(server, 0, 1, kMcpLineLimit); !r) return std::unexpected(CliError{r.error()});
    return {};
  }
  std::optional<std::string> read_root = args.automation_read_root, write_root = args.automation_write_root;
  if (!read_root && !write_root) {
    // Without roots an agent reaches the working folder and nothing else.
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    if (ec) return std::unexpected(CliError{fmt::format("cannot find the working folder: {}", ec.message())});
    read_root = cwd;
    write_root = cwd;
  }
  auto policy = engine::FileAccessPolicy::from_roots(read_root, write_root);
  if (!policy) return std::unexpected(CliError{policy.error()});
  engine::Session session;
  engine::new_document(session, false);
  mcp_server::ToolServer server(std::make_unique<mcp_server::HeadlessBackend>(std::move(session), *policy));
  if (auto r = mcp_stdio_loop(server, 0, 1, kMcpLineLimit); !r) return std::unexpected(CliError{r.error()});
  return {};
}

}  // namespace cli
