#pragma once
// The stAte steps of -LAYER: saving, restoring, editing, renaming and deleting layer states, with the
// property mask toggled by keyword.
#include <cstdint>
#include <string>

#include "engine/command.hpp"
#include "engine/prompt.hpp"

namespace engine {
class Session;
}

namespace engine::cmd {

class LayerStatePrompt {
 public:
  Prompt prompt() const;
  // Done: the steps are finished and -LAYER asks for its own option again.
  StepResult input(Session& session, const PromptInput& in);

 private:
  enum class Step : std::uint8_t { Options, SaveName, ActionName, RenameTo, EditMask };
  enum class Action : std::uint8_t { Restore, Edit, Rename, Delete };
  void print_mask(Session& session) const;

  Step step_ = Step::Options;
  Action action_ = Action::Restore;
  std::string name_;
  std::int64_t mask_ = 2047;
  bool editing_ = false;
};

// "Layer state", a rule, then the state names sorted ignoring ASCII case.
void list_layer_states(Session& session);

}  // namespace engine::cmd
