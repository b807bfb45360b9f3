#pragma once
// CHPROP: common properties of selected objects changed from the command line, one question at a
// time, each showing the value the objects share; inside CHANGE also the elevation.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/cmd/machines.hpp"
#include "engine/command.hpp"

namespace engine::chprop {

// Sets the elevation and reports objects with differing z and hatches that lost associativity.
StepResult apply_elevation(Session& session, const std::vector<doc::Handle>& handles, double z);

class ChpropCommand : public Command {
 public:
  explicit ChpropCommand(bool with_elevation = false, std::vector<doc::Handle> selection = {});
  std::string_view name() const override { return "CHPROP"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;

  enum class Phase : std::uint8_t {
    AskProperty = 0,
    AskColor,
    AskTrueColor,
    AskLayer,
    AskLinetype,
    AskLinetypeScale,
    AskLineweight,
    AskThickness,
    AskTransparency,
    AskElevation,
    Selecting = 255,
  };

 private:
  void keep_unlocked(Session& session);
  std::string common(const Session& session) const;
  StepResult answer(Session& session, const std::string& text);
  StepResult set(Session& session, const char* key, nlohmann::ordered_json value);

  std::optional<double> pending_elevation_;
  std::optional<cmd::SelectionMachine> selector_;
  std::vector<doc::Handle> selection_;
  bool with_elevation_ = false;
  Phase phase_ = Phase::Selecting;
};

}  // namespace engine::chprop
