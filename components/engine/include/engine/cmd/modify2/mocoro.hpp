#pragma once
// MOCORO: moves, copies, rotations and scalings of one set of objects about a base point that
// travels with them, as an interactive command and as the `mocoro` operation.
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "engine/session.hpp"

namespace engine::mocoro {

struct Move {
  geom::Vec2 to;
};
struct Copy {
  geom::Vec2 to;
};
struct Rotate {
  double angle = 0.0;  // radians, counter-clockwise
};
struct Scale {
  double factor = 1.0;
};
struct Base {
  geom::Vec2 to;
};
using MocoroOp = std::variant<Move, Copy, Rotate, Scale, Base>;

CmdResult<MocoroOp> parse_op(std::size_t index, const nlohmann::ordered_json& value);
// (found, locked): the handles naming an object in model space or a layout, and those on locked layers.
CmdResult<std::pair<std::size_t, std::size_t>> count_targets(const Session& session,
                                                              const std::vector<doc::Handle>& handles);
// One step about the base point (updated by Move and Base); the copies made.
CmdResult<std::vector<doc::Handle>> apply_op(Session& session, const std::vector<doc::Handle>& handles,
                                             geom::Vec2& base, const MocoroOp& op);
CmdResult<nlohmann::ordered_json> op_mocoro(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::mocoro

namespace engine {

class MocoroCommand : public Command {
 public:
  static constexpr std::size_t kUndoLimit = 1000;
  enum class Phase : std::uint8_t { Selecting, BasePoint, Menu, Move, Copy, Rotate, Scale, Base };

  std::string_view name() const override { return "MOCORO"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;
  std::optional<DragPreview> drag_preview(const Session& session, double x, double y) const override;

  StepResult apply_step(Session& session, const mocoro::MocoroOp& op);
  StepResult undo_step(Session& session);
  std::optional<geom::Affine2> drag_transform(geom::Vec2 cursor) const;

  Phase phase() const { return phase_; }
  geom::Vec2 base_point() const { return base_; }

 private:
  std::vector<doc::Handle> selected_;
  std::vector<std::pair<DrawingPtr, geom::Vec2>> undo_;
  geom::Vec2 base_;
  Phase phase_ = Phase::Selecting;
};

}  // namespace engine
