#include "engine/cmd/props/linetype.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/lin_file.hpp"
#include "doc/linetype_catalog.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/blocks/wildcard.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::linetype {

namespace {

using Json = nlohmann::ordered_json;

CommandError bad(std::string m) { return CommandError::invalid_params_owned("linetype", std::move(m)); }

bool reserved(std::string_view name) {
  return doc::iequals(name, "ByLayer") || doc::iequals(name, "ByBlock") || doc::iequals(name, "Continuous");
}

std::string current_linetype(const doc::Drawing& d) { return d.header.text_or("CELTYPE", "ByLayer"); }

std::vector<std::string_view> pieces(std::string_view pattern) {
  std::vector<std::string_view> out;
  while (true) {
    const auto comma = pattern.find(',');
    const std::string_view p = doc::trim(pattern.substr(0, comma));
    if (!p.empty()) out.push_back(p);
    if (comma == std::string_view::npos) return out;
    pattern.remove_prefix(comma + 1);
  }
}

CmdResult<Json> catalogue_operation(Session& s, const Json& args) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  Json out = Json::object();
  if (auto name = ops::arg_str(args, "load")) {
    auto lib = doc::linetypes::catalog();
    if (doc::linetypes::is_metric(d.header)) lib = doc::linetypes::to_metric(std::move(lib));
    Json loaded = Json::array();
    bool found = false;
    for (const auto& lt : lib) {
      if (*name != "*" && !doc::iequals(lt.name, *name)) continue;
      found = true;
      if (d.linetype(lt.name)) continue;
      d.linetypes.push_back(lt);
      loaded.push_back(lt.name);
    }
    if (!found && !d.linetype(*name)) return std::unexpected(bad(fmt::format("linetype `{}` not found in the library", *name)));
    out["loaded"] = std::move(loaded);
  }
  if (auto name = ops::arg_str(args, "current")) {
    std::string value = *name;
    if (!doc::iequals(value, "ByLayer") && !doc::iequals(value, "ByBlock")) {
      if (!d.linetype(value)) return std::unexpected(bad(fmt::format("linetype `{}` is not loaded", value)));
    }
    d.header.set_text("CELTYPE", value);
  }
  out["current"] = current_linetype(d);
  return out;
}

}  // namespace

std::vector<doc::Linetype> select_linetypes(std::string_view text, std::string_view pattern, LoadReport& report) {
  doc::LinFile file = doc::parse_lin_file(text);
  for (auto& w : file.warnings) report.warnings.push_back(std::move(w));
  const auto ps = pieces(pattern);
  std::vector<doc::Linetype> out;
  for (auto& lt : file.linetypes) {
    if (std::none_of(ps.begin(), ps.end(), [&](std::string_view p) { return blocks::wildcard_match(p, lt.name); })) continue;
    if (reserved(lt.name)) {
      report.warnings.push_back(fmt::format("{} is a reserved name; not loaded", lt.name));
      continue;
    }
    out.push_back(std::move(lt));
  }
  return out;
}

void merge_linetype(doc::Drawing& d, const doc::Linetype& lt, bool reload, LoadReport& report) {
  for (const auto& e : lt.elements)
    if (e.text_style && !d.text_style(*e.text_style)) {
      report.warnings.push_back(fmt::format("{}: text style {} is not in this drawing; its text uses the default style",
                                            lt.name, *e.text_style));
      break;
    }
  auto it = std::find_if(d.linetypes.begin(), d.linetypes.end(), [&](const doc::Linetype& x) { return doc::iequals(x.name, lt.name); });
  if (it == d.linetypes.end()) {
    report.added.push_back(lt.name);
    d.linetypes.push_back(lt);
  } else if (reload) {
    report.reloaded.push_back(it->name);
    it->description = lt.description;
    it->elements = lt.elements;
  } else {
    report.already_loaded.push_back(it->name);
  }
}

CmdResult<Json> load_linetype_file(Session& s, const Json& args) {
  auto text = ops::text_or_file("linetype", args, "file", "text");
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::unexpected(bad("`file` or `text` is required"));
  const std::string pattern = ops::arg_str(args, "load").value_or("*");
  LoadReport report;
  const auto picked = select_linetypes((*text)->text, pattern, report);
  if (picked.empty()) return std::unexpected(bad(fmt::format("no linetype matching `{}` in {}", pattern, (*text)->source)));
  const bool reload = args.contains("reload") && args["reload"].is_boolean() && args["reload"].get<bool>();
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  for (const auto& lt : picked) merge_linetype(**dr, lt, reload, report);
  Json rest = args;
  for (const char* k : {"file", "text", "load", "reload"}) rest.erase(k);
  auto r = catalogue_operation(s, rest);
  if (!r) return r;
  if (r->is_object()) {
    (*r)["added"] = report.added;
    (*r)["reloaded"] = report.reloaded;
    (*r)["alreadyLoaded"] = report.already_loaded;
    (*r)["warnings"] = report.warnings;
  }
  return r;
}

CmdResult<Json> operation(Session& s, const Json& args) {
  const bool from_file = args.is_object() && ((args.contains("file") && !args["file"].is_null()) ||
                                              (args.contains("text") && !args["text"].is_null()));
  return from_file ? load_linetype_file(s, args) : catalogue_operation(s, args);
}

