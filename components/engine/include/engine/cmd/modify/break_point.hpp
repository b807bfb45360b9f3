#pragma once
// BREAKATPOINT: one object split in two at a point, as an interactive command and as an operation.
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "engine/session.hpp"

namespace engine::breaking {

inline constexpr const char* kSchema = "{handle, at} \u2192 {handles: the object (kept, reshaped) then the new piece}";

// The object reshaped to the part before the point and a new object for the part after it.
CmdResult<std::vector<doc::Handle>> break_at_point(Session& session, doc::Handle handle, double x, double y);
// The object under the point, made the selection; none (with a printed reason) when there is none.
CmdResult<std::optional<doc::Handle>> pick_object_for_break(Session& session, double x, double y);
CmdResult<nlohmann::ordered_json> break_at_point_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::breaking

namespace engine {

class BreakAtPointCommand : public Command {
 public:
  std::string_view name() const override { return "BREAKATPOINT"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  void cancel(Session& session) override;

 private:
  std::optional<doc::Handle> chosen_;
};

}  // namespace engine
