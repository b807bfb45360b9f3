// MLEDIT at the command line and the mledit operation.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/mledit.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
using mledit::Tool;

CommandError msg(const char* text) { return CommandError::message(text); }

// Runs a tool on one multiline: AV and DV at a point, the cuts and welds between two points.
CmdResult<void> run_single(Session& s, Tool tool, doc::Handle h, geom::Vec2 p1, geom::Vec2 p2) {
  if (tool == Tool::AV) return mledit::add_vertex(s, h, p1);
  if (tool == Tool::DV) return mledit::delete_vertex(s, h, p1);
  return mledit::cut_or_weld(s, tool, h, p1, p2);
}

class MLEditCommand : public Command {
 public:
  std::string_view name() const override { return "MLEDIT"; }

  Prompt prompt(const Session&) const override {
    if (!tool_)
      return Prompt::make("Enter mline editing option",
                          {"CC", "OC", "MC", "CT", "OT", "MT", "CJ", "AV", "DV", "CS", "CA", "WA"}, false, false, true);
    const bool pair = mledit::is_pair_tool(*tool_);
    if (!first_) return Prompt::make(pair ? "Select first mline" : "Select mline", {}, true, false, false);
    Prompt p = Prompt::make(pair ? "Select second mline" : "Select second point", {"Undo"}, true, false, false);
    if (!pair) p.base_point = first_->second;
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (!tool_) {
      std::optional<std::string> word;
      if (const auto* k = std::get_if<input::Keyword>(&in)) word = k->text;
      if (const auto* t = std::get_if<input::Text>(&in)) word = t->text;
      if (word) {
        tool_ = mledit::parse_tool(*word);
        if (!tool_) return std::unexpected(msg("Enter one of CC OC MC CT OT MT CJ AV DV CS CA WA."));
        return Step::Continue;
      }
      if (std::holds_alternative<input::Enter>(in)) return Step::Cancelled;
      return Step::Continue;
    }
    if (const auto* k = std::get_if<input::Keyword>(&in); k && k->text == "Undo") {
      first_.reset();
      return Step::Continue;
    }
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    const auto* pt = std::get_if<input::Point>(&in);
    if (!pt) return Step::Continue;
    const bool pair = mledit::is_pair_tool(*tool_);
    if (!first_ || pair) {
      auto h = s.pick_under_cursor(pt->p);
      if (!h) return std::unexpected(msg("Select a multiline."));
      if (auto m = mledit::mline_of_handle(s, *h); !m) return std::unexpected(m.error());
      if (*tool_ == Tool::AV || *tool_ == Tool::DV) {
        if (auto r = run_single(s, *tool_, *h, pt->p, pt->p); !r) return std::unexpected(r.error());
        return Step::Continue;
      }
      if (!first_) {
        first_ = {*h, pt->p};
        return Step::Continue;
      }
      if (auto r = mledit::edit_pair(s, *tool_, first_->first, first_->second, *h, pt->p); !r)
        return std::unexpected(r.error());
    } else if (auto r = run_single(s, *tool_, first_->first, first_->second, pt->p); !r) {
      return std::unexpected(r.error());
    }
    first_.reset();
    return Step::Continue;
  }

 private:
  std::optional<Tool> tool_;
  std::optional<std::pair<doc::Handle, geom::Vec2>> first_;
};

CmdResult<doc::Handle> handle_arg(const Json& args, const char* key) {
  std::optional<doc::Handle> h;
  if (auto it = args.find(key); it != args.end()) h = ops::handle_value(*it);
  if (!h) return std::unexpected(CommandError::invalid_params_owned("mledit", fmt::format("`{}` (multiline handle) is required", key)));
  return *h;
}

}  // namespace

std::unique_ptr<Command> make_mledit_command() { return std::make_unique<MLEditCommand>(); }

CmdResult<Json> mledit_op(Session& session, const Json& args) {
  constexpr std::string_view kOp = "mledit";
  const Json none = Json::object();
  const Json& a = args.is_object() ? args : none;
  std::optional<Tool> tool;
  if (auto it = a.find("tool"); it != a.end() && it->is_string()) tool = mledit::parse_tool(it->get<std::string>());
  if (!tool)
    return std::unexpected(
        CommandError::invalid_params(kOp, "`tool` must be one of CC OC MC CT OT MT CJ AV DV CS CA WA"));
  CmdResult<void> done;
  if (mledit::is_pair_tool(*tool)) {
    auto h1 = handle_arg(a, "first");
    if (!h1) return std::unexpected(h1.error());
    auto p1 = ops::required_point(kOp, a, "p1");
    if (!p1) return std::unexpected(p1.error());
    auto h2 = handle_arg(a, "second");
    if (!h2) return std::unexpected(h2.error());
    auto p2 = ops::required_point(kOp, a, "p2");
    if (!p2) return std::unexpected(p2.error());
    done = mledit::edit_pair(session, *tool, *h1, *p1, *h2, *p2);
  } else if (*tool == Tool::AV || *tool == Tool::DV) {
    auto h = handle_arg(a, "handle");
    if (!h) return std::unexpected(h.error());
    auto p = ops::required_point(kOp, a, "point");
    if (!p) return std::unexpected(p.error());
    done = run_single(session, *tool, *h, *p, *p);
  } else {
    auto h = handle_arg(a, "handle");
    if (!h) return std::unexpected(h.error());
    auto p1 = ops::required_point(kOp, a, "p1");
    if (!p1) return std::unexpected(p1.error());
    auto p2 = ops::required_point(kOp, a, "p2");
    if (!p2) return std::unexpected(p2.error());
    done = run_single(session, *tool, *h, *p1, *p2);
  }
  if (!done) return std::unexpected(done.error());
  return Json(nullptr);
}

}  // namespace engine::cmd
