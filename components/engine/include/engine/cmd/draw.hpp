#pragma once
// Drawing new lines: the line operation and the interactive LINE command.
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity.hpp"
#include "engine/cmd/deferred_line.hpp"
#include "engine/command.hpp"

namespace engine::cmd {

// Adds a new entity with the current properties to the current space.
CmdResult<doc::Handle> add_with_current_props(Session& session, doc::EntityKind kind);

// {points: [[x,y],...], closed?: bool} -> {handles: [...]}
CmdResult<nlohmann::ordered_json> line_op(Session& session, const nlohmann::ordered_json& args);

class LineCommand : public Command {
 public:
  std::string_view name() const override { return "LINE"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;

  const std::vector<geom::Vec2>& points() const { return points_; }

 private:
  StepResult add_segment(Session& session, geom::Vec2 a, geom::Vec2 b);
  // Ends the line whose first point was a deferred pick, at a point or another deferred pick.
  StepResult finish_deferred_first(Session& session, const PointOrDeferred& second);
  StepResult take_point(Session& session, geom::Vec2 p);

  std::optional<PickedDeferred> pending_;  // a deferred first point, not resolved yet
  std::vector<geom::Vec2> points_;
  std::vector<doc::Handle> handles_;
};

}  // namespace engine::cmd
