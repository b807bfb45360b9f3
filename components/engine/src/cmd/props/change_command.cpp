#include "engine/cmd/props/change_command.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/modify/change.hpp"
#include "engine/cmd/props/text_just.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"

namespace engine::chprop {

namespace {

using S = ChangeStep;
constexpr double kTwoPi = 2 * std::numbers::pi;

double normalized(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r >= kTwoPi ? 0.0 : r;
}

const doc::Text* text_of(const doc::EntityKind& k) {
  if (const auto* t = std::get_if<doc::Text>(&k)) return t;
  if (const auto* a = std::get_if<doc::Attrib>(&k)) return &a->text;
  return nullptr;
}

std::optional<geom::Vec2> base_point(const doc::EntityKind& k) {
  if (const auto* c = std::get_if<doc::Circle>(&k)) return c->center.xy();
  if (const doc::Text* t = text_of(k)) return props::text_position_point(*t).xy();
  if (const auto* i = std::get_if<doc::Insert>(&k)) return i->insert.xy();
  return std::nullopt;
}

std::vector<S> steps_of(const doc::EntityKind& k) {
  if (std::holds_alternative<doc::Circle>(k)) return {S::CircleRadius};
  if (std::holds_alternative<doc::Text>(k))
    return {S::TextInsertion, S::TextStyleName, S::TextHeight, S::TextRotation, S::TextString};
  if (std::holds_alternative<doc::Attrib>(k))
    return {S::TextInsertion, S::TextStyleName, S::TextHeight, S::TextRotation, S::AttTag, S::AttPrompt, S::AttDefault};
  if (std::holds_alternative<doc::Insert>(k)) return {S::BlockInsertion, S::BlockRotation};
  return {};
}

CmdResult<void> edit(Session& s, doc::Handle h, const std::function<void(doc::EntityKind&)>& f) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  if (!(*dr)->space_of(h)) return std::unexpected(CommandError::from_lookup(doc::DocError::no_such_entity(h)));
  auto r = (*dr)->modify_entity(h, [&](doc::Entity& e) { f(e.kind); });
  if (!r) return std::unexpected(CommandError::from_lookup(r.error()));
  return {};
}

}  // namespace

CmdResult<void> move_to_point(Session& s, doc::Handle h, geom::Vec2 p) {
  return edit(s, h, [&](doc::EntityKind& k) {
    if (auto* c = std::get_if<doc::Circle>(&k)) {
      const double r = (p - c->center.xy()).length();
      if (std::isfinite(r) && r > 0) c->radius = r;
      return;
    }
    if (text_of(k) || std::holds_alternative<doc::Insert>(k)) {
      const geom::Vec2 d = p - *base_point(k);
      doc::transform(k, {1, 0, 0, 1, d.x, d.y});
    }
  });
}

CmdResult<void> set_rotation(Session& s, doc::Handle h, double angle) {
  return edit(s, h, [&](doc::EntityKind& k) {
    if (auto* t = std::get_if<doc::Text>(&k)) t->rotation = normalized(angle);
    else if (auto* a = std::get_if<doc::Attrib>(&k)) a->text.rotation = normalized(angle);
    else if (auto* i = std::get_if<doc::Insert>(&k)) doc::transform(k, geom::Affine2::rotation_about(i->insert.xy(), angle - i->rotation));
  });
}

CmdResult<void> set_text_style(Session& s, doc::Handle h, const std::string& name) {
  return edit(s, h, [&](doc::EntityKind& k) {
    if (auto* t = std::get_if<doc::Text>(&k)) t->style = name;
    else if (auto* a = std::get_if<doc::Attrib>(&k)) a->text.style = name;
  });
}

CmdResult<void> set_text_field(Session& s, doc::Handle h, const std::string& text, ChangeStep step) {
  return edit(s, h, [&](doc::EntityKind& k) {
    if (auto* t = std::get_if<doc::Text>(&k)) t->value = text;
    else if (auto* a = std::get_if<doc::Attrib>(&k)) {
      if (step == S::AttTag) a->tag = text;
      else if (step == S::AttPrompt) a->prompt = text;
      else a->text.value = text;
    }
  });
}

CmdResult<void> set_radius_or_height(Session& s, doc::Handle h, double value) {
  return edit(s, h, [&](doc::EntityKind& k) {
    if (auto* c = std::get_if<doc::Circle>(&k)) c->radius = value;
    else if (auto* t = std::get_if<doc::Text>(&k)) t->height = value;
    else if (auto* a = std::get_if<doc::Attrib>(&k)) a->text.height = value;
  });
}

void ChangeCommand::keep_unlocked(Session& s) {
  const auto before = selection_.size();
  std::erase_if(selection_, [&](doc::Handle h) { return s.entity_locked(h); });
  const auto dropped = before - selection_.size();
  if (dropped == 1) s.print("1 was on a locked layer.");
  if (dropped > 1) s.print_owned(fmt::format("{} were on a locked layer.", dropped));
}

