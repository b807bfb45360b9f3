#include "engine/cmd/griphot.hpp"

#include <cmath>

#include <fmt/format.h>

#include "doc/grip_points.hpp"
#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/entity_guards.hpp"
#include "engine/transform_apply.hpp"
#include "engine/typed_input.hpp"
#include "geom/angle.hpp"

namespace engine {

using geom::Vec2;

namespace {

struct ModeText {
  const char* title;
  const char* prompt;
};
constexpr ModeText kModes[] = {
    {"** STRETCH **", "** STRETCH ** Specify stretch point"}, {"** MOVE **", "** MOVE ** Specify move point"},
    {"** ROTATE **", "** ROTATE ** Specify rotation angle"},   {"** SCALE **", "** SCALE ** Specify scale factor"},
    {"** MIRROR **", "** MIRROR ** Specify second point"},
};
struct OptionText {
  const char* keyword;
  const char* title;
  const char* prompt;
};
constexpr OptionText kOptions[] = {
    {"Add vertex", "** ADD VERTEX **", "Specify new vertex point"},
    {"Remove vertex", "** REMOVE VERTEX **", ""},
    {"conVert to arc", "** CONVERT TO ARC **", "Specify a point on the arc"},
    {"conVert to line", "** CONVERT TO LINE **", ""},
    {"Lengthen", "** LENGTHEN **", "Specify end point or length change"},
    {"Radius", "** RADIUS **", "Specify radius"},
};
const ModeText& mode_text(GripMode m) { return kModes[static_cast<std::size_t>(m)]; }
const OptionText& option_text(GripAction a) { return kOptions[static_cast<std::size_t>(a)]; }


std::optional<double> read_distance(std::string_view text) { return typed_input::decimal(text); }
std::optional<double> read_angle(const Session& s, std::string_view text) {
  auto deg = typed_input::decimal(text);
  if (!deg) return std::nullopt;
  double a = *deg * geom::kPi / 180.0;
  if (s.angle_settings().clockwise) a = -a;
  return a;
}

geom::Affine2 scale_about(Vec2 base, double s) { return {s, 0, 0, s, base.x - s * base.x, base.y - s * base.y}; }

CommandError msg(const char* text) { return CommandError::message(text); }

doc::EntityKind rubber_band(Vec2 a, Vec2 b) { return doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}; }

}  // namespace

namespace preview {
std::vector<doc::EntityKind> transformed_copies(const std::vector<doc::Handle>& handles, std::size_t limit,
                                                const doc::Drawing& drawing, const geom::Affine2& m) {
  std::vector<doc::EntityKind> out;
  for (std::size_t i = 0; i < handles.size() && i < limit; ++i) {
    const doc::EntityPtr e = find_entity(drawing, handles[i]);
    if (!e) continue;
    doc::EntityKind k = e->kind;
    doc::transform(k, m);
    out.push_back(std::move(k));
  }
  return out;
}
}  // namespace preview

CmdResult<std::unique_ptr<GripCommand>> GripCommand::from_grips(Session& session, const std::vector<GripRef>& grips) {
  auto cmd = std::make_unique<GripCommand>();
  cmd->selecting_ = false;
  for (const auto& [h, k] : grips)
    if (auto r = cmd->add_hot_grip(session, h, k); !r) return std::unexpected(r.error());
  return cmd;
}

VoidResult GripCommand::add_hot_grip(Session& session, doc::Handle handle, std::size_t index) {
  if (hot_.size() >= kMaxHot || std::find(hot_.begin(), hot_.end(), GripRef{handle, index}) != hot_.end()) return {};
  auto pts = session.grip_points(handle);
  if (!pts) return std::unexpected(pts.error());
  if (index >= pts->size()) return std::unexpected(msg("no such grip"));
  const OpenDocument* d = session.current();
  const doc::EntityPtr e = find_entity(*d->drawing, handle);
  if (!d->entity_visible(*e)) return {};
  if (hot_.empty()) {
    base_ = (*pts)[index];
    objects_.push_back(handle);
    for (const doc::Handle h : d->filter_to_active_viewport()) {
      if (std::find(objects_.begin(), objects_.end(), h) != objects_.end()) continue;
      const doc::EntityPtr o = find_entity(*d->drawing, h);
      if (o && d->entity_visible(*o)) objects_.push_back(h);
    }
  } else if (std::find(objects_.begin(), objects_.end(), handle) == objects_.end()) {
    objects_.push_back(handle);
  }
  hot_.push_back({handle, index});
  return {};
}

std::vector<GripAction> GripCommand::single_grip_options(const Session& session) const {
  if (hot_.size() != 1 || mode_ != GripMode::Stretch) return {};
  const OpenDocument* d = session.current();
  const doc::EntityPtr e = d ? find_entity(*d->drawing, hot_[0].first) : nullptr;
  return e ? grips::grip_options(e->kind, hot_[0].second) : std::vector<GripAction>{};
}

