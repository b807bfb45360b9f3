#include "engine/cmd/transform/draworder_command.hpp"

#include "doc/text_util.hpp"
#include "engine/session.hpp"

namespace engine {

using draworder::Order;

StepResult DrawOrderCommand::start(Session& s) {
  selector_.emplace(s);
  if (!selector_->done() || selector_->selected().empty()) return Step::Continue;
  targets_ = selector_->selected();
  if (preset_) return chosen(s, *preset_);
  phase_ = 1;
  return Step::Continue;
}

Prompt DrawOrderCommand::prompt(const Session&) const {
  if (phase_ == 1) {
    Prompt p = Prompt::make("Enter object ordering option", {"Above objects", "Under objects", "Front", "Back"}, false,
                            false, true);
    p.default_value = std::string("Back");
    return p;
  }
  const bool removing = selector_ && selector_->remove_mode();
  if (phase_ == 2) return Prompt::make(removing ? "Remove objects" : "Select reference objects", {}, true, false, false, true);
  return Prompt::make(removing ? "Remove objects" : (selector_ && selector_->single ? "Select object" : "Select objects"),
                      {}, true, false, false, true);
}

StepResult DrawOrderCommand::apply(Session& s, const std::vector<doc::Handle>& references) {
  auto r = draworder::apply(s, targets_, order_, references);
  if (!r) s.print_owned(r.error().fmt());
  s.set_selection({});
  return Step::Done;
}

StepResult DrawOrderCommand::chosen(Session& s, Order order) {
  order_ = order;
  if (order == Order::Front || order == Order::Back) return apply(s, {});
  phase_ = 2;
  s.set_selection({});
  selector_.emplace(s);
  return Step::Continue;
}

StepResult DrawOrderCommand::input(Session& s, const PromptInput& in) {
  if (phase_ == 1) {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    if (std::holds_alternative<input::Enter>(in)) return chosen(s, Order::Back);
    const std::string* text = nullptr;
    if (const auto* k = std::get_if<input::Keyword>(&in)) text = &k->text;
    if (const auto* t = std::get_if<input::Text>(&in)) text = &t->text;
    if (text == nullptr) return Step::Continue;
    const std::string w = doc::ascii_lower(doc::trim(*text));
    if (w == "above objects" || w == "above" || w == "a") return chosen(s, Order::Above);
    if (w == "under objects" || w == "under" || w == "u") return chosen(s, Order::Under);
    if (w == "front" || w == "f") return chosen(s, Order::Front);
    if (w == "back" || w == "b") return chosen(s, Order::Back);
    s.print("Invalid option keyword.");
    return Step::Continue;
  }
  if (std::holds_alternative<input::Cancel>(in)) {
    if (phase_ == 2) s.set_selection({});
    return Step::Cancelled;
  }
  if (!selector_) selector_.emplace(s);
  switch (selector_->feed(s, in)) {
    case cmd::SelectionMachine::Outcome::KeepGoing:
      return Step::Continue;
    case cmd::SelectionMachine::Outcome::FinishedEmpty:
      if (phase_ == 2) return apply(s, {});
      return Step::Done;
    case cmd::SelectionMachine::Outcome::Finished:
      break;
  }
  s.set_selection({});
  if (phase_ == 2) return apply(s, selector_->selected());
  targets_ = selector_->selected();
  if (preset_) return chosen(s, *preset_);
  phase_ = 1;
  return Step::Continue;
}

}  // namespace engine
