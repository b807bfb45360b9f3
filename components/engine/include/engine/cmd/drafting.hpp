#pragma once
// Drafting toggles, isometric drafting, object snaps and the system-variable operations.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "engine/command_error.hpp"
#include "engine/settings.hpp"

namespace engine::settings {

// Sets a flag from {"on": bool}, else inverts it; raises the drawing's revision; {"on", "message"}.
nlohmann::ordered_json toggle_flag(Session& session, const nlohmann::ordered_json& args, bool Settings::*flag,
                           std::string_view label);

}  // namespace engine::settings

namespace engine::cmd {

CmdResult<nlohmann::ordered_json> isodraft_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> isoplane_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> osnap_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> setvar_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> getvar_op(Session& session, const nlohmann::ordered_json& args);
// Snap and grid spacing, polar angle (degrees) and grid major lines; answers the settings in force.
CmdResult<nlohmann::ordered_json> dsettings_op(Session& session, const nlohmann::ordered_json& args);

// Text of a JSON value for printing: strings bare, arrays joined by ",", anything else compact JSON.
std::string json_value_to_text(const nlohmann::ordered_json& value);

// ISODRAFT and ISOPLANE: one keyword step that runs their operation with the answer as the plane.
class IsoCommand : public Command {
 public:
  explicit IsoCommand(bool plane_only) : plane_only_(plane_only) {}
  std::string_view name() const override { return plane_only_ ? "ISOPLANE" : "ISODRAFT"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;

 private:
  bool plane_only_;
};

// SETVAR: asks for a variable name, then for its new value.
class SetvarCommand : public Command {
 public:
  std::string_view name() const override { return "SETVAR"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;

 private:
  std::optional<std::string> variable_;
};

}  // namespace engine::cmd