StepResult ChangeCommand::start(Session& s) {
  selector_.emplace(s);
  if (selector_->done()) {
    selection_ = selector_->selected();
    keep_unlocked(s);
    s.set_selection(selection_);
    if (!selection_.empty()) phase_ = Phase::ChangePoint;
  }
  return Step::Continue;
}

Prompt ChangeCommand::prompt(const Session& s) const {
  switch (phase_) {
    case Phase::Selecting: {
      const char* m = selector_ && selector_->remove_mode() ? "Remove objects"
                                                            : (selector_ && selector_->single ? "Select object" : "Select objects");
      return Prompt::make(m, {}, true, false, false, true);
    }
    case Phase::ChangePoint: return Prompt::make("Specify change point", {"Properties"}, true, false, false);
    case Phase::ChpropMode: return chprop_->prompt(s);
    case Phase::Steps: break;
  }
  const auto [h, step] = steps_.front();
  const doc::EntityPtr e = s.current() ? s.current()->drawing->entity(h) : nullptr;
  const doc::Text* t = e ? text_of(e->kind) : nullptr;
  const auto* att = e ? std::get_if<doc::Attrib>(&e->kind) : nullptr;
  auto make = [&](const char* message, bool point, bool number, bool text, std::string def, bool base) {
    Prompt p = Prompt::make(message, {}, point, number, text);
    p.default_value = std::move(def);
    if (base && e)
      if (auto b = base_point(e->kind)) p.base_point = *b;
    return p;
  };
  auto rotation_default = [&](double r) {
    const AngleSettings a = s.angle_settings();
    double v = a.clockwise ? a.angbase - (r - a.ucs_angle) : r - a.ucs_angle - a.angbase;
    v = std::fmod(v, kTwoPi);
    if (v < 0) v += kTwoPi;
    return fmt::format("{:.2f}", v * 180.0 / std::numbers::pi);
  };
  switch (step) {
    case S::CircleRadius: return make("Specify new circle radius", true, true, false, "no change", true);
    case S::TextInsertion: return make("Specify new text insertion point", true, false, false, "no change", false);
    case S::TextStyleName: return make("Enter new text style", false, false, true, t ? t->style : "", false);
    case S::TextHeight: return make("Specify new height", true, true, false, units::format_fixed(t ? t->height : 0, 4), true);
    case S::TextRotation: return make("Specify new rotation angle", true, true, false, rotation_default(t ? t->rotation : 0), true);
    case S::TextString: return make("Enter new text", false, false, true, t ? t->value : "", false);
    case S::AttTag: return make("Enter new tag", false, false, true, att ? att->tag : "", false);
    case S::AttPrompt: return make("Enter new prompt", false, false, true, att ? att->prompt : "", false);
    case S::AttDefault: return make("Enter new default value", false, false, true, att ? att->text.value : "", false);
    case S::BlockInsertion: return make("Specify new block insertion point", true, false, false, "no change", false);
    case S::BlockRotation: {
      const auto* i = e ? std::get_if<doc::Insert>(&e->kind) : nullptr;
      return make("Specify new block rotation angle", true, true, false, rotation_default(i ? i->rotation : 0), true);
    }
    case S::PointIgnored: break;
  }
  return Prompt::make("", {}, false, false, true);
}

StepResult ChangeCommand::apply_change_point(Session& s, std::optional<geom::Vec2> p) {
  const bool ortho = s.drafting().orthomode;
  const bool single = selection_.size() == 1 && p.has_value();
  bool changeable = false;
  std::deque<std::pair<doc::Handle, S>> queue;
  for (const doc::Handle h : selection_) {
    if (s.current() == nullptr) return std::unexpected(CommandError::no_document());
    const doc::EntityPtr e = s.current()->drawing->entity(h);
    if (!e) continue;
    if (std::holds_alternative<doc::Line>(e->kind)) {
      changeable = true;
      if (p)
        if (auto r = change::move_line_endpoint(s, h, *p, ortho); !r) return std::unexpected(r.error());
      continue;
    }
    const auto steps = steps_of(e->kind);
    if (steps.empty()) continue;
    changeable = true;
    if (single) {
      if (auto r = move_to_point(s, h, *p); !r) return std::unexpected(r.error());
      for (std::size_t i = 1; i < steps.size(); ++i) queue.emplace_back(h, steps[i]);
    } else {
      if (p) queue.emplace_back(h, S::PointIgnored);
      for (const S st : steps) queue.emplace_back(h, st);
    }
  }
  if (!changeable) {
    s.print("No changeable object selected");
    return Step::Done;
  }
  steps_ = std::move(queue);
  phase_ = Phase::Steps;
  return next_change_step(s);
}

