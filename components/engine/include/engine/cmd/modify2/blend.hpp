#pragma once
// BLEND: a tangent (cubic) or smooth (quintic) spline joining the ends of two open curves, as an
// interactive command and as the `blend` operation.
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "engine/session.hpp"

namespace engine::blend {

// An end of a curve and the unit direction pointing out of the curve there.
struct CurveEnd {
  geom::Vec2 point;
  geom::Vec2 direction;
};

std::optional<CurveEnd> end_tangent(const doc::Entity& entity, geom::Vec2 pick);
CmdResult<doc::Handle> blend_curves(Session& session, doc::Handle first, geom::Vec2 first_pick, doc::Handle second,
                                    geom::Vec2 second_pick, bool smooth);
CmdResult<nlohmann::ordered_json> op_blend(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::blend

namespace engine {

class BlendCommand : public Command {
 public:
  std::string_view name() const override { return "BLEND"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;

 private:
  std::optional<std::pair<doc::Handle, geom::Vec2>> first_;
  bool smooth_ = false;
  bool asking_ = false;
};

}  // namespace engine
