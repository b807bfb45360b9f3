// ARRAYPATH: separate copies of the selected objects spaced along a picked curve.
#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "doc/text_util.hpp"
#include "engine/cmd/arrays/array.hpp"
#include "engine/cmd/arrays/array_commands.hpp"
#include "engine/entity_segments.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"

namespace engine::array {

namespace {

class ArrayPathCommand : public Command {
 public:
  std::string_view name() const override { return "ARRAYPATH"; }

  StepResult start(Session& s) override {
    select_.start(s);
    return Step::Continue;
  }

  void take(std::vector<doc::Handle> handles) { select_.take(std::move(handles)); }

  Prompt prompt(const Session&) const override {
    if (select_.selecting()) return select_.prompt();
    if (!path_) return Prompt::make("Select path curve", {}, true, false, false);
    return number_prompt("Enter number of items along path", "6");
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    const bool enter = std::holds_alternative<input::Enter>(in);
    if (select_.selecting()) {
      const auto out = select_.feed(s, in);
      if (out == cmd::SelectionMachine::Outcome::KeepGoing) return Step::Continue;
      return select_.handles().empty() ? Step::Cancelled : Step::Continue;
    }
    if (!path_) {
      if (enter) return Step::Cancelled;
      const auto point = typed_input::point_of(in);
      if (!point) return Step::Continue;
      const auto picked = s.pick_under_cursor(*point);
      if (!picked) return std::unexpected(CommandError::message("*Invalid selection*"));
      auto entity = s.entity_snapshot(*picked);
      if (!entity) return std::unexpected(entity.error());
      const auto path = entity_segments(entity->kind);
      if (!path || path->segments.empty()) return std::unexpected(CommandError::message("Select a curve as the path."));
      path_ = *picked;
      return Step::Continue;
    }
    std::uint64_t count = 6;
    if (!enter) {
      const auto* t = std::get_if<input::Text>(&in);
      if (!t) return Step::Continue;
      const auto v = units::parse_distance(doc::trim(t->text));
      if (!v || !(*v >= 1)) return std::unexpected(CommandError::message("Requires a count of 1 or more."));
      // A typed count above any array size is cut to the largest 64-bit value; the copy limit refuses it.
      count = *v >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(std::floor(*v));
    }
    auto made = patharray::create(s, select_.handles(), *path_, count, std::nullopt, true);
    if (!made) return std::unexpected(made.error());
    s.set_selection({});
    s.print(fmt::format("Type = Path  Associative = No ({} items)", count));
    return Step::Done;
  }

 private:
  SelectPhase select_;
  std::optional<doc::Handle> path_;
};

}  // namespace

std::unique_ptr<Command> make_path_command() { return std::make_unique<ArrayPathCommand>(); }

std::unique_ptr<Command> path_command_for(std::vector<doc::Handle> handles) {
  auto cmd = std::make_unique<ArrayPathCommand>();
  cmd->take(std::move(handles));
  return cmd;
}

}  // namespace engine::array
