#pragma once
// The interactive DRAWORDER command: objects, then the ordering option, then reference objects for
// above and under.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/cmd/machines.hpp"
#include "engine/cmd/transform/draworder.hpp"
#include "engine/command.hpp"

namespace engine {

class DrawOrderCommand : public Command {
 public:
  explicit DrawOrderCommand(std::optional<draworder::Order> preset = std::nullopt) : preset_(preset) {}
  std::string_view name() const override { return "DRAWORDER"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;

 private:
  StepResult chosen(Session& session, draworder::Order order);
  StepResult apply(Session& session, const std::vector<doc::Handle>& references);

  std::optional<cmd::SelectionMachine> selector_;
  std::vector<doc::Handle> targets_;
  int phase_ = 0;
  draworder::Order order_ = draworder::Order::Back;
  std::optional<draworder::Order> preset_;
};

}  // namespace engine