StepResult ChangeCommand::next_change_step(Session& s) {
  while (true) {
    if (steps_.empty()) {
      s.set_selection({});
      return Step::Done;
    }
    const auto [h, step] = steps_.front();
    if (step == S::PointIgnored) {
      s.print("Change point ignored");
      steps_.pop_front();
      continue;
    }
    const doc::EntityPtr e = s.current() ? s.current()->drawing->entity(h) : nullptr;
    const doc::Text* t = e ? text_of(e->kind) : nullptr;
    if (t == nullptr) return Step::Continue;
    const bool aligned = t->halign == doc::HAlign::Aligned;
    if (step == S::TextRotation && (aligned || t->halign == doc::HAlign::Fit)) {
      steps_.pop_front();
      continue;
    }
    if (step == S::TextHeight) {
      const doc::TextStyle* style = s.current()->drawing->text_style(t->style);
      if (aligned || (style && style->height > 0)) {
        steps_.pop_front();
        continue;
      }
    }
    return Step::Continue;
  }
}

StepResult ChangeCommand::next(Session& s) {
  steps_.pop_front();
  return next_change_step(s);
}

StepResult ChangeCommand::step_input(Session& s, const PromptInput& in) {
  const auto [h, step] = steps_.front();
  if (std::holds_alternative<input::Enter>(in)) return next(s);
  const auto* text = std::get_if<input::Text>(&in);
  const auto* kw = std::get_if<input::Keyword>(&in);
  const auto p = text ? std::nullopt : typed_input::point_of(in);
  const doc::EntityPtr e = s.current() ? s.current()->drawing->entity(h) : nullptr;
  const geom::Vec2 base = e ? base_point(e->kind).value_or(geom::Vec2{}) : geom::Vec2{};
  auto done = [&](CmdResult<void> r) -> StepResult {
    if (!r) return std::unexpected(r.error());
    return next(s);
  };
  switch (step) {
    case S::CircleRadius:
    case S::TextHeight: {
      std::optional<double> v;
      if (p) v = (*p - base).length();
      else if (text) {
        v = units::parse_distance(text->text);
        if (!v) return std::unexpected(CommandError::message("Requires numeric distance or second point."));
      } else {
        return Step::Continue;
      }
      if (!std::isfinite(*v) || !(*v > 0)) return std::unexpected(CommandError::message("Value must be positive and nonzero."));
      return done(set_radius_or_height(s, h, *v));
    }
    case S::TextInsertion:
    case S::BlockInsertion:
      if (p) return done(move_to_point(s, h, *p));
      return std::unexpected(CommandError::message("Point or option keyword required."));
    case S::TextRotation:
    case S::BlockRotation:
      if (p) return done(set_rotation(s, h, normalized(std::atan2(p->y - base.y, p->x - base.x))));
      if (text) {
        const auto a = units::parse_angle_input(s.angle_settings(), text->text);
        if (!a) return std::unexpected(CommandError::message("Requires an angle."));
        return done(set_rotation(s, h, *a));
      }
      return Step::Continue;
    case S::TextStyleName: {
      const std::string* typed = text ? &text->text : (kw ? &kw->text : nullptr);
      if (typed == nullptr) return Step::Continue;
      const std::string name(doc::trim(*typed));
      const doc::TextStyle* style = s.current() ? s.current()->drawing->text_style(name) : nullptr;
      if (style == nullptr) {
        s.print_owned(fmt::format("Style \"{}\" not defined - use STYLE command.", name));
        return Step::Continue;
      }
      return done(set_text_style(s, h, style->name));
    }
    case S::TextString:
    case S::AttTag:
    case S::AttPrompt:
    case S::AttDefault: {
      const std::string* typed = text ? &text->text : (kw ? &kw->text : nullptr);
      if (typed == nullptr) return Step::Continue;
      return done(set_text_field(s, h, *typed, step));
    }
    case S::PointIgnored:
      break;
  }
  return Step::Continue;
}

StepResult ChangeCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  switch (phase_) {
    case Phase::Selecting: {
      if (!selector_) selector_.emplace(s);
      switch (selector_->feed(s, in)) {
        case cmd::SelectionMachine::Outcome::KeepGoing: return Step::Continue;
        case cmd::SelectionMachine::Outcome::FinishedEmpty:
          s.set_selection({});
          return Step::Done;
        case cmd::SelectionMachine::Outcome::Finished:
          selection_ = selector_->selected();
          keep_unlocked(s);
          if (selection_.empty()) {
            s.set_selection({});
            return Step::Done;
          }
          phase_ = Phase::ChangePoint;
          return Step::Continue;
      }
      return Step::Continue;
    }
    case Phase::ChangePoint: {
      if (const auto* k = std::get_if<input::Keyword>(&in); k && k->text == "Properties") {
        chprop_ = std::make_unique<ChpropCommand>(true, selection_);
        phase_ = Phase::ChpropMode;
        return Step::Continue;
      }
      if (std::holds_alternative<input::Enter>(in)) return apply_change_point(s, std::nullopt);
      if (!std::holds_alternative<input::Text>(in))
        if (const auto p = typed_input::point_of(in)) return apply_change_point(s, *p);
      return std::unexpected(CommandError::message("Point or option keyword required."));
    }
    case Phase::ChpropMode:
      return chprop_->input(s, in);
    case Phase::Steps:
      return step_input(s, in);
  }
  return Step::Continue;
}

}  // namespace engine::chprop