void list_loaded_linetypes(Session& s) {
  s.print("Loaded linetypes:");
  if (const OpenDocument* d = s.current())
    for (const auto& lt : d->drawing->linetypes) s.print_owned(fmt::format("{:<20} {}", lt.name, lt.description));
}

StepResult LinetypeCommand::start(Session& s) {
  const OpenDocument* d = s.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  s.print_owned(fmt::format("Current linetype: \"{}\"", current_linetype(*d->drawing)));
  return Step::Continue;
}

Prompt LinetypeCommand::prompt(const Session& s) const {
  auto with_default = [](Prompt p, std::string d) {
    p.default_value = std::move(d);
    return p;
  };
  switch (stage_) {
    case Stage::Main: return Prompt::make("Enter an option", {"?", "Load", "Set"}, false, false, true);
    case Stage::LoadNames: return Prompt::make("Enter linetype(s) to load", {}, false, false, true);
    case Stage::LoadFile:
      return with_default(Prompt::make("Enter name of linetype file", {}, false, false, true), "built-in library");
    case Stage::ConfirmReload:
      return with_default(Prompt::make(fmt::format("Linetype {} is already loaded. Reload it?", waiting_.front().name),
                                       {"Yes", "No"}, false, false, true),
                          "Yes");
    case Stage::SetCurrent:
      return with_default(Prompt::make("Specify linetype name", {"?"}, false, false, true),
                          s.current() ? current_linetype(*s.current()->drawing) : std::string());
  }
  return Prompt::make("Enter an option", {}, false, false, true);
}

StepResult LinetypeCommand::load_file(Session& s, const std::string& file) {
  auto text = ops::text_or_file("linetype", Json{{"file", file}}, "file", "text");
  if (!text || !*text) {
    s.print_owned(text ? std::string("`file` or `text` is required") : text.error().fmt());
    return Step::Continue;
  }
  LoadReport report;
  const auto picked = select_linetypes((*text)->text, pattern_, report);
  for (const auto& w : report.warnings) s.print_owned(w);
  const std::size_t shown = report.warnings.size();
  if (picked.empty()) s.print_owned(fmt::format("No linetype matching {} in {}.", pattern_, file));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  for (const auto& lt : picked) {
    if ((*dr)->linetype(lt.name)) waiting_.push_back(lt);
    else merge_linetype(**dr, lt, false, report);
  }
  for (std::size_t i = shown; i < report.warnings.size(); ++i) s.print_owned(report.warnings[i]);
  for (const auto& n : report.added) s.print_owned(fmt::format("Linetype {} loaded.", n));
  stage_ = waiting_.empty() ? Stage::Main : Stage::ConfirmReload;
  return Step::Continue;
}

StepResult LinetypeCommand::load_builtin(Session& s) {
  for (const auto piece : pieces(pattern_)) {
    if (s.current() == nullptr) return std::unexpected(CommandError::no_document());
    const std::size_t before = s.current()->drawing->linetypes.size();
    auto r = catalogue_operation(s, Json{{"load", std::string(piece)}});
    if (!r) s.print_owned(r.error().fmt());
    else if (s.current()->drawing->linetypes.size() > before) s.print_owned(fmt::format("Linetype(s) {} loaded.", piece));
    else s.print_owned(fmt::format("Linetype {} is already loaded.", piece));
  }
  stage_ = Stage::Main;
  return Step::Continue;
}

StepResult LinetypeCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  std::string answer;
  if (const auto* k = std::get_if<input::Keyword>(&in)) answer = std::string(doc::trim(k->text));
  else if (const auto* t = std::get_if<input::Text>(&in)) answer = std::string(doc::trim(t->text));
  else if (!std::holds_alternative<input::Enter>(in)) return Step::Continue;
  const std::string lower = doc::ascii_lower(answer);
  switch (stage_) {
    case Stage::Main:
      if (answer.empty()) return Step::Done;
      if (lower == "load" || lower == "l") stage_ = Stage::LoadNames;
      else if (lower == "set" || lower == "s") stage_ = Stage::SetCurrent;
      else if (lower == "?") list_loaded_linetypes(s);
      else s.print("Invalid option keyword.");
      return Step::Continue;
    case Stage::LoadNames:
      if (answer.empty()) stage_ = Stage::Main;
      else {
        pattern_ = answer;
        stage_ = Stage::LoadFile;
      }
      return Step::Continue;
    case Stage::LoadFile:
      return answer.empty() ? load_builtin(s) : load_file(s, answer);
    case Stage::ConfirmReload: {
      doc::Linetype next = std::move(waiting_.front());
      waiting_.erase(waiting_.begin());
      if (lower.empty() || lower.front() != 'n') {
        auto dr = s.active_document_mut();
        if (!dr) return std::unexpected(dr.error());
        LoadReport report;
        merge_linetype(**dr, next, true, report);
        s.print_owned(fmt::format("Linetype {} reloaded.", next.name));
      }
      if (waiting_.empty()) stage_ = Stage::Main;
      return Step::Continue;
    }
    case Stage::SetCurrent:
      if (answer.empty()) {
        stage_ = Stage::Main;
      } else if (answer == "?") {
        list_loaded_linetypes(s);
      } else {
        if (auto r = catalogue_operation(s, Json{{"current", answer}}); !r) s.print_owned(r.error().fmt());
        stage_ = Stage::Main;
      }
      return Step::Continue;
  }
  return Step::Continue;
}

}  // namespace engine::linetype
