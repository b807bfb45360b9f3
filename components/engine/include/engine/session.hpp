#pragma once
// The engine's whole working state: open drawings, the running command and its prompt, the message
// history and the session settings. Used from one thread at a time.
#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity.hpp"
#include "engine/command.hpp"
#include "engine/command_error.hpp"
#include "engine/clipboard.hpp"
#include "engine/document.hpp"
#include "engine/guarded_command.hpp"
#include "engine/lisp/evaluation.hpp"
#include "engine/pick.hpp"
#include "engine/point_modifier.hpp"
#include "engine/prompt.hpp"
#include "engine/settings.hpp"
#include "engine/snap/tracking.hpp"
#include "engine/ucs.hpp"
#include "engine/units.hpp"

namespace engine {

struct CatalogEntry;

// The interactive command that runs, with the state it started from.
struct ActiveCommand {
  std::string name;  // catalogue id as started
  std::vector<doc::Handle> selection;
  GuardedPtr command;
  DrawingPtr snapshot;
};

// The view record of a click in the drawing area.
struct ClickContext {
  View view;
  double width_px = 0.0;
  double height_px = 0.0;
};

struct CanvasClick {
  bool has_view = false;
  ClickContext view;
  std::optional<SnapRecord> snap;
  geom::Vec2 raw;
  // With `snap`: the snap is deferred and keeps this curve.
  std::optional<DeferredSnap> deferred;
};

struct LispBaseline {
  DrawingPtr drawing;
  std::vector<doc::Handle> selection;
};

using VoidResult = CmdResult<void>;

// An explicit selection gesture typed at a selection prompt: a window, a crossing window, a fence,
// a window or crossing polygon, or a group by name.
struct SelectionGesture {
  enum class Kind : std::uint8_t { Window, Crossing, Fence, WPolygon, CPolygon, Group };
  Kind kind = Kind::Window;
  std::vector<geom::Vec2> points;

  // "w"/"window", "c"/"crossing", "f"/"fence", "wp"/"wpolygon", "cp"/"cpolygon", "g"/"group" (any
  // case); none for other words.
  static std::optional<SelectionGesture> parse(std::string_view word);
  Prompt prompt() const;
  // Adds a point; true when the gesture is complete (windows after two corners).
  bool add_point(geom::Vec2 p);
};

// RECTANG's options, kept for the next RECTANG of this session (in no drawing and no file).
struct RectangSettings {
  double chamfer1 = 0.0;
  double chamfer2 = 0.0;
  double fillet = 0.0;
  double width = 0.0;
  double elevation = 0.0;
  double thickness = 0.0;
  double rotation = 0.0;  // radians
};

class Session {
 public:
  static constexpr std::size_t kHistoryLimit = 5000;
  static constexpr std::size_t kHistoryTrim = 1000;

  Session();
  Session(Session&&) = default;
  Session& operator=(Session&&) = default;

  // Documents
  std::vector<OpenDocument> documents;
  std::size_t current_document = 0;
  std::uint64_t documents_added = 0;

  // Commands and prompts
  std::optional<ActiveCommand> active_command;
  std::optional<ActiveCommand> suspended_command;
  std::optional<std::string> last_command;
  std::uint64_t command_serial = 0;
  std::uint64_t last_finished_serial = 0;
  bool last_finished_changed = false;
  std::vector<PointModifier> point_modifiers;
  geom::Vec2 last_point;
  std::optional<std::pair<geom::Vec2, geom::Vec2>> last_segment;
  std::optional<ClickContext> click_context;
  bool single_pick = false;
  std::optional<geom::Vec2> window_corner;
  std::optional<SelectionGesture> selection_gesture;
  std::vector<geom::Vec2> temporary_track_points;
  std::optional<std::pair<double, double>> last_relative_polar;  // distance, angle
  std::optional<std::pair<doc::Handle, geom::Vec2>> lisp_pick;
  RectangSettings rectang_settings;
  // The layer-state mask last saved from -LAYER's stAte steps; the next save starts from it.
  std::int64_t layer_state_mask = 2047;

  // Objects cut or copied, ready to paste into any open drawing.
  Clipboard clipboard;
  // The array type -ARRAY offers first: the one chosen last.
  bool classic_array_polar = false;

