#pragma once
// The interactive CHANGE command: a change point for the selection, then the per-kind questions of
// circles, texts, attribute definitions and block references; "Properties" runs CHPROP with Elev.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "engine/cmd/machines.hpp"
#include "engine/cmd/props/chprop.hpp"
#include "engine/command.hpp"

namespace engine::chprop {

enum class ChangeStep : std::uint8_t {
  PointIgnored = 0,
  CircleRadius,
  TextInsertion,
  TextStyleName,
  TextHeight,
  TextRotation,
  TextString,
  AttTag,
  AttPrompt,
  AttDefault,
  BlockInsertion,
  BlockRotation,
};

CmdResult<void> move_to_point(Session& session, doc::Handle handle, geom::Vec2 point);
CmdResult<void> set_rotation(Session& session, doc::Handle handle, double angle);
CmdResult<void> set_text_style(Session& session, doc::Handle handle, const std::string& name);
CmdResult<void> set_text_field(Session& session, doc::Handle handle, const std::string& text, ChangeStep step);
CmdResult<void> set_radius_or_height(Session& session, doc::Handle handle, double value);

class ChangeCommand : public Command {
 public:
  std::string_view name() const override { return "CHANGE"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;

 private:
  enum class Phase : std::uint8_t { Selecting, ChangePoint, ChpropMode, Steps };
  void keep_unlocked(Session& session);
  StepResult apply_change_point(Session& session, std::optional<geom::Vec2> point);
  StepResult next_change_step(Session& session);
  StepResult step_input(Session& session, const PromptInput& in);
  StepResult next(Session& session);

  std::optional<cmd::SelectionMachine> selector_;
  std::vector<doc::Handle> selection_;
  Phase phase_ = Phase::Selecting;
  std::unique_ptr<ChpropCommand> chprop_;
  std::deque<std::pair<doc::Handle, ChangeStep>> steps_;
};

}  // namespace engine::chprop