void GripCommand::print_mode(Session& session) const { session.print(mode_text(mode_).title); }

Prompt GripCommand::prompt(const Session& session) const {
  if (selecting_) {
    Prompt p = Prompt::make(hot_.empty() ? "Select grip" : "Select grip or <edit the hot grips>", {}, true, false, false);
    p.wants_snap_details = 1;  // a deferred snap is no grip
    return p;
  }
  const bool rot = mode_ == GripMode::Rotate, sc = mode_ == GripMode::Scale;
  Prompt p;
  switch (step_) {
    case 0: {
      std::vector<std::string> kw = {"Base point", "Copy", "Undo"};
      if (rot || sc) kw.emplace_back("Reference");
      for (const GripAction a : single_grip_options(session)) kw.emplace_back(option_text(a).keyword);
      kw.emplace_back("eXit");
      p = Prompt::make(mode_text(mode_).prompt, std::move(kw), true, rot || sc, true);
      p.base_point = base_;
      break;
    }
    case 1: p = Prompt::make("Specify base point", {}, true, false, false); break;
    case 2:
      p = Prompt::make(rot ? "Specify reference angle" : "Specify reference length", {}, true, true, true);
      p.default_value.emplace(1, rot ? '0' : '1');
      break;
    case 3:
      p = Prompt::make("Specify second point", {}, true, false, false);
      p.base_point = reference_point_;
      break;
    case 4:
      p = Prompt::make(rot ? "Specify new angle" : "Specify new length", {}, true, true, true);
      p.base_point = base_;
      break;
    default: {
      const auto& t = option_text(option_);
      const bool number = option_ == GripAction::Lengthen || option_ == GripAction::Radius;
      p = Prompt::make(fmt::format("{} {}", t.title, t.prompt), {"eXit"}, true, number, true);
      p.base_point = base_;
    }
  }
  // Deferred snaps arrive as they are: the base-point step refuses them, the others take their point
  // or pass them over.
  p.wants_snap_details = 1;
  return p;
}

StepResult GripCommand::pick_grips(Session& session, Vec2 p) {
  const OpenDocument* d = session.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const double H = d->current_view().height;
  const double S = std::clamp(session.settings.gripsize, 1.0, 255.0);
  const double tol = std::fmax(H / std::fmax(session.viewport_height_px, 1.0) * (S + 3), (p.length() + 1) * 1e-9);
  std::vector<GripRef> found;
  const auto selection = d->filter_to_active_viewport();
  for (std::size_t i = 0; i < selection.size() && i < kMaxHot; ++i) {
    const doc::Handle h = selection[i];
    if (session.entity_locked(h)) continue;
    const doc::EntityPtr e = find_entity(*d->drawing, h);
    if (!e || !d->entity_visible(*e)) continue;
    const auto pts = doc::grip_points(e->kind);
    std::optional<std::size_t> best;
    double best_d = 0;
    for (std::size_t k = 0; k < pts.size(); ++k) {
      if (!(std::fabs(pts[k].x - p.x) <= tol && std::fabs(pts[k].y - p.y) <= tol)) continue;
      const double dist = (pts[k] - p).length();
      if (!best || dist < best_d) {
        best = k;
        best_d = dist;
      }
    }
    if (best) found.push_back({h, *best});
  }
  if (found.empty()) return std::unexpected(msg("No grip of a selected object there."));
  for (const auto& [h, k] : found)
    if (auto r = add_hot_grip(session, h, k); !r) return std::unexpected(r.error());
  return Step::Continue;
}

std::optional<geom::Affine2> GripCommand::current_transform(Vec2 q) const {
  if (step_ == 4 && mode_ == GripMode::Rotate) {
    const Vec2 v = q - base_;
    return geom::Affine2::rotation_about(base_, geom::normalize_angle(std::atan2(v.y, v.x)) - reference_);
  }
  if (step_ == 4 && mode_ == GripMode::Scale) {
    const double s = (q - base_).length() / reference_;
    if (!std::isfinite(s) || !(s > 1e-12)) return std::nullopt;
    return scale_about(base_, s);
  }
  return grips::mode_transform(mode_, base_, q);
}

StepResult GripCommand::commit(Session& session, Vec2 point, std::optional<geom::Affine2> transform) {
  const OpenDocument* d = session.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const DrawingPtr before = d->drawing;
  CmdResult<std::vector<doc::Handle>> changed;
  if (mode_ == GripMode::Stretch) {
    changed = apply_grip_edits(session, hot_, objects_, point - base_, copy_);
  } else {
    if (!transform) return std::unexpected(msg("Invalid point."));
    changed = transform::apply(session, objects_, *transform, copy_);
  }
  if (!changed) {
    session.current()->drawing = before;
    return std::unexpected(changed.error());
  }
  if (changed->empty()) {
    session.current()->drawing = before;
    return std::unexpected(msg("The objects can't be edited that way (locked, or the result would be degenerate)."));
  }
  step_ = 0;
  if (!copy_) return Step::Done;
  copy_undo_.push_back(before);
  return Step::Continue;
}

