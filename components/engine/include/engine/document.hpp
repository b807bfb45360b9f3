#pragma once
// One open drawing with its selection, views and undo stacks.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.hpp"
#include "doc/handle.hpp"
#include "geom/types.hpp"

namespace engine {

using DrawingPtr = std::shared_ptr<const doc::Drawing>;

// One undo entry: the label, and the selection and drawing as they were before the change.
struct UndoStep {
  std::string label;
  std::vector<doc::Handle> selection;
  DrawingPtr drawing;
};

// The view of one layout: centre, height and twist (radians).
struct View {
  geom::Vec2 center{6.0, 4.5};
  double height = 10.0;
  double twist = 0.0;
  friend bool operator==(const View&, const View&) = default;
};

// A view stored for a layout (none: model space).
struct SavedView {
  std::optional<std::string> layout;
  View view;
};

// The Block Editor's state: the block being edited, the outer drawing kept while editing, and the
// drawing the editor started from.
struct BlockEditState {
  std::string block_name;
  DrawingPtr outer;
  DrawingPtr start;
};

// The floating viewport of the current layout that work happens in, with its paper-space size.
struct FloatingViewport {
  doc::Handle handle;
  double width = 0.0;
  double height = 0.0;
};

// One object removed by the last recorded erase, with its neighbours in draw order at that time.
struct ErasedRecord {
  std::optional<doc::Handle> prev;
  std::optional<doc::Handle> next;
  std::optional<std::string> layout;  // none: model space
  doc::EntityPtr entity;
};

enum class UndoControl : std::uint8_t { All = 0, None = 1, One = 2 };

struct OpenDocument {
  static constexpr std::size_t kUndoLimit = 2000;
  static constexpr std::size_t kMarkLimit = 1000;

  DrawingPtr drawing;
  DrawingPtr saved_drawing;
  std::string title;
  std::optional<std::string> path;
  std::optional<std::string> layout;  // none: model space
  bool viewport_mode = false;
  std::optional<doc::Handle> active_viewport;
  std::vector<doc::Handle> selection;
  std::vector<doc::Handle> previous_selection;
  std::vector<UndoStep> undo;
  std::vector<UndoStep> redo;
  std::vector<std::size_t> undo_marks;
  std::optional<std::size_t> undo_group;  // depth at which the open group began
  bool undo_auto = true;
  bool undo_combine = true;
  bool undo_layer = true;
  UndoControl undo_control = UndoControl::All;
  std::vector<SavedView> views;
  std::uint64_t revision = 1;
  std::uint64_t id = 0;
  std::optional<BlockEditState> block_editor;
  bool tilted_ucs_warned = false;  // the tilted-UCS note was shown for this drawing
  bool binary = false;  // its file is binary DXF: a quick save keeps that form
  std::string fonts_notice;  // the non-portable fonts the last save listed, so the notice is not repeated
  // What the last recorded erase removed, for OOPS; kept outside the undo steps.
  std::vector<ErasedRecord> last_erased;

  // A fresh document around the drawing: not dirty, empty stacks, revision 1, a new id, model space.
  static OpenDocument make(doc::Drawing drawing, std::string title, std::optional<std::string> path);

  // Dirty when the drawing is not the very object last loaded or saved.
  bool dirty() const;
  // The active floating viewport of the current paper layout, or none.
  std::optional<FloatingViewport> floating_viewport() const;
  // The view of the current layout (through the active floating viewport when there is one);
  // (6, 4.5) high 10 when none is stored.
  View current_view() const;
  // Sets the view of the current layout, or of the active floating viewport, and stores it.
  void set_view(const View& view);
  // Pushes an undo step under the document's undo control and the step limit; empties redo.
  void push_undo(UndoStep step);
  // Puts the step's drawing in, empties the selection and returns the inverse step. A current
  // layout the restored drawing lacks follows its renamed counterpart (same tab order) or falls back
  // to model space; the stored model-space view's twist is applied to the restored drawing.
  UndoStep apply_step(UndoStep step);
  // Makes the drawing's "*Active" viewport configuration carry the view's twist: one full-window
  // tile when the twist is not 0, none when it is; a tiled model view is left alone.
  void sync_model_twist(const View& view);
  // Undo or redo of one step taken off one list: the result goes onto the other list.
  UndoStep restore_undo_step(UndoStep step) { return apply_step(std::move(step)); }
  // Closes the open group, merging its steps into one labelled "Group"; false when none was open.
  bool end_undo_group();
  // All keeps everything; None and One drop the marks, the open group and the redo list, then None
  // empties the undo list and One keeps only its newest step.
  void set_undo_control(UndoControl control);
  // A mark at the current undo depth (marks left above it by undoing are dropped); the mark count.
  std::size_t add_undo_mark();
  // Marks not above the current undo depth: the ones UNDO Back can still reach.
  std::size_t usable_undo_marks() const;
  // The selection limited to the objects of the active floating viewport's space.
  std::vector<doc::Handle> filter_to_active_viewport() const;
  // Shown by the drawing and not hidden by the active floating viewport's frozen layers.
  bool entity_visible(const doc::Entity& entity) const;
  std::vector<doc::Handle> filter_to_active_viewport(const std::vector<doc::Handle>& handles) const;
  // Entities in model space plus every layout's paper space.
  std::uint64_t entity_count() const;
  nlohmann::ordered_json summary_json(std::size_t index, bool active) const;
};

}  // namespace engine
