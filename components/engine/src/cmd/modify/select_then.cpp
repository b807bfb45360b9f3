#include "engine/cmd/modify/select_then.hpp"

#include <cmath>

#include "doc/text_util.hpp"
#include "engine/cmd/transform/erase.hpp"
#include "engine/entity_guards.hpp"
#include "engine/transform_apply.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"

namespace engine {

using geom::Vec2;

namespace {

geom::Affine2 translate(Vec2 d) { return {1, 0, 0, 1, d.x, d.y}; }
geom::Affine2 scale_about(Vec2 b, double k) { return {k, 0, 0, k, b.x - k * b.x, b.y - k * b.y}; }

// Reflection across the line through p along q − p; the identity for a line shorter than 1e-9.
geom::Affine2 mirror(Vec2 p, Vec2 q) {
  const Vec2 d = q - p;
  const double len = d.length();
  if (len <= 1e-9) return {};
  const double ux = d.x / len, uy = d.y / len;
  const double a = ux * ux - uy * uy, b = 2 * ux * uy;
  return {a, b, b, -a, p.x - (a * p.x + b * p.y), p.y - (b * p.x - a * p.y)};
}

double direction(Vec2 from, Vec2 to) {
  const double a = geom::normalize_angle(std::atan2(to.y - from.y, to.x - from.x));
  return std::isfinite(a) && a < geom::kTwoPi ? a : 0.0;
}

}  // namespace

std::string_view SelectThen::name() const {
  static constexpr std::string_view kNames[] = {"ERASE", "MOVE", "COPY", "ROTATE", "SCALE", "MIRROR"};
  return kNames[static_cast<int>(kind_)];
}

StepResult SelectThen::start(Session& s) {
  machine_.emplace(s);
  if (!machine_->done()) return Step::Continue;
  selected_ = machine_->selected();
  complete_ = true;
  return after_selection(s);
}

StepResult SelectThen::after_selection(Session& s) {
  if (kind_ != Kind::Erase) return Step::Continue;
  if (!s.current()) return std::unexpected(CommandError::no_document());
  std::vector<doc::Handle> gone;
  for (const doc::Handle h : selected_)
    if (!s.entity_locked(h) && find_entity(*s.current()->drawing, h)) gone.push_back(h);
  // Through the erase service, so that OOPS can bring the objects back.
  if (!gone.empty())
    if (auto n = erase::erase_entities(s, gone); !n) return std::unexpected(n.error());
  s.set_selection({});
  return Step::Done;
}

Prompt SelectThen::prompt(const Session&) const {
  if (!complete_)
    return Prompt::make(machine_ && machine_->remove_mode() ? "Remove objects" : "Select objects", {}, true, false,
                        false, true);
  auto with_default = [](Prompt p, const char* def) {
    p.default_value = std::string(def);
    return p;
  };
  if (displacement_) return with_default(Prompt::make("Specify displacement", {}, true, false, false), "0,0");
  if (erase_question_)
    return with_default(Prompt::make("Erase source objects?", {"Yes", "No"}, false, false, true), "No");
  if (points_.empty()) {
    if (kind_ == Kind::Mirror) return Prompt::make("Specify first point of mirror line", {}, true, false, false);
    if (kind_ == Kind::Move || kind_ == Kind::Copy)
      return with_default(Prompt::make("Specify base point", {"Displacement"}, true, false, false), "Displacement");
    return Prompt::make("Specify base point", {}, true, false, false);
  }
  if (reference_) {
    const bool rotate = kind_ == Kind::Rotate;
    if (reference_first_) {
      Prompt q = Prompt::make("Specify second point", {}, true, false, false);
      q.base_point = *reference_first_;
      return q;
    }
    if (!reference_value_)
      return with_default(Prompt::make(rotate ? "Specify the reference angle" : "Specify reference length", {}, true,
                                       true, false),
                          rotate ? "0" : "1");
    if (rotate && points_mode_) return Prompt::make("Specify first point", {}, true, false, false);
    Prompt q = rotate ? with_default(Prompt::make("Specify the new angle", {"Points"}, true, true, false), "0")
                      : Prompt::make("Specify new length", {}, true, true, false);
    q.base_point = points_.front();
    return q;
  }
  Prompt p = [&] {
    switch (kind_) {
      case Kind::Move:
        return Prompt::make("Specify second point or <use first point as displacement>", {}, true, false, false);
      case Kind::Copy:
        return Prompt::make("Specify second point", {"Array", "Exit", "Undo"}, true, false, false);
      case Kind::Rotate:
        return Prompt::make("Specify rotation angle", {"Copy", "Reference"}, true, true, false);
      case Kind::Scale:
        return Prompt::make("Specify scale factor", {"Copy", "Reference"}, true, true, false);
      default:
        return Prompt::make("Specify second point of mirror line", {}, true, false, false);
    }
  }();
  p.base_point = points_.front();
  return p;
}

StepResult SelectThen::transform(Session& s, const geom::Affine2& m, bool copy) {
  auto r = transform::apply(s, selected_, m, copy);
  if (!r) return std::unexpected(r.error());
  return Step::Continue;
}

StepResult SelectThen::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  if (!complete_) {
    if (!machine_) machine_.emplace(s);
    switch (machine_->feed(s, in)) {
      case cmd::SelectionMachine::Outcome::KeepGoing:
        return Step::Continue;
      case cmd::SelectionMachine::Outcome::FinishedEmpty:
        return Step::Done;
      case cmd::SelectionMachine::Outcome::Finished:
        selected_ = machine_->selected();
        complete_ = true;
        return after_selection(s);
    }
  }
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto* kw = std::get_if<input::Keyword>(&in);
  const auto p = typed_input::point_of(in);
  auto done = [&](StepResult r) -> StepResult {
    if (!r) return r;
    s.set_selection({});
    return Step::Done;
  };
  if (displacement_) {
    if (p && (p->x != 0 || p->y != 0)) return done(transform(s, translate(*p), kind_ == Kind::Copy));
    if (p || enter) return done(Step::Done);
    return Step::Continue;
  }
  if (erase_question_) {
    const std::string* text = kw ? &kw->text : nullptr;
    if (const auto* t = std::get_if<input::Text>(&in)) text = &t->text;
    const bool erase = text && !doc::trim(*text).empty() && doc::ascii_lower(doc::trim(*text))[0] == 'y';
    return done(transform(s, mirror(points_[0], points_[1]), !erase));
  }
  if (points_.empty()) {
    if ((kind_ == Kind::Move || kind_ == Kind::Copy) && ((kw && kw->text == "Displacement") || enter)) {
      displacement_ = true;
      return Step::Continue;
    }
    if (p) points_.push_back(*p);
    else if (enter) return Step::Done;
    return Step::Continue;
  }
  if (reference_) return reference_input(s, in);
  return second_input(s, in);
}