StepResult GripCommand::apply_option(Session& session, GripAction option, std::optional<Vec2> point,
                                     std::optional<double> value) {
  const auto [h, k] = hot_.front();
  if (session.entity_locked(h)) return std::unexpected(msg("The object is on a locked layer."));
  const OpenDocument* d = session.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const doc::EntityPtr e = find_entity(*d->drawing, h);
  auto kind = e ? grips::apply_option(e->kind, k, option, point, value) : std::nullopt;
  if (!kind) return std::unexpected(msg("That would make a degenerate object."));
  auto drawing = session.active_document_mut();
  if (!drawing) return std::unexpected(drawing.error());
  if (auto r = replace_entity_kind(**drawing, h, std::move(*kind)); !r)
    return std::unexpected(CommandError::from_lookup(r.error()));
  return Step::Done;
}

StepResult GripCommand::undo_copy(Session& session) {
  if (copy_undo_.empty()) return std::unexpected(msg("Nothing to undo."));
  OpenDocument* d = session.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  auto restored = std::make_shared<doc::Drawing>(*copy_undo_.back());
  copy_undo_.pop_back();
  restored->header = d->drawing->header;  // header variables stay as they are now
  d->drawing = std::move(restored);
  return Step::Continue;
}

namespace {

// The point of a deferred snap, where a step takes it as its point.
std::optional<Vec2> deferred_point(const PromptInput& in) {
  if (const auto* d = std::get_if<input::DeferredPick>(&in)) return d->snap.point;
  return std::nullopt;
}

}  // namespace

StepResult GripCommand::input_step0(Session& session, const PromptInput& in) {
  auto q = typed_input::point_of(in);
  if (!q) q = deferred_point(in);
  if (q) return commit(session, *q, current_transform(*q));
  if (const auto* kw = std::get_if<input::Keyword>(&in)) {
    const std::string_view t = kw->text;
    const bool ref_mode = mode_ == GripMode::Rotate || mode_ == GripMode::Scale;
    if (doc::iequals(t, "Base point")) step_ = 1;
    else if (doc::iequals(t, "Copy")) copy_ = true;
    else if (doc::iequals(t, "Undo")) return undo_copy(session);
    else if (doc::iequals(t, "eXit")) return Step::Done;
    else if (doc::iequals(t, "Reference") && ref_mode) step_ = 2;
    else
      for (const GripAction a : single_grip_options(session)) {
        if (t != option_text(a).keyword) continue;
        if (a == GripAction::RemoveVertex || a == GripAction::ToLine) return apply_option(session, a, {}, {});
        option_ = a;
        step_ = 5;
        session.print(option_text(a).title);
        break;
      }
    return Step::Continue;
  }
  if (const auto* tx = std::get_if<input::Text>(&in)) {
    if (mode_ == GripMode::Rotate) {
      const auto a = read_angle(session, tx->text);
      if (!a || !std::isfinite(*a)) return std::unexpected(msg("Requires an angle or point."));
      return commit(session, base_, geom::Affine2::rotation_about(base_, *a));
    }
    if (mode_ == GripMode::Scale) {
      const auto s = read_distance(tx->text);
      if (!s || !std::isfinite(*s) || !(*s > 1e-12)) return std::unexpected(msg("Requires a positive number."));
      return commit(session, base_, scale_about(base_, *s));
    }
    return std::unexpected(msg("Requires a point or an option keyword."));
  }
  if (std::holds_alternative<input::Enter>(in)) {
    if (!copy_undo_.empty()) return Step::Done;
    mode_ = static_cast<GripMode>((static_cast<int>(mode_) + 1) % 5);
    print_mode(session);
    return Step::Continue;
  }
  return Step::Continue;
}

