// ARRAY: asks for the objects and the kind of array, then hands the dialogue to ARRAYRECT, ARRAYPOLAR
// or ARRAYPATH.
#include "engine/cmd/arrays/array_commands.hpp"
#include "engine/session.hpp"

namespace engine::array {

namespace {

class ArrayCommand : public Command {
 public:
  std::string_view name() const override { return "ARRAY"; }

  StepResult start(Session& s) override {
    select_.start(s);
    return Step::Continue;
  }

  Prompt prompt(const Session& s) const override {
    if (chosen_) return chosen_->prompt(s);
    if (select_.selecting()) return select_.prompt();
    Prompt p = Prompt::make("Enter array type", {"Rectangular", "PAth", "POlar"}, false, false, false);
    p.default_value = "Rectangular";
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (chosen_) return chosen_->input(s, in);
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    if (select_.selecting()) {
      const auto out = select_.feed(s, in);
      if (out == cmd::SelectionMachine::Outcome::KeepGoing) return Step::Continue;
      return select_.handles().empty() ? Step::Done : Step::Continue;
    }
    const auto* option = std::get_if<input::Keyword>(&in);
    if (!option && !std::holds_alternative<input::Enter>(in)) return std::unexpected(invalid_keyword());
    if (option && option->text == "POlar") {
      chosen_ = polar_command_for(s, select_.handles());
    } else if (option && option->text == "PAth") {
      chosen_ = path_command_for(select_.handles());
    } else {
      auto rect = rect_command_for(s, select_.handles());
      if (!rect) return std::unexpected(rect.error());
      chosen_ = std::move(*rect);
    }
    return Step::Continue;
  }

  void cancel(Session& s) override {
    if (chosen_) chosen_->cancel(s);
  }

  std::vector<doc::EntityKind> preview(const Session& s, double x, double y) const override {
    return chosen_ ? chosen_->preview(s, x, y) : std::vector<doc::EntityKind>{};
  }

 private:
  SelectPhase select_;
  std::unique_ptr<Command> chosen_;
};

}  // namespace

std::unique_ptr<Command> make_array_command() { return std::make_unique<ArrayCommand>(); }

}  // namespace engine::array
