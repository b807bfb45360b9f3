#include "engine/cmd/layer_state_prompt.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/catalog.hpp"
#include "engine/cmd/layer_edit.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

struct MaskRow {
  std::int64_t bit;
  const char* keyword;
  const char* label;
};
constexpr std::array<MaskRow, 10> kMask{{
    {1, "On", "On"},
    {2, "Frozen", "Frozen"},
    {4, "Lock", "Lock"},
    {8, "Plot", "Plot"},
    {16, "Newvpfreeze", "Newvpfreeze"},
    {32, "Color", "Color"},
    {64, "lineType", "lineType"},
    {128, "lineWeight", "lineWeight"},
    {1024, "TRansparency", "Transparency"},
    {256, "plotStyle", "plotStyle"},
}};

constexpr std::array<const char*, 4> kActionWords = {"restore", "edit", "rename", "delete"};

bool run_reporting(Session& s, const char* id, const Json& args) {
  const CatalogEntry* e = catalog::find(id);
  CmdResult<Json> r = e ? e->run(s, args) : std::unexpected(CommandError::unknown_command(id));
  if (!r) s.print_owned(r.error().kind == CommandError::Kind::InvalidParams ? r.error().text : r.error().fmt());
  return r.has_value();
}

bool state_name_taken(const Session& s, std::string_view name) {
  const OpenDocument* d = s.current();
  if (d == nullptr) return false;
  const auto& states = d->drawing->layer_states;
  return std::any_of(states.begin(), states.end(), [&](const doc::LayerState& st) { return doc::iequals(st.name, name); });
}

}  // namespace

void list_layer_states(Session& s) {
  s.print("Layer state");
  s.print("-----------------------------");
  const OpenDocument* d = s.current();
  if (d == nullptr) return;
  std::vector<std::string> names;
  for (const auto& st : d->drawing->layer_states) names.push_back(st.name);
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return doc::ascii_lower(a) < doc::ascii_lower(b); });
  for (auto& n : names) s.print_owned(std::move(n));
}

Prompt LayerStatePrompt::prompt() const {
  switch (step_) {
    case Step::Options:
      return Prompt::make("Enter an option", {"?", "Save", "Restore", "Edit", "Name", "Delete", "Import", "EXport"}, false,
                          false, false);
    case Step::SaveName:
    case Step::RenameTo:
      return Prompt::make("Enter new layer state name", {}, false, false, true);
    case Step::ActionName:
      return Prompt::make(fmt::format("Enter name of layer state to {}", kActionWords[static_cast<int>(action_)]), {"?"},
                          false, false, true);
    case Step::EditMask: {
      std::vector<std::string> kws;
      for (const auto& r : kMask) kws.emplace_back(r.keyword);
      return Prompt::make("Enter states to change", kws, false, false, false);
    }
  }
  return Prompt::make("Enter an option", {}, false, false, false);
}

void LayerStatePrompt::print_mask(Session& s) const {
  s.print("States");
  for (const auto& r : kMask) s.print_owned(fmt::format("{:<20}{}", r.label, (mask_ & r.bit) ? "Yes" : "No"));
}

StepResult LayerStatePrompt::input(Session& s, const PromptInput& in) {
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto* kw = std::get_if<input::Keyword>(&in);
  std::string name;
  if (kw) name = std::string(doc::trim(kw->text));
  if (const auto* t = std::get_if<input::Text>(&in)) name = std::string(doc::trim(t->text));
  switch (step_) {
    case Step::Options: {
      if (enter) return engine::Step::Done;
      if (!kw) return std::unexpected(CommandError::message("Invalid option keyword."));
      if (kw->text == "?") list_layer_states(s);
      else if (kw->text == "Save") step_ = Step::SaveName;
      else if (kw->text == "Restore" || kw->text == "Edit" || kw->text == "Name" || kw->text == "Delete") {
        action_ = kw->text == "Restore" ? Action::Restore
                  : kw->text == "Edit"  ? Action::Edit
                  : kw->text == "Name"  ? Action::Rename
                                        : Action::Delete;
        step_ = Step::ActionName;
      } else {
        s.print_owned(fmt::format("-LAYER stAte {} is not available yet.", kw->text));
      }
      return engine::Step::Continue;
    }
    case Step::SaveName:
      if (name.empty()) {
        step_ = Step::Options;
      } else if (!layers::valid_layer_name(name)) {
        s.print_owned(fmt::format("\"{}\" is an invalid layer state name.", name));
      } else if (state_name_taken(s, name)) {
        s.print_owned(fmt::format("Layer state \"{}\" already exists.", name));
      } else {
        mask_ = s.layer_state_mask;
        editing_ = false;
        name_ = name;
        print_mask(s);
        step_ = Step::EditMask;
      }
      return engine::Step::Continue;
    case Step::ActionName: {
      if (kw && kw->text == "?") {
        list_layer_states(s);
        return engine::Step::Continue;
      }
      if (name.empty()) {
        step_ = Step::Options;
        return engine::Step::Continue;
      }
      const OpenDocument* d = s.current();
      const auto i = d ? layers::find_layer_state(*d->drawing, name) : std::nullopt;
      if (!i) {
        s.print("Unknown layer state name.");
        return engine::Step::Continue;
      }
      const doc::LayerState& st = d->drawing->layer_states[*i];
      step_ = Step::Options;
      switch (action_) {
        case Action::Restore: run_reporting(s, "layerstate.restore", Json{{"name", st.name}}); break;
        case Action::Delete: run_reporting(s, "layerstate.delete", Json{{"name", st.name}}); break;
        case Action::Edit:
          mask_ = st.mask;
          editing_ = true;
          name_ = st.name;
          print_mask(s);
          step_ = Step::EditMask;
          break;
        case Action::Rename:
          name_ = st.name;
          step_ = Step::RenameTo;
          break;
      }
      return engine::Step::Continue;
    }
    case Step::RenameTo:
      step_ = Step::Options;
      if (name.empty()) return engine::Step::Continue;
      if (state_name_taken(s, name)) {
        s.print("Layer state could not be renamed.");
        s.print_owned(fmt::format("{} already exists.", name));
      } else if (layers::valid_layer_name(name)) {
        run_reporting(s, "layerstate.rename", Json{{"from", name_}, {"to", name}});
      }
      return engine::Step::Continue;
    case Step::EditMask: {
      if (kw) {
        for (const auto& r : kMask)
          if (kw->text == r.keyword) {
            mask_ ^= r.bit;
            print_mask(s);
            return engine::Step::Continue;
          }
      }
      if (!enter) return std::unexpected(CommandError::message("Invalid option keyword."));
      step_ = Step::Options;
      if (editing_) {
        const OpenDocument* d = s.current();
        const auto i = d ? layers::find_layer_state(*d->drawing, name_) : std::nullopt;
        if (i && d->drawing->layer_states[*i].mask != mask_)
          if (auto dr = s.active_document_mut()) (*dr)->layer_states[*i].mask = mask_;
        return engine::Step::Continue;
      }
      const std::int64_t mask = mask_ & 2047;
      if (run_reporting(s, "layerstate.save", Json{{"name", name_}, {"mask", mask}})) s.layer_state_mask = mask;
      return engine::Step::Continue;
    }
  }
  return engine::Step::Continue;
}

}  // namespace engine::cmd
