#pragma once
// The interface of every interactive command, driven by the session one step at a time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"
#include "engine/command_error.hpp"
#include "engine/prompt.hpp"
#include "geom/types.hpp"

namespace engine {

class Session;

enum class Step : std::uint8_t { Continue, Done, Cancelled };
using StepResult = CmdResult<Step>;

// Objects dragged at the cursor: drawn with the transform, plus extra geometry (a rubber band).
struct DragPreview {
  std::vector<doc::Handle> handles;
  std::vector<doc::EntityKind> extras;
  geom::Affine2 transform;
};

// In-place text editing state read by the multiline-text editor.
struct TextEditorState {
  std::string text;
  geom::Vec3 insert;
};

// A scene the canvas shows instead of the drawing: objects of the drawing and generated entities.
struct ViewOverride {
  std::vector<doc::Handle> handles;
  std::vector<doc::Entity> generated;
};

class Command {
 public:
  virtual ~Command() = default;
  // Upper-case display name ("LINE", "SETVAR", "-LAYER").
  virtual std::string_view name() const = 0;
  virtual Prompt prompt(const Session& session) const = 0;
  virtual StepResult input(Session& session, const PromptInput& in) = 0;
  virtual StepResult start(Session&) { return Step::Continue; }
  virtual void cancel(Session&) {}
  virtual std::vector<doc::EntityKind> preview(const Session&, double, double) const { return {}; }
  virtual std::vector<doc::Entity> preview_edits(const Session&, double, double) const { return {}; }
  virtual std::optional<DragPreview> drag_preview(const Session&, double, double) const { return std::nullopt; }
  virtual std::optional<TextEditorState> text_editor_state(const Session&) const { return std::nullopt; }
  virtual std::optional<ViewOverride> view_override(const Session&) const { return std::nullopt; }
};

}  // namespace engine