StepResult SelectThen::reference_input(Session& s, const PromptInput& in) {
  const Vec2 base = points_.front();
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto* kw = std::get_if<input::Keyword>(&in);
  const auto* text = std::get_if<input::Text>(&in);
  const auto p = text ? std::nullopt : typed_input::point_of(in);
  const bool rotate = kind_ == Kind::Rotate;
  auto typed_angle = [&]() -> CmdResult<double> {
    const auto a = units::parse_angle_input(s.angle_settings(), text->text);
    if (!a || !std::isfinite(*a)) return std::unexpected(CommandError::message("Requires an angle or point."));
    return *a;
  };
  auto typed_length = [&]() -> CmdResult<double> {
    const auto d = units::parse_distance(text->text);
    if (!d || !std::isfinite(*d) || !(*d > 1e-12)) return std::unexpected(CommandError::message("Requires a positive number."));
    return *d;
  };
  auto second_point = [&](Vec2 q) -> CmdResult<double> {
    const Vec2 f = *reference_first_;
    if (rotate && (q - f).length() < 1e-12) return std::unexpected(CommandError::message("The two points must differ."));
    const double v = rotate ? direction(f, q) : (q - f).length();
    if (!rotate && (!std::isfinite(v) || !(v > 1e-12))) return std::unexpected(CommandError::message("Requires a positive number."));
    reference_first_.reset();
    return v;
  };
  auto finish = [&](double value) -> StepResult {
    StepResult r = Step::Continue;
    if (rotate) {
      r = transform(s, geom::Affine2::rotation_about(base, value - *reference_value_), copy_);
    } else {
      const double k = value / *reference_value_;
      if (!std::isfinite(k) || !(k > 1e-12)) return std::unexpected(CommandError::message("Requires a positive number."));
      r = transform(s, scale_about(base, k), copy_);
    }
    if (!r) return r;
    s.set_selection({});
    return Step::Done;
  };
  if (!reference_value_) {
    CmdResult<double> v = std::unexpected(CommandError::message(""));
    if (reference_first_) {
      if (p) v = second_point(*p);
      else if (enter && !rotate) return Step::Done;
      else return Step::Continue;
    } else if (p) {
      reference_first_ = *p;
      return Step::Continue;
    } else if (text) {
      v = rotate ? typed_angle() : typed_length();
    } else if (enter) {
      v = rotate ? 0.0 : 1.0;
    } else {
      return Step::Continue;
    }
    if (!v) return std::unexpected(v.error());
    reference_value_ = *v;
    return Step::Continue;
  }
  if (rotate && points_mode_) {
    if (!p) return Step::Continue;
    if (!reference_first_) {
      reference_first_ = *p;
      return Step::Continue;
    }
    auto v = second_point(*p);
    if (!v) return std::unexpected(v.error());
    return finish(*v);
  }
  if (rotate && kw && kw->text == "Points") {
    points_mode_ = true;
    return Step::Continue;
  }
  if (p) return finish(rotate ? direction(base, *p) : (*p - base).length());
  if (text) {
    auto v = rotate ? typed_angle() : typed_length();
    if (!v) return std::unexpected(v.error());
    return finish(*v);
  }
  if (enter) return rotate ? finish(0.0) : Step::Done;
  return Step::Continue;
}

