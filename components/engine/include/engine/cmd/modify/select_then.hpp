#pragma once
// ERASE, MOVE, COPY, ROTATE, SCALE and MIRROR: a selection first, then the points, angles and factors
// the operation needs.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/cmd/machines.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"

namespace engine {

class SelectThen : public Command {
 public:
  enum class Kind : std::uint8_t { Erase, Move, Copy, Rotate, Scale, Mirror };

  explicit SelectThen(Kind kind) : kind_(kind) {}
  std::string_view name() const override;
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;

 private:
  StepResult after_selection(Session& session);
  StepResult transform(Session& session, const geom::Affine2& m, bool copy);
  StepResult second_input(Session& session, const PromptInput& in);
  StepResult reference_input(Session& session, const PromptInput& in);

  Kind kind_;
  std::optional<cmd::SelectionMachine> machine_;
  std::vector<doc::Handle> selected_;
  bool complete_ = false;
  std::vector<geom::Vec2> points_;
  bool displacement_ = false;
  bool copy_ = false;
  bool erase_question_ = false;
  bool reference_ = false;
  bool points_mode_ = false;
  std::optional<double> reference_value_;  // Rotate: the reference angle; Scale: the reference length
  std::optional<geom::Vec2> reference_first_;
};

}  // namespace engine