  // Message history, oldest first
  std::vector<std::string> history;

  // Measurement results
  double last_area = 0.0;
  double last_perimeter = 0.0;
  double last_distance = 0.0;

  // The entity the hover pick found at a point, reused by a hit test at that very point.
  struct Hover {
    geom::Vec2 point;
    doc::Handle handle;
  };
  std::optional<Hover> hover;
  // Acquired tracking points and the last tracking result, kept between cursor frames.
  TrackingState tracking;
  // The tracking alignment the cursor last rested on, for a distance typed along it.
  std::optional<TrackingHover> tracking_hover;
  // Where the pointer is, in world coordinates (kept up to date by the drawing area).
  geom::Vec2 cursor;
  bool script_running = false;

  // Drawing area size in pixels
  double viewport_width_px = 1200.0;
  double viewport_height_px = 800.0;

  Settings settings;

  // MATCHPROP's on/off settings, in their table order; all on in a new session.
  std::array<bool, 15> match_settings = {true, true, true, true, true, true, true, true,
                                         true, true, true, true, true, true, true};

  // Whether HATCH and GRADIENT start by selecting boundary objects rather than picking points.
  bool hatch_select_objects = false;

  // LISP
  std::optional<lisp::LispEvaluation> lisp_eval;
  lisp::Limits lisp_limits;
  bool lisp_startup_loaded = false;
  bool lisp_running = false;
  std::optional<std::uint64_t> lisp_document;
  std::deque<UndoStep> lisp_undo;
  std::deque<UndoStep> lisp_redo;
  std::optional<LispBaseline> lisp_baseline;

  // --- documents ---
  std::size_t add_document(std::string title, doc::Drawing drawing, std::optional<std::string> path = std::nullopt);
  OpenDocument* current();
  const OpenDocument* current() const;
  OpenDocument* document_by_id(std::uint64_t id);
  // The current drawing for editing, copied first when it is shared.
  CmdResult<doc::Drawing*> active_document_mut();
  void set_selection(const std::vector<doc::Handle>& handles);

  // --- messages ---
  void print(std::string_view text);
  void print_owned(std::string text);

  // --- entities ---
  CmdResult<doc::Handle> add_entity_in_space(const std::optional<std::string>& space, doc::Common props,
                                             doc::EntityKind kind);
  VoidResult replace_entity(doc::Handle handle, doc::EntityKind kind);
  // Properties for new entities from the current drawing's header.
  doc::Common new_entity_props() const;

  // --- entity lookup, edit guards, grips and picking ---
  // A copy of the entity from model space or a layout; "no such object" when none holds it.
  CmdResult<doc::Entity> entity_snapshot(doc::Handle handle) const;
  // Whether the entity may not be edited: on a locked layer, or outside a reference edit's working set.
  bool entity_locked(doc::Handle handle) const;
  CmdResult<std::vector<geom::Vec2>> grip_points(doc::Handle handle) const;
  // The entity within the aperture of (x, y) in the space; the hover record answers at its own point.
  CmdResult<PickResult> hit_test(SpaceName space, double x, double y, double aperture) const;
  // The pick box turned into drawing units in the space the user works in.
  PickResult pick_under_cursor(double x, double y) const;

  // --- state for automation ---
  std::vector<std::string> recent_commands(std::size_t count) const;
  nlohmann::ordered_json state_json() const;
  Settings drafting() const;
  // The size of one screen pixel in drawing units.
  double units_per_pixel() const;
  // AUNITS, ANGBASE and ANGDIR of the current drawing with the current UCS's X-axis angle.
  AngleSettings angle_settings() const;

  // --- coordinate systems and spaces ---
  Ucs current_ucs() const;
  Ucs ucs_frame() const;
  std::optional<std::string> current_layout_name() const;

  // --- prompts ---
  std::optional<Prompt> current_prompt() const;
  std::string prompt_text() const;
  bool click_selects_objects() const;

