#pragma once
// MATCHPROP: copying properties of one source object onto destination objects under fifteen settings.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd/machines.hpp"
#include "engine/command.hpp"

namespace engine {
class Session;
}

namespace engine::matchprop {

// color, layer, linetype, ltscale, lineweight, transparency, thickness, plotStyle, dimension, text,
// hatch, polyline, viewport, table, multileader.
using MatchSettings = std::array<bool, 15>;
inline constexpr MatchSettings kAllOn = {true, true, true, true, true, true, true, true,
                                         true, true, true, true, true, true, true};

CmdResult<std::uint64_t> apply(Session& session, doc::Handle source, const std::vector<doc::Handle>& destinations,
                               const MatchSettings& settings);
CmdResult<nlohmann::ordered_json> operation(Session& session, const nlohmann::ordered_json& args);
CmdResult<MatchSettings> parse_properties(const nlohmann::ordered_json& value);
// Sets the flag of the row the name matches (a JSON key or a keyword, any case); whether one did.
bool set_setting(MatchSettings& settings, std::string_view name, bool value);
std::string settings_text(const MatchSettings& settings);

class MatchpropCommand : public Command {
 public:
  std::string_view name() const override { return "MATCHPROP"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;

 private:
  void take_source(Session& session, doc::Handle h);
  std::optional<doc::Handle> source_;
  int phase_ = 0;
};

}  // namespace engine::matchprop
