#pragma once
// The "Select objects" step shared by commands, and a command that selects and then runs one
// operation on the selection.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command.hpp"

namespace engine::cmd {

class SelectionMachine {
 public:
  static constexpr std::size_t kUndoLimit = 1000;

  enum class Outcome : std::uint8_t { KeepGoing, Finished, FinishedEmpty };

  // Starts done with the pick-first selection when PICKFIRST is on and something is selected.
  explicit SelectionMachine(Session& session);
  Outcome feed(Session& session, const PromptInput& in);

  const std::vector<doc::Handle>& selected() const { return selected_; }
  bool done() const { return done_; }
  bool remove_mode() const { return remove_; }
  std::size_t undo_depth() const { return undo_.size(); }
  bool single = false;

 private:
  struct UndoEntry {
    std::vector<doc::Handle> changed;
    bool removal = false;
  };
  void report_total(Session& session) const;
  Outcome finish(Session& session);

  std::vector<doc::Handle> selected_;
  std::deque<UndoEntry> undo_;
  bool done_ = false;
  bool remove_ = false;
};

// Selects objects, then runs the catalogue operation `op` with {"handles": [...]}.
class SelectThenOp : public Command {
 public:
  SelectThenOp(std::string op, std::string name, std::optional<std::string> own_prompt, bool repeat);

  std::string_view name() const override { return name_; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;

  static CmdResult<void> run(std::string_view op, Session& session, const std::vector<doc::Handle>& handles);

 private:
  std::optional<SelectionMachine> machine_;
  std::string op_;
  std::string name_;
  std::optional<std::string> own_prompt_;
  bool repeat_ = false;
};

}  // namespace engine::cmd
