#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

CmdResult<Json> set_attdisp_mode(Session& s, int mode) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->header.set("ATTMODE", doc::HeaderValue(mode));
  return Json{{"attmode", mode}};
}

std::optional<int> parse_attdisp_mode(std::string_view text) {
  const std::string t = doc::ascii_lower(doc::trim(text));
  if (t == "normal" || t == "n") return 1;
  if (t == "on") return 2;
  if (t == "off") return 0;
  return std::nullopt;
}

class AttDispCommand : public Command {
 public:
  std::string_view name() const override { return "ATTDISP"; }
  Prompt prompt(const Session& s) const override {
    Prompt p = Prompt::make("Enter attribute visibility setting", {"Normal", "ON", "OFF"}, false, false, false);
    std::optional<std::int64_t> mode;
    if (s.current())
      if (const auto* v = s.current()->drawing->header.get("ATTMODE")) mode = v->as_int();
    p.default_value = mode == 2 ? "ON" : mode == 0 ? "OFF" : "Normal";
    return p;
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Enter>(in) || std::holds_alternative<input::Cancel>(in)) return Step::Done;
    std::string text;
    if (auto* k = std::get_if<input::Keyword>(&in)) text = k->text;
    else if (auto* t = std::get_if<input::Text>(&in)) text = t->text;
    else return Step::Continue;
    auto mode = parse_attdisp_mode(text);
    if (!mode) return std::unexpected(CommandError::message("Invalid option keyword."));
    auto r = set_attdisp_mode(s, *mode);
    if (!r) return std::unexpected(r.error());
    return Step::Done;
  }
};

RowBinding fixed(const char* id, int mode, const char* doc) {
  return op_row(id, [mode](Session& s, const Json&) { return set_attdisp_mode(s, mode); }, doc);
}

}  // namespace

std::vector<RowBinding> attdisp_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(op_row(
      "attdisp",
      [](Session& s, const Json& args) -> CmdResult<Json> {
        std::optional<int> mode;
        if (args.is_object() && args.contains("mode") && args["mode"].is_string())
          mode = parse_attdisp_mode(args["mode"].get_ref<const std::string&>());
        if (!mode)
          return std::unexpected(CommandError::invalid_params("attdisp", "`mode` (\"normal\", \"on\" or \"off\") is required"));
        return set_attdisp_mode(s, *mode);
      },
      "{mode: normal|on|off} → {attmode}",
      [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<AttDispCommand>(); }));
  rows.push_back(fixed("attdisp.normal", 1, "{} (ATTDISP Normal: ATTMODE 1) \u2192 {attmode}"));
  rows.push_back(fixed("attdisp.on", 2, "{} (ATTDISP ON: ATTMODE 2) \u2192 {attmode}"));
  rows.push_back(fixed("attdisp.off", 0, "{} (ATTDISP OFF: ATTMODE 0) \u2192 {attmode}"));
  return rows;
}

}  // namespace engine::cmd
