#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/catalog.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

CmdResult<Json> run_op(Session& s, std::string_view id, const Json& args) {
  const CatalogEntry* e = catalog::find(id);
  if (!e) return std::unexpected(CommandError::unknown_command(id));
  return e->run(s, args);
}

std::string typed(const PromptInput& in) {
  if (auto* t = std::get_if<input::Text>(&in)) return std::string(doc::trim(t->text));
  return {};
}

void print_group_list(Session& s) {
  const OpenDocument* od = s.current();
  if (!od || od->drawing->groups.empty()) {
    s.print("No groups defined.");
    return;
  }
  for (const auto& g : od->drawing->groups)
    s.print(g.name + " (" + std::to_string(g.members.size()) + " object(s))" +
            (g.description.empty() ? "" : ": " + g.description));
}

Json hex_list(const std::vector<doc::Handle>& hs) {
  Json out = Json::array();
  for (auto h : hs) out.push_back(h.to_hex());
  return out;
}

// GROUP: objects, with a name and a description given on the way.
class GroupCommand : public Command {
 public:
  std::string_view name() const override { return "GROUP"; }
  StepResult start(Session& s) override {
    machine_.emplace(s);
    if (!machine_->done()) return Step::Continue;
    create(s, machine_->selected());
    return Step::Done;
  }
  Prompt prompt(const Session&) const override {
    if (step_ == 1) return Prompt::make("Enter a group name", {"?"}, false, false, true);
    if (step_ == 2) {
      Prompt p = Prompt::make("Enter group description", {}, false, false, true);
      p.whole_line = 1;
      return p;
    }
    if (machine_ && machine_->remove_mode()) return Prompt::make("Remove objects", {}, true, false, false, true);
    return Prompt::make("Select objects", {"Name", "Description"}, true, false, false, true);
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    const auto* k = std::get_if<input::Keyword>(&in);
    if (step_ == 1) {
      if (k && k->text == "?") {
        print_group_list(s);
        return Step::Continue;
      }
      const std::string t = typed(in);
      if (!t.empty()) {
        const OpenDocument* od = s.current();
        if (!od) return std::unexpected(CommandError::no_document());
        for (const auto& g : od->drawing->groups)
          if (doc::iequals(g.name, t)) {
            s.print("A group named \"" + t + "\" already exists.");
            return Step::Continue;
          }
        name_ = t;
      }
      step_ = 0;
      return Step::Continue;
    }
    if (step_ == 2) {
      description_ = typed(in);
      step_ = 0;
      return Step::Continue;
    }
    if (k && doc::iequals(k->text, "Name")) {
      step_ = 1;
      return Step::Continue;
    }
    if (k && doc::iequals(k->text, "Description")) {
      step_ = 2;
      return Step::Continue;
    }
    const auto out = machine_->feed(s, in);
    if (out == SelectionMachine::Outcome::KeepGoing) return Step::Continue;
    if (out == SelectionMachine::Outcome::Finished) {
      create(s, machine_->selected());
      s.set_selection({});
    }
    return Step::Done;
  }

 private:
  void create(Session& s, const std::vector<doc::Handle>& handles) {
    Json args{{"handles", hex_list(handles)}, {"description", description_}};
    if (name_) args["name"] = *name_;
    auto r = run_op(s, "group", args);
    if (!r) {
      s.print(r.error().fmt());
      return;
    }
    const std::string n = (*r)["name"].get<std::string>();
    const std::string count = std::to_string(handles.size());
    s.print(n.starts_with('*') ? "Unnamed group " + n + " created with " + count + " object(s)."
                               : "Group \"" + n + "\" created with " + count + " object(s).");
  }

  std::optional<SelectionMachine> machine_;
  std::optional<std::string> name_;
  std::string description_;
  int step_ = 0;
};

// UNGROUP: a picked member's group, or a group by name.
class UngroupCommand : public Command {
 public:
  std::string_view name() const override { return "UNGROUP"; }
  Prompt prompt(const Session&) const override {
    if (by_name_) return Prompt::make("Enter a group name", {"?"}, false, false, true);
    return Prompt::make("Select group", {"Name"}, true, false, false, true);
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in) || std::holds_alternative<input::Enter>(in)) return Step::Done;
    const auto* k = std::get_if<input::Keyword>(&in);
    if (!by_name_) {
      if (k && doc::iequals(k->text, "Name")) {
        by_name_ = true;
        return Step::Continue;
      }
      const auto* picked = std::get_if<input::Handles>(&in);
      if (!picked) return Step::Continue;
      if (!s.current()) return std::unexpected(CommandError::no_document());
      s.set_selection({});
      const auto& groups = s.current()->drawing->groups;
      for (auto h : picked->handles)
        for (std::size_t i = groups.size(); i-- > 0;)
          if (std::find(groups[i].members.begin(), groups[i].members.end(), h) != groups[i].members.end())
            return dissolve(s, groups[i].name);
      s.print(picked->handles.empty() ? "0 found" : "The object is not a member of any group.");
      return Step::Continue;
    }
    if (k && k->text == "?") {
      print_group_list(s);
      return Step::Continue;
    }
    const std::string t = typed(in);
    if (t.empty()) return Step::Continue;
    if (const OpenDocument* od = s.current())
      for (const auto& g : od->drawing->groups)
        if (doc::iequals(g.name, t)) return dissolve(s, g.name);
    s.print("No group named \"" + t + "\".");
    return Step::Continue;
  }

 private:
  static StepResult dissolve(Session& s, std::string name) {
    auto r = run_op(s, "ungroup", Json{{"name", Json::array({std::move(name)})}});
    if (!r) return std::unexpected(r.error());
    for (const auto& n : (*r)["ungrouped"]) s.print("Group " + n.get<std::string>() + " ungrouped.");
    return Step::Done;
  }
  bool by_name_ = false;
};

}  // namespace

std::vector<RowBinding> group_command_bindings() {
  std::vector<RowBinding> rows;
  RowBinding g;
  g.id = "group";
  g.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<GroupCommand>(); };
  rows.push_back(std::move(g));
  RowBinding u;
  u.id = "ungroup";
  u.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<UngroupCommand>(); };
  rows.push_back(std::move(u));
  return rows;
}

}  // namespace engine::cmd
