#pragma once
// The interactive array commands ARRAY, ARRAYRECT, ARRAYPOLAR and ARRAYPATH, and what they share:
// the selection phase, the answer readers, the preview and the fixed messages.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/array_params.hpp"
#include "doc/entity.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/command.hpp"

namespace engine::array {

// Fixed messages other command families reuse.
CommandError invalid_keyword();
CommandError requires_distance();
CommandError requires_angle();
CommandError requires_positive_height();

// The "Select objects" phase at the start of every array command.
class SelectPhase {
 public:
  // True when a pick-first selection finished the phase at once.
  bool start(Session& session);
  bool selecting() const { return !done_; }
  Prompt prompt() const;
  // The machine's outcome; on Finished the handles are taken.
  cmd::SelectionMachine::Outcome feed(Session& session, const PromptInput& in);
  const std::vector<doc::Handle>& handles() const { return handles_; }
  void take(std::vector<doc::Handle> handles);

 private:
  std::optional<cmd::SelectionMachine> machine_;
  std::vector<doc::Handle> handles_;
  bool done_ = false;
};

// A command that walks numbered steps.
class SteppedCommand : public Command {
 protected:
  StepResult go(int step) {
    step_ = step;
    return Step::Continue;
  }
  // An answer read by the readers below: its error, the same step, or the next one.
  StepResult advance(const CmdResult<bool>& answered, int next) {
    if (!answered) return std::unexpected(answered.error());
    return *answered ? go(next) : StepResult(Step::Continue);
  }
  // A spacing step with the Total option.
  StepResult spacing_step(const PromptInput& in, geom::Vec2 base, double& spacing, int total_step, int next);
  // The level spacing step, which warns when plain copies cannot make levels.
  StepResult level_spacing_step(Session& session, const PromptInput& in, geom::Vec2 base, double& spacing,
                                std::uint64_t levels, bool associative, int total_step, int next);
  int step_ = 0;
};

// The largest count a step accepts: ⌊MAXARRAY ÷ (others × objects)⌋, at least 1.
std::uint64_t count_bound(const Session& session, std::uint64_t others, std::size_t objects);
// A distance: a point measured from `base`, typed text, or Enter for `current` (unchecked); none for
// other input; fails with "Requires a nonzero distance." for zero, non-finite or unreadable answers.
CmdResult<std::optional<double>> distance_answer(const PromptInput& in, geom::Vec2 base, double current);
// A typed angle in degrees, or Enter for `current`; none for other input.
CmdResult<std::optional<double>> angle_answer(const Session& session, const PromptInput& in, double current);
// A row elevation: typed text or none; Enter gives none too.
CmdResult<std::optional<double>> number_answer(const PromptInput& in);
// Readers that store an accepted answer in `value`: true when the step is answered, false when the
// input gives no value and the step stays.
CmdResult<bool> read_count(const PromptInput& in, std::uint64_t& value, std::uint64_t bound);
CmdResult<bool> read_distance(const PromptInput& in, geom::Vec2 base, double& value);
// The distance from the first to the last of `count`, stored as a spacing; Enter keeps the spacing.
CmdResult<bool> read_total(const PromptInput& in, geom::Vec2 base, double& spacing, std::uint64_t count);
// The elevation between rows; Enter keeps it. Warns when copies cannot carry it.
CmdResult<bool> read_elevation(Session& session, const PromptInput& in, double& value, bool associative);
// The selected objects' key point nearest the picked point; fails without an open drawing.
CmdResult<geom::Vec2> key_point_near(const Session& session, const std::vector<doc::Handle>& handles, geom::Vec2 p);
bool is_option(const PromptInput& in, std::string_view option);
std::string yes_no(bool v);
inline constexpr const char* kLevelsNeedAssociative =
    "Levels need an associative array; the copies are made on one level.";
CommandError grips_not_available();
// The default text of a distance or angle: four decimals.
std::string fixed4(double v);
// A prompt that accepts a typed number only.
Prompt number_prompt(std::string message, std::optional<std::string> def);
// A prompt that accepts a point measured from `base` or a typed distance.
Prompt distance_prompt(std::string message, std::vector<std::string> options, std::optional<std::string> def,
                       geom::Vec2 base);

// Makes the array of `across` × `rows` × levels (levels only when associative) items under MAXARRAY,
// clears the selection and finishes.
StepResult make_array(Session& session, const std::vector<doc::Handle>& handles, std::uint64_t across,
                      std::uint64_t rows, std::uint64_t levels, bool associative, geom::Vec2 base,
                      doc::ArrayParams params);
// The spacing prompt of "column", "row" or "level" with its Total option, or with `total` the prompt
// for the distance from the first to the last.
Prompt spacing_prompt(std::string_view what, bool total, std::uint64_t count, double spacing, geom::Vec2 base);

// Transformed copies of the first 2000 selected objects, at most 2000 shapes.
std::vector<doc::EntityKind> preview_shapes(const Session& session, const std::vector<doc::Handle>& handles,
                                            const std::vector<geom::Affine2>& transforms);
// The level-0 item transforms of the array but the first, only as many as a preview can show.
std::vector<geom::Affine2> preview_transforms(doc::ArrayParams params, geom::Vec2 base);

std::unique_ptr<Command> make_array_command();
std::unique_ptr<Command> make_rect_command();
std::unique_ptr<Command> make_polar_command();
std::unique_ptr<Command> make_path_command();
// The commands ARRAY hands the dialogue to, with the selection already made. The rectangular one
// fails without an open drawing.
CmdResult<std::unique_ptr<Command>> rect_command_for(Session& session, std::vector<doc::Handle> handles);
std::unique_ptr<Command> polar_command_for(Session& session, std::vector<doc::Handle> handles);
std::unique_ptr<Command> path_command_for(std::vector<doc::Handle> handles);

}  // namespace engine::array
