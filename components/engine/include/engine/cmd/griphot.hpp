#pragma once
// GRIP: hot-grip editing. Grips of selected objects are made hot and dragged in the stretch, move,
// rotate, scale and mirror modes, with a base point, copies (with their own undo), a reference
// angle or length, and the options of a single hot polyline, arc or line grip.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/command.hpp"
#include "engine/grip_groups.hpp"
#include "engine/grips.hpp"
#include "engine/session.hpp"

namespace engine {

class GripCommand : public Command {
 public:
  static constexpr std::size_t kMaxHot = 1000;
  static constexpr std::size_t kPreviewLimit = 500;

  // In the grip-selection phase, no grip hot (the catalogue's row).
  GripCommand() = default;
  // Not selecting, stretch mode, with each grip made hot in order.
  static CmdResult<std::unique_ptr<GripCommand>> from_grips(Session& session, const std::vector<GripRef>& grips);

  std::string_view name() const override { return "GRIP"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;

  VoidResult add_hot_grip(Session& session, doc::Handle handle, std::size_t index);
  std::optional<geom::Affine2> current_transform(geom::Vec2 cursor) const;
  StepResult commit(Session& session, geom::Vec2 point, std::optional<geom::Affine2> transform);
  StepResult apply_option(Session& session, GripAction option, std::optional<geom::Vec2> point,
                          std::optional<double> value);

  const std::vector<GripRef>& hot_grips() const { return hot_; }
  const std::vector<doc::Handle>& hot_objects() const { return objects_; }
  GripMode mode() const { return mode_; }
  bool selecting() const { return selecting_; }
  bool copy() const { return copy_; }
  geom::Vec2 base_point() const { return base_; }

 private:
  StepResult pick_grips(Session& session, geom::Vec2 p);
  StepResult input_step0(Session& session, const PromptInput& in);
  StepResult input_reference(Session& session, const PromptInput& in);
  StepResult input_option(Session& session, const PromptInput& in);
  StepResult undo_copy(Session& session);
  std::vector<GripAction> single_grip_options(const Session& session) const;
  void print_mode(Session& session) const;

  std::vector<GripRef> hot_;
  std::vector<doc::Handle> objects_;
  std::vector<DrawingPtr> copy_undo_;
  int step_ = 0;  // 0 mode, 1 base point, 2 reference, 3 reference second point, 4 new value, 5 option
  GripAction option_ = GripAction::AddVertex;
  double reference_ = 0.0;
  geom::Vec2 reference_point_;
  geom::Vec2 base_;
  bool selecting_ = true;
  bool copy_ = false;
  GripMode mode_ = GripMode::Stretch;
};

// What the canvas does on a click on grips: cancels the running command and starts GRIP with those
// grips hot; "no grip" when none became hot.
VoidResult begin_hot_grips(Session& session, const std::vector<GripRef>& grips);

namespace preview {
// Copies of at most `limit` of the objects (model space first, then each layout), transformed.
std::vector<doc::EntityKind> transformed_copies(const std::vector<doc::Handle>& handles, std::size_t limit,
                                                const doc::Drawing& drawing, const geom::Affine2& m);
}  // namespace preview

}  // namespace engine