  // --- running by name ---
  CmdResult<nlohmann::ordered_json> run_command(std::string_view name, const nlohmann::ordered_json& args);
  // The checks, guards and undo recording of run_command for a row already found; `name` is the
  // name as the caller gave it.
  CmdResult<nlohmann::ordered_json> run_entry(const CatalogEntry& entry, std::string_view name,
                                              const nlohmann::ordered_json& args);
  void after_operation(const DrawingPtr& before, bool snapshot_taken, std::uint64_t doc_id, bool success_mutates);
  VoidResult guard_finite_result(std::optional<std::uint64_t> doc_id, const DrawingPtr& before,
                                 const std::vector<doc::Handle>& selection_before, std::string_view op_id);

  // --- undo and redo ---
  // The label of the step undone (redone), none when there was nothing to undo (redo).
  CmdResult<std::optional<std::string>> undo_one();
  CmdResult<std::optional<std::string>> redo_one();
  // Records a step made while a LISP routine runs; dropped when no routine runs on the current drawing.
  void record_lisp_step(UndoStep step);
  // After the drawing's own stacks moved during a routine: the routine starts over from here.
  void rebase_lisp_run();
  // One step of the running routine's own queues, or none when they do not apply.
  std::optional<std::string> lisp_undo_redo(bool undo);

  // --- command steps and prompt input ---
  VoidResult input_line(const PromptInput& in);
  VoidResult step_command(const std::optional<PromptInput>& in);
  VoidResult canvas_click(const CanvasClick& click);
  // The object snap a typed snap override finds at the point: the override's modes, the current
  // space, the aperture in drawing units, perpendicular and tangent from the prompt's base point.
  SnapHit override_snap(geom::Vec2 p, std::uint32_t modes) const;
  VoidResult pick_point(double x, double y);
  void resume_suspended();
  void finish_command(ActiveCommand&& ended);
  // Puts the drawing and the selection back as they were when the command started.
  void restore_command_start(const ActiveCommand& ended);
  void cancel_command();

  // --- picking objects ---
  // The answer a selection prompt's command receives for an input: a replacement, the input itself,
  // or none when the session used it up (a window corner, a gesture word...).
  std::optional<PromptInput> pick_objects_input(const PromptInput& in, const Prompt& prompt);
  // A click on an object the canvas found.
  VoidResult pick_handle(doc::Handle handle, bool shift);
  // Pick-first selection by clicking an object.
  void click_select(doc::Handle handle, bool shift);
  // Pick-first selection by clicking in the drawing: an object, or the corners of a window.
  VoidResult click_at(geom::Vec2 point, bool shift);
  // The handles followed by the other members of their selectable groups (PICKSTYLE 1).
  std::vector<doc::Handle> expand_groups(const std::vector<doc::Handle>& handles) const;
  void set_previous_selection(const std::vector<doc::Handle>& handles);
  // The object under the point within the pick aperture, in the current space.
  std::optional<doc::Handle> pick_under_cursor(geom::Vec2 point) const;
  std::optional<doc::Handle> pick_under_cursor_within(geom::Vec2 point, double half) const;

  // --- typed lines and scripts ---
  // One line of the command-line panel: a command and its answers, separated by blanks.
  VoidResult submit_typed_line(std::string_view text);
  // Several answers in one text; in script mode text after an ended command goes on running.
  VoidResult submit_text(std::string_view text, bool script_mode);
  // A script: its lines in order, ";" lines skipped; the first error stops it.
  VoidResult run_script(std::string_view text);

  // --- command line ---
  VoidResult submit_line(std::string_view text);
  bool is_command_name(std::string_view text) const;
  // The LISP-defined command ("C:" + name) of the current drawing, or none.
  std::optional<lisp::LispValue> lisp_command(std::string_view name) const;
  // Runs a LISP-defined command as the one LISP routine of the session.
  CmdResult<std::optional<lisp::LispValue>> run_lisp_command(const lisp::LispValue& function,
                                                             const std::vector<lisp::LispValue>& args, bool cancel);

 private:
  VoidResult start_entry(const CatalogEntry& entry, bool transparent);
  VoidResult run_setvar_line(std::string_view bare, bool transparent);
};

// The text an internal fault carries, else "panic".
std::string fault_message_text(std::exception_ptr fault);

}  // namespace engine