StepResult GripCommand::input_reference(Session& session, const PromptInput& in) {
  const bool rot = mode_ == GripMode::Rotate;
  std::optional<double> typed;
  if (const auto* tx = std::get_if<input::Text>(&in)) {
    typed = rot ? read_angle(session, tx->text) : read_distance(tx->text);
    if (rot && (!typed || !std::isfinite(*typed))) return std::unexpected(msg("Requires an angle or point."));
    if (!rot && (!typed || !std::isfinite(*typed) || !(*typed > 1e-12)))
      return std::unexpected(msg("Requires a positive number."));
  }
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto q = typed_input::point_of(in);
  switch (step_) {
    case 2:
      if (q) {
        reference_point_ = *q;
        step_ = 3;
      } else if (typed) {
        reference_ = *typed;
        step_ = 4;
      } else if (enter) {
        reference_ = rot ? 0.0 : 1.0;
        step_ = 4;
      }
      return Step::Continue;
    case 3:
      if (q) {
        if ((*q - reference_point_).length() <= 1e-12) return std::unexpected(msg("The two points must differ."));
        const Vec2 v = *q - reference_point_;
        reference_ = rot ? geom::normalize_angle(std::atan2(v.y, v.x)) : v.length();
        step_ = 4;
      } else if (enter) {
        step_ = 0;
      }
      return Step::Continue;
    default:
      if (q) {
        const auto m = current_transform(*q);
        if (!m) return std::unexpected(msg("Requires a positive length."));
        return commit(session, *q, m);
      }
      if (typed) {
        if (rot) return commit(session, base_, geom::Affine2::rotation_about(base_, *typed - reference_));
        const double s = *typed / reference_;
        if (!std::isfinite(s) || !(s > 1e-12)) return std::unexpected(msg("Requires a positive number."));
        return commit(session, base_, scale_about(base_, s));
      }
      if (enter) step_ = 0;
      return Step::Continue;
  }
}

StepResult GripCommand::input_option(Session& session, const PromptInput& in) {
  auto q = typed_input::point_of(in);
  if (!q) q = deferred_point(in);
  if (q) return apply_option(session, option_, *q, {});
  if (const auto* kw = std::get_if<input::Keyword>(&in)) {
    if (doc::iequals(kw->text, "eXit")) return Step::Done;
    return std::unexpected(msg("Requires a point."));
  }
  if (const auto* tx = std::get_if<input::Text>(&in)) {
    if (option_ != GripAction::Lengthen && option_ != GripAction::Radius) return std::unexpected(msg("Requires a point."));
    const auto v = read_distance(tx->text);
    if (!v || !std::isfinite(*v)) return std::unexpected(msg("Requires a number or point."));
    return apply_option(session, option_, {}, *v);
  }
  if (std::holds_alternative<input::Enter>(in)) {
    step_ = 0;
    print_mode(session);
    return Step::Continue;
  }
  return std::unexpected(msg("Requires a point."));
}

StepResult GripCommand::input(Session& session, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  if (selecting_) {
    if (const auto q = typed_input::point_of(in)) return pick_grips(session, *q);
    if (std::holds_alternative<input::Enter>(in)) {
      if (hot_.empty()) return Step::Done;
      selecting_ = false;
      print_mode(session);
      return Step::Continue;
    }
    return std::unexpected(msg("Requires a point on a grip."));
  }
  switch (step_) {
    case 0: return input_step0(session, in);
    case 1:
      // A base point must be a point: a deferred snap has none until the next point is known.
      if (const auto q = typed_input::point_of(in)) {
        base_ = *q;
        step_ = 0;
        return Step::Continue;
      }
      if (std::holds_alternative<input::Enter>(in)) {
        step_ = 0;
        return Step::Continue;
      }
      return std::unexpected(msg("Requires a point."));
    case 5: return input_option(session, in);
    default: return input_reference(session, in);
  }
}

std::vector<doc::EntityKind> GripCommand::preview(const Session& session, double x, double y) const {
  const Vec2 q{x, y};
  std::vector<doc::EntityKind> out;
  const OpenDocument* d = session.current();
  if (selecting_ || step_ == 1 || step_ == 2 || d == nullptr) return out;
  if (step_ == 3) return {rubber_band(reference_point_, q)};
  if (step_ == 5) {
    const doc::EntityPtr e = find_entity(*d->drawing, hot_.front().first);
    if (e)
      if (auto k = grips::apply_option(e->kind, hot_.front().second, option_, q, {})) out.push_back(std::move(*k));
  } else if (mode_ == GripMode::Stretch) {
    for (auto& [h, k] : collect_grip_edits(session, hot_, objects_, q - base_)) {
      if (out.size() >= kPreviewLimit) break;
      out.push_back(std::move(k));
    }
  } else if (auto m = current_transform(q)) {
    out = preview::transformed_copies(objects_, kPreviewLimit, *d->drawing, *m);
  }
  out.push_back(rubber_band(base_, q));
  return out;
}

VoidResult begin_hot_grips(Session& session, const std::vector<GripRef>& grips) {
  session.cancel_command();
  OpenDocument* d = session.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const DrawingPtr before = d->drawing;
  const auto selection = d->selection;
  auto cmd = GripCommand::from_grips(session, grips);
  if (!cmd) return std::unexpected(cmd.error());
  if ((*cmd)->hot_grips().empty()) return std::unexpected(CommandError::message("no grip"));
  session.active_command = ActiveCommand{"grip", selection, std::move(*cmd), before};
  session.print(mode_text(GripMode::Stretch).title);
  return {};
}


}  // namespace engine