StepResult SelectThen::second_input(Session& s, const PromptInput& in) {
  const Vec2 base = points_.front();
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto* kw = std::get_if<input::Keyword>(&in);
  const auto* text = std::get_if<input::Text>(&in);
  const auto p = text ? std::nullopt : typed_input::point_of(in);
  auto done = [&](StepResult r) -> StepResult {
    if (!r) return r;
    s.set_selection({});
    return Step::Done;
  };
  switch (kind_) {
    case Kind::Move:
      if (p) return done(transform(s, translate(*p - base), false));
      if (enter) return done(transform(s, translate(base), false));
      return Step::Continue;
    case Kind::Copy:
      if (p) return transform(s, translate(*p - base), true);
      if (enter || (kw && kw->text == "Exit")) return done(Step::Done);
      return Step::Continue;
    case Kind::Mirror:
      if (p) {
        if ((*p - base).length() < 1e-9) return std::unexpected(CommandError::message("Mirror line points must differ."));
        points_.push_back(*p);
        erase_question_ = true;
        return Step::Continue;
      }
      return enter ? Step::Done : Step::Continue;
    default:
      break;
  }
  if (kw && kw->text == "Copy") {
    copy_ = true;
    s.print("Rotating/scaling a copy of the selected objects.");
    return Step::Continue;
  }
  if (kw && kw->text == "Reference") {
    reference_ = true;
    return Step::Continue;
  }
  if (kind_ == Kind::Rotate) {
    std::optional<double> angle;
    if (p) angle = direction(base, *p);
    if (text) {
      const auto aunits = s.current() ? s.current()->drawing->header.int_or("AUNITS", 0) : 0;
      const auto a = units::parse_angle(text->text, aunits);
      if (!a || !std::isfinite(a->radians)) return std::unexpected(CommandError::message("Requires an angle or point."));
      angle = s.angle_settings().clockwise ? -a->radians : a->radians;
    }
    if (enter) angle = 0.0;
    if (!angle) return Step::Continue;
    return done(transform(s, geom::Affine2::rotation_about(base, *angle), copy_));
  }
  std::optional<double> factor;
  if (p) factor = (*p - base).length();
  if (text) {
    const auto d = units::parse_distance(text->text);
    if (!d || !(*d > 0) || !std::isfinite(*d)) return std::unexpected(CommandError::message("Requires a positive number."));
    factor = *d;
  }
  if (enter) factor = 1.0;
  if (!factor) return Step::Continue;
  if (!(*factor > 1e-12) || !std::isfinite(*factor)) return done(Step::Done);
  return done(transform(s, scale_about(base, *factor), copy_));
}

std::vector<doc::EntityKind> SelectThen::preview(const Session&, double x, double y) const {
  if (!complete_ || points_.empty() || displacement_ || erase_question_) return {};
  return {doc::Line{{points_.front().x, points_.front().y, 0}, {x, y, 0}}};
}

}  // namespace engine
