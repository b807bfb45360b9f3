#pragma once
// TRIM and EXTEND: cutting objects at cutting edges and lengthening them to boundary edges, one
// object at a pick, along a fence or inside a crossing window.
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "engine/session.hpp"

namespace engine::trimextend {

inline constexpr const char* kTrimSchema =
    "{handle, pick: [x,y]} | {fence: [[x,y],...]} | {crossing: [[x,y],[x,y]]}; edges?: [hex] (default: every object; "
    "a polyline that is one of them, or every object in Standard mode, also cuts itself at its vertices and "
    "crossings), edgeMode?: \"extend\"|\"none\", mode?: \"quick\"|\"standard\" → {handles: the object (kept, "
    "reshaped) then the new pieces; none when it was erased} (pick) | {trimmed} (fence, crossing). For handle+pick: "
    "handle is the object to trim; pick selects the portion of that object to remove (normally a point on it, away "
    "from a cutting intersection); edges are the cutting edges. The JSON default is standard mode.";
inline constexpr const char* kExtendSchema =
    "{handle, pick: [x,y]} | {fence: [[x,y],...]} | {crossing: [[x,y],[x,y]]}; edges?: [hex], edgeMode?: "
    "\"extend\"|\"none\". For handle+pick: handle is the object to extend; pick points toward the boundary to extend "
    "to (normally a point on that boundary), selecting the nearer end of the object (of an open polyline, the end on "
    "the pick's side of its middle parameter); edges are the boundary edges, and the nearest forward intersection is "
    "used.";

struct EdgeOptions {
  std::optional<std::vector<doc::Handle>> edges;  // none: every object of the current space
  bool extend_edges = false;
};

// One object cut at the pick: the object's handle first (reshaped) and then its new pieces.
CmdResult<std::vector<doc::Handle>> trim_at_pick(Session& session, doc::Handle handle, geom::Vec2 pick,
                                                 const EdgeOptions& edges);
// The end of the object nearer the pick lengthened to the nearest edge ahead.
CmdResult<void> extend_at_pick(Session& session, doc::Handle handle, geom::Vec2 pick, const EdgeOptions& edges);

CmdResult<std::vector<doc::Handle>> pick_trim_extend(Session& session, doc::Handle handle, geom::Vec2 pick,
                                                     bool extend, const EdgeOptions& edges, bool quick);
CmdResult<std::size_t> fence_trim_extend(Session& session, const std::vector<geom::Vec2>& fence, bool extend,
                                         const EdgeOptions& edges, bool quick);
CmdResult<std::size_t> crossing_trim_extend(Session& session, geom::Vec2 first, geom::Vec2 second, bool extend,
                                            const EdgeOptions& edges, bool quick);
CmdResult<nlohmann::ordered_json> trim_extend_json(Session& session, const nlohmann::ordered_json& args, bool extend);

}  // namespace engine::trimextend

namespace engine {

class TrimExtendCommand : public Command {
 public:
  enum class Step : std::uint8_t {
    PickObject,
    SelectEdges,
    FencePoints,
    QuickFence,
    CrossingCorners,
    ModeOption,
    ProjectOption,
    EdgeOption,
    EraseObjects
  };

  explicit TrimExtendCommand(bool extend) : extend_(extend) {}
  std::string_view name() const override { return extend_ ? "EXTEND" : "TRIM"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;
  Step step() const { return step_; }

 private:
  trimextend::EdgeOptions options(const Session& session) const;
  void select_edges_again(Session& session);
  StepResult pick_object(Session& session, const PromptInput& in);
  StepResult option(Session& session, const PromptInput& in);
  StepResult erase_listed(Session& session);
  // Runs one change; a failure is printed and the drawing before a change is kept for Undo.
  template <class F>
  void attempt(Session& session, F&& change);
  StepResult undo_one(Session& session);

  bool extend_ = false;
  Step step_ = Step::PickObject;
  std::optional<std::vector<doc::Handle>> edges_;
  std::vector<geom::Vec2> points_;
  std::vector<doc::Handle> listed_;
  std::vector<DrawingPtr> undo_;
};

}  // namespace engine
