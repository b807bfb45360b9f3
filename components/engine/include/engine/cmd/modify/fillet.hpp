#pragma once
// FILLET and CHAMFER of two objects and of every corner of one polyline, and their JSON operations.
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd/modify2/fillet_pline.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"

namespace engine::fillet {

inline constexpr const char* kFilletSchema =
    "{h1, p1, h2, p2, radius?, trim?: bool} (lines, arcs, circles) | {handle, polyline: true, radius?}";
inline constexpr const char* kChamferSchema =
    "{h1, p1, h2, p2, d1?, d2? | length, angle (degrees), trim?: bool} | {handle, polyline: true, d1?, d2? | length, "
    "angle}";

// A fillet (no chamfer settings) or chamfer of two picked objects; the new arc or line, if any.
CmdResult<std::optional<doc::Handle>> fillet_pair(Session& session, doc::Handle first, geom::Vec2 first_pick,
                                                  doc::Handle second, geom::Vec2 second_pick, double radius,
                                                  const std::optional<ChamferSettings>& chamfer, bool trim);
// Every eligible corner of a 2D polyline; the number of corners treated.
CmdResult<std::size_t> fillet_polyline(Session& session, doc::Handle handle, double radius);
CmdResult<std::size_t> chamfer_polyline(Session& session, doc::Handle handle, const ChamferSettings& chamfer);

CmdResult<nlohmann::ordered_json> fillet_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> chamfer_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::fillet

namespace engine {

class FilletCommand : public Command {
 public:
  enum class Pending : std::uint8_t { None, TrimMode, Method, Length, Angle, First, Second };

  explicit FilletCommand(bool chamfer) : chamfer_(chamfer) {}
  std::string_view name() const override { return chamfer_ ? "CHAMFER" : "FILLET"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;

 private:
  StepResult number(Session& session, const PromptInput& in);
  StepResult option(Session& session, const PromptInput& in);
  StepResult keyword(Session& session, const std::string& k);
  StepResult pick(Session& session, geom::Vec2 p);
  StepResult finish(Session& session, DrawingPtr before);
  CmdResult<void> set_real(Session& session, std::string_view name, double v);

  bool chamfer_ = false;
  std::optional<std::pair<doc::Handle, geom::Vec2>> first_;
  std::vector<DrawingPtr> snapshots_;
  bool polyline_ = false;
  bool multiple_ = false;
  Pending pending_ = Pending::None;
};

}  // namespace engine
