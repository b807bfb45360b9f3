#pragma once
// The wrapper every running command lives in: a fault inside any of its operations stays inside,
// and the command then ends cleanly with an internal error instead of taking the program down.
#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/catalog.hpp"
#include "engine/command.hpp"
#include "engine/point_modifier.hpp"

namespace engine {

class GuardedCommand : public Command {
 public:
  static constexpr const char* kInternalErrorPrompt = "Internal error; press Enter to end the command";

  explicit GuardedCommand(std::shared_ptr<Command> command) : inner_(std::move(command)) {}
  // Builds the row's interactive command and wraps it; a fault while building becomes an
  // internal error naming the row.
  static CmdResult<std::unique_ptr<GuardedCommand>> construct(std::string_view id, const CommandMaker& make,
                                                              const Session& session);

  std::string_view name() const override { return inner_->name(); }
  // The wrapped command, for callers that know its type.
  Command& inner() const { return *inner_; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;
  void cancel(Session& session) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;
  std::vector<doc::Entity> preview_edits(const Session& session, double x, double y) const override;
  std::optional<DragPreview> drag_preview(const Session& session, double x, double y) const override;
  std::optional<TextEditorState> text_editor_state(const Session& session) const override;
  std::optional<ViewOverride> view_override(const Session& session) const override;

  // Set once a display operation faulted: "panic in prompt" or "panic in preview".
  const char* fault_label() const { return label_; }
  // The internal error of a fault inside cancel, taken once.
  std::optional<CommandError> take_cancel_fault() { return std::exchange(cancel_fault_, std::nullopt); }

 private:
  std::string lower_name() const;
  void mark_display_fault(const char* label, std::exception_ptr fault) const;
  std::string display_fault_text() const;
  template <class R, class F>
  R display(const char* label_on_fault, F&& op) const;

  std::shared_ptr<Command> inner_;
  mutable const char* label_ = nullptr;
  mutable std::string fault_text_;
  std::optional<CommandError> cancel_fault_;
};

// Owns the running command, always inside a GuardedCommand: a command handed over bare is wrapped.
class GuardedPtr {
 public:
  GuardedPtr() = default;
  template <class C>
    requires std::derived_from<C, Command>
  GuardedPtr(std::unique_ptr<C> command) : ptr_(wrap(std::unique_ptr<Command>(std::move(command)))) {}

  GuardedCommand* operator->() const { return ptr_.get(); }
  GuardedCommand& operator*() const { return *ptr_; }
  GuardedCommand* get() const { return ptr_.get(); }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  static std::unique_ptr<GuardedCommand> wrap(std::unique_ptr<Command> command);
  std::unique_ptr<GuardedCommand> ptr_;
};

// The prompt shown after a display operation of a command faulted.
Prompt internal_error_prompt();

// The command's prompt rewritten for the pending point modifiers (the newest wins).
Prompt apply_modifier_prompts(Prompt prompt, const std::vector<PointModifier>& modifiers);

// "X", "Y", "Z" for the axes whose flag equals `wanted`, in that order.
std::string filter_prompt_letters(bool x, bool y, bool z, bool wanted);

}  // namespace engine
