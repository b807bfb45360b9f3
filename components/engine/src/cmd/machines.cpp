#include "engine/cmd/machines.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/catalog.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {
bool contains(const std::vector<doc::Handle>& list, doc::Handle h) {
  return std::find(list.begin(), list.end(), h) != list.end();
}
}  // namespace

SelectionMachine::SelectionMachine(Session& session) {
  const OpenDocument* d = session.current();
  if (!d) return;
  std::vector<doc::Handle> first = d->filter_to_active_viewport();
  if (first.empty() || !session.settings.pickfirst) return;
  session.set_previous_selection(first);
  selected_ = std::move(first);
  done_ = true;
}

void SelectionMachine::report_total(Session& session) const { session.print(fmt::format("{} total", selected_.size())); }

SelectionMachine::Outcome SelectionMachine::finish(Session& session) {
  done_ = true;
  if (selected_.empty()) return Outcome::FinishedEmpty;
  session.set_previous_selection(selected_);
  return Outcome::Finished;
}

SelectionMachine::Outcome SelectionMachine::feed(Session& session, const PromptInput& in) {
  std::optional<std::string> word;
  if (auto* t = std::get_if<input::Text>(&in)) word = t->text;
  if (auto* k = std::get_if<input::Keyword>(&in)) word = k->text;
  if (word) {
    const std::string w = doc::ascii_lower(doc::trim(*word));
    if (w == "a" || w == "add") {
      remove_ = false;
    } else if (w == "r" || w == "remove") {
      remove_ = true;
    } else if (w == "u" || w == "undo") {
      if (undo_.empty()) {
        session.print("Nothing to undo.");
      } else {
        const UndoEntry step = std::move(undo_.back());
        undo_.pop_back();
        if (step.removal)
          selected_.insert(selected_.end(), step.changed.begin(), step.changed.end());
        else
          std::erase_if(selected_, [&](doc::Handle h) { return contains(step.changed, h); });
      }
      report_total(session);
      session.set_selection(selected_);
    } else {
      session.print("*Invalid selection*");
    }
    return Outcome::KeepGoing;
  }
  if (auto* picked = std::get_if<input::Handles>(&in)) {
    std::vector<doc::Handle> changed;
    if (remove_) {
      for (auto h : selected_)
        if (contains(picked->handles, h)) changed.push_back(h);
      std::erase_if(selected_, [&](doc::Handle h) { return contains(picked->handles, h); });
    } else {
      for (auto h : picked->handles)
        if (!contains(selected_, h) && !contains(changed, h)) changed.push_back(h);
      selected_.insert(selected_.end(), changed.begin(), changed.end());
    }
    if (!changed.empty()) {
      if (undo_.size() == kUndoLimit) undo_.pop_front();
      undo_.push_back(UndoEntry{std::move(changed), remove_});
    }
    if (picked->handles.empty())
      session.print("0 found");
    else
      session.print(fmt::format("{} found, {} total", picked->handles.size(), selected_.size()));
    session.set_selection(selected_);
    if (single && !selected_.empty()) return finish(session);
    return Outcome::KeepGoing;
  }
  if (std::holds_alternative<input::Enter>(in)) return finish(session);
  return Outcome::KeepGoing;
}

SelectThenOp::SelectThenOp(std::string op, std::string name, std::optional<std::string> own_prompt, bool repeat)
    : op_(std::move(op)), name_(std::move(name)), own_prompt_(std::move(own_prompt)), repeat_(repeat) {}

Prompt SelectThenOp::prompt(const Session&) const {
  const bool removing = machine_ && machine_->remove_mode();
  std::string message;
  if (own_prompt_)
    message = removing && !repeat_ ? "Remove objects" : *own_prompt_;
  else
    message = removing ? "Remove objects" : machine_ && machine_->single ? "Select object" : "Select objects";
  return Prompt::make(std::move(message), {}, true, false, false, true);
}

StepResult SelectThenOp::start(Session& session) {
  machine_.emplace(session);
  if (machine_->done()) {
    if (auto r = run(op_, session, machine_->selected()); !r) return std::unexpected(r.error());
    return Step::Done;
  }
  machine_->single = own_prompt_.has_value() && !repeat_;
  return Step::Continue;
}

StepResult SelectThenOp::input(Session& session, const PromptInput& in) {
  if (!machine_) machine_.emplace(session);
  if (repeat_) {
    if (auto* picked = std::get_if<input::Handles>(&in)) {
      if (picked->handles.empty()) {
        session.print("0 found");
        return Step::Continue;
      }
      if (auto r = run(op_, session, picked->handles); !r) return std::unexpected(r.error());
      session.set_selection({});
      return Step::Continue;
    }
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    (void)machine_->feed(session, in);
    return Step::Continue;
  }
  switch (machine_->feed(session, in)) {
    case SelectionMachine::Outcome::KeepGoing:
      return Step::Continue;
    case SelectionMachine::Outcome::FinishedEmpty:
      return Step::Done;
    case SelectionMachine::Outcome::Finished:
      break;
  }
  if (auto r = run(op_, session, machine_->selected()); !r) return std::unexpected(r.error());
  session.set_selection({});
  return Step::Done;
}

CmdResult<void> SelectThenOp::run(std::string_view op, Session& session, const std::vector<doc::Handle>& handles) {
  const CatalogEntry* entry = catalog::find(op);
  if (!entry) return std::unexpected(CommandError::unknown_command(op));
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (auto h : handles) list.push_back(h.to_hex());
  auto r = entry->run(session, nlohmann::ordered_json{{"handles", std::move(list)}});
  if (!r) return std::unexpected(r.error());
  if (r->is_object())
    if (auto it = r->find("message"); it != r->end() && it->is_string()) session.print(it->get<std::string>());
  return {};
}

}  // namespace engine::cmd
