#pragma once
// PEDIT's Multiple mode: the same options applied to a list of polylines at once, with an Undo of its
// own that restores whole drawings.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/cmd/machines.hpp"
#include "engine/command.hpp"
#include "engine/document.hpp"

namespace engine::pedit {

// The option an answer names: its one-letter or full form ("edit vertex", "ltype gen"); none otherwise.
std::optional<std::string> option_of(std::string_view answer);
// Enter and "y"/"yes" are yes, "n"/"no" are no; anything else fails with "Enter Yes or No.".
CmdResult<bool> parse_yes_no(const PromptInput& in);

class MultiMode {
 public:
  static constexpr std::size_t kUndoLimit = 64;

  // Starts with a selection seeded from the pick-first selection.
  StepResult begin(Session& session);
  Prompt prompt() const;
  StepResult input(Session& session, const PromptInput& in);

  const std::vector<doc::Handle>& list() const { return list_; }

 private:
  enum class Step : std::uint8_t { Select, Convert, Options, Width, Fuzz };
  struct Snapshot {
    DrawingPtr drawing;
    std::vector<doc::Handle> list;
    std::map<doc::Handle, std::vector<geom::PolyVertex>> frames;
  };

  StepResult take_selection(Session& session, const std::vector<doc::Handle>& handles);
  StepResult convert(Session& session, bool yes);
  StepResult options(Session& session, const std::string& option);
  StepResult join_all(Session& session, double fuzz);
  void push_undo(const Session& session);
  void prune(const Session& session);
  // Drops the handles no longer in model space or a layout.
  static void prune_list(const Session& session, std::vector<doc::Handle>& list);
  CmdResult<void> apply(Session& session, std::string_view option, const nlohmann::ordered_json& args);
  CmdResult<void> apply_keeping_frame(Session& session, std::string_view option);
  CmdResult<void> decurve(Session& session);
  StepResult undo(Session& session);
  StepResult go(Step step) {
    step_ = step;
    return engine::Step::Continue;
  }

  Step step_ = Step::Select;
  std::optional<cmd::SelectionMachine> selection_;
  std::vector<doc::Handle> list_;
  std::map<doc::Handle, std::vector<geom::PolyVertex>> frames_;
  std::deque<Snapshot> undo_;
};

}  // namespace engine::pedit
