#pragma once
// The interactive STRETCH command: objects chosen by crossing windows and polygons have their points
// inside those regions moved; objects picked singly, by fence or by keyword move whole.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/area_select.hpp"
#include "engine/cmd/stretch.hpp"
#include "engine/command.hpp"

namespace engine {

class StretchCommand : public Command {
 public:
  std::string_view name() const override { return "STRETCH"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;

 private:
  enum class Phase : std::uint8_t { Selecting, BasePoint, Displacement, SecondPoint };
  StepResult selecting(Session& session, const PromptInput& in);
  void add_or_remove(Session& session, const std::vector<doc::Handle>& handles, bool whole);
  CmdResult<void> finish_gesture(Session& session, AreaSelection gesture);
  StepResult apply(Session& session, geom::Vec2 d);

  bool corner_pending_ = false;
  geom::Vec2 first_corner_;
  std::optional<geom::Vec2> base_;
  std::vector<doc::Handle> selection_;
  std::vector<doc::Handle> whole_;
  std::vector<StretchRegion> regions_;
  std::optional<AreaSelection> gesture_;
  bool remove_ = false;
  Phase phase_ = Phase::Selecting;
};

}  // namespace engine
