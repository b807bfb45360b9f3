#include "mcp/headless.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/catalog_info.hpp"
#include "engine/cmd/file_commands.hpp"
#include "headless_render.hpp"

namespace mcp_server {

namespace {

struct MethodRow {
  const char* method;
  const char* params;
  const char* description;
};

constexpr MethodRow kHeadlessMethods[] = {
    {"cmdline.input", "{text}",
     "Type a line at the command line exactly like a user (commands, prompts, keywords; empty = Enter)."},
    {"cmdline.script", "{text}", "Run a multi-line script, like a .scr file."},
    {"cmdline.key", "{key: \"enter\"|\"escape\"}", "Press Enter or Escape at the command line."},
    {"cmdline.state", "", "Current prompt, keywords, accepted input kinds and history tail."},
    {"engine.execute", "{command, params}", "Run any command with JSON parameters. Never opens a dialog."},
    {"engine.commands", "", "Every command: id, label, menu path, shortcut, aliases, params doc, enabled."},
    {"drawing.inspect", "{entities?, limit?}", "Drawing summary and entities with handles and geometry."},
    {"ui.render", "{path?, width?, height?, fit?, window?, background?, plot_style?}",
     "Render the drawing; replies pngBase64."},
    {"app.open", "{path}", "Open a drawing."},
    {"app.save", "{path?}", "Save the drawing (Save As with a path)."},
    {"control.methods", "", "This list."},
    {"ping", "", "Replies \"pong\"."},
};

Json lines_since(const std::vector<std::string>& history, std::size_t from) {
  Json out = Json::array();
  for (std::size_t i = from; i < history.size(); ++i) out.push_back(history[i]);
  return out;
}

std::expected<Json, std::string> from_engine(const engine::CmdResult<nlohmann::ordered_json>& r) {
  if (!r) return std::unexpected(r.error().fmt());
  return Json(*r);
}

bool is_escape(const Json& params) {
  if (!params.is_object() || !params.contains("key") || !params["key"].is_string()) return false;
  std::string k = params["key"].get<std::string>();
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k == "esc" || k == "escape";
}

}  // namespace

HeadlessBackend::HeadlessBackend(engine::Session session, std::shared_ptr<const engine::FileAccessPolicy> policy)
    : session_(std::move(session)), policy_(std::move(policy)) {}

std::expected<Json, std::string> HeadlessBackend::call(const std::string& method, Json params) {
  return engine::file_access::with_policy(policy_, [&] { return handle(method, params); });
}

Json HeadlessBackend::cmdline_state() const {
  Json s = Json::object();
  s["prompt"] = session_.prompt_text();
  s["running"] = session_.active_command ? Json(session_.active_command->name) : Json(nullptr);
  const auto prompt = session_.current_prompt();
  s["keywords"] = prompt ? Json(prompt->keywords) : Json::array();
  if (prompt) {
    s["accept"] = Json{{"point", prompt->accepts_point != 0},
                       {"number", prompt->accepts_number != 0},
                       {"text", prompt->accepts_text != 0},
                       {"select", prompt->picks_objects != 0},
                       {"enter", prompt->enter_flag != 0}};
  } else {
    s["accept"] = nullptr;
  }
  s["buffer"] = "";
  const auto& h = session_.history;
  s["history"] = lines_since(h, h.size() > 20 ? h.size() - 20 : 0);
  s["historyExpanded"] = false;
  return s;
}

std::expected<Json, std::string> HeadlessBackend::handle(const std::string& method, const Json& params) {
  if (method == "ping") return Json("pong");
  if (method == "control.methods") {
    Json rows = Json::array();
    for (const auto& r : kHeadlessMethods)
      rows.push_back(Json{{"method", r.method}, {"params", r.params}, {"description", r.description}});
    return rows;
  }
  if (method == "cmdline.input" || method == "cmdline.key") {
    const std::size_t mark = session_.history.size();
    engine::VoidResult r;
    if (method == "cmdline.input") {
      std::string text;
      if (params.is_object() && params.contains("text") && params["text"].is_string()) text = params["text"].get<std::string>();
      r = session_.submit_line(text);
    } else if (is_escape(params)) {
      session_.cancel_command();
    } else {
      r = session_.input_line(engine::input::Enter{});
    }
    if (!r) session_.print_owned(r.error().fmt());
    Json state = cmdline_state();
    state["output"] = lines_since(session_.history, mark);
    if (!r) state["error"] = r.error().fmt();
    return state;
  }
  if (method == "cmdline.state") return cmdline_state();
  if (method == "cmdline.script") {
    const std::size_t mark = session_.history.size();
    std::string text;
    if (params.is_object() && params.contains("text") && params["text"].is_string()) text = params["text"].get<std::string>();
    if (auto r = engine::run_script(session_, text); !r) return std::unexpected(r.error().fmt());
    return Json{{"output", lines_since(session_.history, mark)}, {"state", cmdline_state()}};
  }
  if (method == "engine.execute" || method == "command") {
    if (!params.is_object() || !params.contains("command") || !params["command"].is_string())
      return std::unexpected(std::string("missing `command`"));
    Json p = params.contains("params") ? params["params"] : Json(nullptr);
    if (p.is_null()) p = Json::object();
    return from_engine(session_.run_command(params["command"].get<std::string>(), nlohmann::ordered_json(p)));
  }
  if (method == "engine.commands") {
    Json list = Json::array();
    for (const auto& e : engine::catalog::entries()) list.push_back(Json(engine::catalog::entry_json(e, session_)));
    return list;
  }
  if (method == "drawing.inspect" || method == "document.inspect")
    return from_engine(session_.run_command("drawing.inspect", nlohmann::ordered_json(params)));
  if (method == "ui.render") return render_method(session_, params);
  if (method == "ui.screenshot") return std::unexpected(std::string("no UI in headless mode; use render"));
  if (method == "app.open") {
    if (!params.is_object() || !params.contains("path") || !params["path"].is_string())
      return std::unexpected(std::string("missing path"));
    return from_engine(session_.run_command("open", nlohmann::ordered_json{{"path", params["path"]}}));
  }
  if (method == "app.save") {
    const bool with_path = params.is_object() && params.contains("path");
    return from_engine(session_.run_command(with_path ? "saveas" : "qsave", nlohmann::ordered_json(params)));
  }
  return std::unexpected(
      fmt::format("unknown method `{}`; `control.methods` lists them (docs/control-protocol.md)", method));
}

}  // namespace mcp_server
