#pragma once
// Hatch settings, boundaries from closed objects or around a picked point, hatch creation, and the
// interactive HATCH and GRADIENT command.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity_kinds.hpp"
#include "engine/command.hpp"

namespace engine::hatch {

struct HatchSettings {
  std::string pattern = "ANSI31";
  std::optional<doc::Gradient> gradient;
  double scale = 1.0;
  double angle = 0.0;  // radians
  geom::Vec2 origin;
  bool associative = true;
  bool separate = false;
  int origin_mode = 0;  // 0 the origin, 1 bottom left, 2 bottom right, 3 top right, 4 top left, 5 centre

  // From the drawing's HP* variables, overridden by the request's keys; the gradient form on request.
  static HatchSettings from_request(const Session& session, const nlohmann::ordered_json* request, bool gradient);
};

using Loops = std::vector<doc::HatchLoop>;

// The loops of the closed objects among the handles: closed polylines and circles.
CmdResult<Loops> boundaries_from_objects(const Session& session, const std::vector<doc::Handle>& handles);
// The smallest closed object of the current space around the point.
CmdResult<Loops> pick_boundary(const Session& session, geom::Vec2 point);
doc::Hatch build_hatch(const Session& session, const HatchSettings& settings, const Loops& loops);
CmdResult<std::vector<doc::Handle>> create_hatches(Session& session, const HatchSettings& settings,
                                                   const std::vector<Loops>& groups);

enum class Setting : std::uint8_t { None, Pattern, Scale, Angle, Origin };
// Whether the answer was accepted; the setting and its HP* variable change when it was.
CmdResult<bool> apply_setting(Session& session, HatchSettings& settings, Setting which, std::string_view answer);

class HatchCommand : public Command {
 public:
  HatchCommand(HatchSettings settings, bool gradient, bool select_objects)
      : settings_(std::move(settings)), gradient_(gradient), select_objects_(select_objects) {}
  std::string_view name() const override { return gradient_ ? "GRADIENT" : "HATCH"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;

 private:
  StepResult main_input(Session& session, const PromptInput& in);
  StepResult sub_input(Session& session, const PromptInput& in);

  HatchSettings settings_;
  std::vector<Loops> groups_;
  bool gradient_ = false;
  bool chain_ = false;
  bool select_objects_ = false;
  Setting sub_ = Setting::None;
};

}  // namespace engine::hatch
