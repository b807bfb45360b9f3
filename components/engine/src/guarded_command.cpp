#include "engine/guarded_command.hpp"

#include <fmt/format.h>

#include "engine/session.hpp"

namespace engine {

namespace {
constexpr const char* kPanicInPrompt = "panic in prompt";
constexpr const char* kPanicInPreview = "panic in preview";

// Drops what a modifier prompt does not keep of the command's prompt.
void strip_choices(Prompt& p) {
  p.keywords.clear();
  p.default_value.reset();
}

void staged(Prompt& p, const std::optional<geom::Vec2>& stored, const char* first, const char* second) {
  strip_choices(p);
  p.base_point = stored;
  p.message = stored ? second : first;
}
}  // namespace

std::unique_ptr<GuardedCommand> GuardedPtr::wrap(std::unique_ptr<Command> command) {
  if (!command) return nullptr;
  if (auto* guarded = dynamic_cast<GuardedCommand*>(command.get())) {
    command.release();
    return std::unique_ptr<GuardedCommand>(guarded);
  }
  return std::make_unique<GuardedCommand>(std::shared_ptr<Command>(std::move(command)));
}

Prompt internal_error_prompt() {
  Prompt p;
  p.message = GuardedCommand::kInternalErrorPrompt;
  p.accepts_text = 1;
  p.enter_flag = 1;
  return p;
}

std::string filter_prompt_letters(bool x, bool y, bool z, bool wanted) {
  std::string out;
  if (x == wanted) out += 'X';
  if (y == wanted) out += 'Y';
  if (z == wanted) out += 'Z';
  return out;
}

Prompt apply_modifier_prompts(Prompt p, const std::vector<PointModifier>& modifiers) {
  for (const auto& m : modifiers) {
    if (auto* from = std::get_if<modifier::From>(&m)) {
      staged(p, from->base, "Base point", "<Offset>");
    } else if (auto* mid = std::get_if<modifier::MidBetween>(&m)) {
      staged(p, mid->first, "First point of mid", "Second point of mid");
    } else if (auto* f = std::get_if<modifier::Filter>(&m)) {
      Prompt q;
      q.base_point = p.base_point;
      q.accepts_point = 1;
      q.enter_flag = 1;
      q.message = f->stored ? "(need " + filter_prompt_letters(f->x, f->y, f->z, false) + ")"
                            : "." + filter_prompt_letters(f->x, f->y, f->z, true) + " of";
      p = std::move(q);
    } else if (auto* so = std::get_if<modifier::SnapOverride>(&m)) {
      if (so->modes != 0) p.message = std::string(snap_mode_name(so->modes)) + " of";
    } else if (std::holds_alternative<modifier::TempTrackPoint>(m)) {
      strip_choices(p);
      p.base_point.reset();
      p.message = "Specify temporary OTRACK point";
    } else if (auto* t = std::get_if<modifier::Tracking>(&m)) {
      staged(p, t->point, "First tracking point", "Next point (Press ENTER to end tracking)");
    }
  }
  return p;
}

CmdResult<std::unique_ptr<GuardedCommand>> GuardedCommand::construct(std::string_view id, const CommandMaker& make,
                                                                     const Session& session) {
  CmdResult<std::unique_ptr<Command>> made = std::unexpected(CommandError::internal(id, "panic"));
  try {
    made = make(session);
  } catch (...) {
    return std::unexpected(CommandError::internal(id, fault_message_text(std::current_exception())));
  }
  if (!made) return std::unexpected(made.error());
  return std::make_unique<GuardedCommand>(std::shared_ptr<Command>(std::move(*made)));
}

void GuardedCommand::mark_display_fault(const char* label, std::exception_ptr fault) const {
  label_ = label;
  const std::string text = fault_message_text(fault);
  if (text != "panic") fault_text_ = text;
}

std::string GuardedCommand::display_fault_text() const {
  // The label says where it happened; the fault's own text, when it has one, says what.
  return fault_text_.empty() ? std::string(label_) : std::string(label_) + ": " + fault_text_;
}

std::string GuardedCommand::lower_name() const {
  std::string out;
  try {
    out = std::string(inner_->name());
  } catch (...) {
    out = "command";
  }
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

Prompt GuardedCommand::prompt(const Session& session) const {
  if (label_) return internal_error_prompt();
  Prompt p;
  try {
    p = inner_->prompt(session);
  } catch (...) {
    mark_display_fault(kPanicInPrompt, std::current_exception());
    return internal_error_prompt();
  }
  if (session.point_modifiers.empty()) return p;
  return apply_modifier_prompts(std::move(p), session.point_modifiers);
}

StepResult GuardedCommand::input(Session& session, const PromptInput& in) {
  if (label_) return std::unexpected(CommandError::internal(lower_name(), display_fault_text()));
  try {
    return inner_->input(session, in);
  } catch (...) {
    return std::unexpected(CommandError::internal(lower_name(), fault_message_text(std::current_exception())));
  }
}

StepResult GuardedCommand::start(Session& session) {
  try {
    return inner_->start(session);
  } catch (...) {
    return std::unexpected(CommandError::internal(lower_name(), fault_message_text(std::current_exception())));
  }
}

void GuardedCommand::cancel(Session& session) {
  if (label_) return;
  try {
    inner_->cancel(session);
  } catch (...) {
    CommandError err = CommandError::internal(lower_name(), fault_message_text(std::current_exception()));
    session.print(err.fmt());
    cancel_fault_ = std::move(err);
  }
}

// Runs a display operation of the wrapped command; a fault sets the label and yields `R{}`.
template <class R, class F>
R GuardedCommand::display(const char* label_on_fault, F&& op) const {
  if (label_) return R{};
  try {
    return op();
  } catch (...) {
    mark_display_fault(label_on_fault, std::current_exception());
    return R{};
  }
}

std::vector<doc::EntityKind> GuardedCommand::preview(const Session& session, double x, double y) const {
  return display<std::vector<doc::EntityKind>>(kPanicInPreview, [&] { return inner_->preview(session, x, y); });
}

std::vector<doc::Entity> GuardedCommand::preview_edits(const Session& session, double x, double y) const {
  return display<std::vector<doc::Entity>>(kPanicInPreview, [&] { return inner_->preview_edits(session, x, y); });
}

std::optional<DragPreview> GuardedCommand::drag_preview(const Session& session, double x, double y) const {
  return display<std::optional<DragPreview>>(kPanicInPreview, [&] { return inner_->drag_preview(session, x, y); });
}

std::optional<TextEditorState> GuardedCommand::text_editor_state(const Session& session) const {
  return display<std::optional<TextEditorState>>(kPanicInPrompt, [&] { return inner_->text_editor_state(session); });
}

std::optional<ViewOverride> GuardedCommand::view_override(const Session& session) const {
  return display<std::optional<ViewOverride>>(kPanicInPreview, [&] { return inner_->view_override(session); });
}

}  // namespace engine
