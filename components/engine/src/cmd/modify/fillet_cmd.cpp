// FILLET and CHAMFER at the command line.
#include <cmath>

#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/typed_input.hpp"
#include "geom/angle.hpp"
#include "engine/units.hpp"

namespace engine {

using geom::Vec2;

namespace {

double real_var(const Session& s, std::string_view name) {
  const OpenDocument* d = s.current();
  const double v = d ? d->drawing->header.real_or(name, 0.0) : 0.0;
  return std::isfinite(v) ? v : 0.0;
}

bool int_is(const Session& s, std::string_view name, std::int64_t want) {
  const OpenDocument* d = s.current();
  const auto* v = d ? d->drawing->header.get(name) : nullptr;
  return v != nullptr && std::holds_alternative<std::int64_t>(v->data) && std::get<std::int64_t>(v->data) == want;
}

bool trim_on(const Session& s) { return !int_is(s, "TRIMMODE", 0); }

std::string four(double v) { return fmt::format("{:.4f}", v); }

std::string angle_text(const Session& s, double radians) {
  const OpenDocument* d = s.current();
  const auto aunits = d ? d->drawing->header.int_or("AUNITS", 0) : 0;
  const auto auprec = d ? d->drawing->header.int_or("AUPREC", 0) : 0;
  return units::format_angle(radians, aunits, auprec);
}

CmdResult<ChamferSettings> chamfer_settings(const Session& s) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  if (int_is(s, "CHAMMODE", 1)) return ChamferAngle{real_var(s, "CHAMFERC"), real_var(s, "CHAMFERD")};
  return ChamferDistances{real_var(s, "CHAMFERA"), real_var(s, "CHAMFERB")};
}

const std::string* answer_text(const PromptInput& in) {
  if (const auto* k = std::get_if<input::Keyword>(&in)) return &k->text;
  if (const auto* t = std::get_if<input::Text>(&in)) return &t->text;
  return nullptr;
}

Prompt with_default(Prompt p, std::string def) {
  p.default_value = std::move(def);
  return p;
}

}  // namespace

StepResult FilletCommand::start(Session& s) {
  s.set_selection({});
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const char* mode = trim_on(s) ? "TRIM" : "NOTRIM";
  if (!chamfer_)
    s.print_owned(fmt::format("Current settings: Mode = {}, Radius = {}", mode, four(real_var(s, "FILLETRAD"))));
  else if (int_is(s, "CHAMMODE", 1))
    s.print_owned(fmt::format("({} mode) Current chamfer Length = {}, Angle = {}", mode, four(real_var(s, "CHAMFERC")),
                              angle_text(s, real_var(s, "CHAMFERD"))));
  else
    s.print_owned(fmt::format("({} mode) Current chamfer Dist1 = {}, Dist2 = {}", mode, four(real_var(s, "CHAMFERA")),
                              four(real_var(s, "CHAMFERB"))));
  return Step::Continue;
}

Prompt FilletCommand::prompt(const Session& s) const {
  switch (pending_) {
    case Pending::First:
      if (chamfer_)
        return with_default(Prompt::make("Specify first chamfer distance", {}, false, true, false), four(real_var(s, "CHAMFERA")));
      return with_default(Prompt::make("Specify fillet radius", {}, false, true, false), four(real_var(s, "FILLETRAD")));
    case Pending::Second:
      return with_default(Prompt::make("Specify second chamfer distance", {}, false, true, false), four(real_var(s, "CHAMFERA")));
    case Pending::TrimMode:
      return with_default(Prompt::make("Enter Trim mode option", {"Trim", "No trim"}, false, false, true),
                          trim_on(s) ? "Trim" : "No trim");
    case Pending::Method:
      return with_default(Prompt::make("Enter trim method", {"Distance", "Angle"}, false, false, true),
                          int_is(s, "CHAMMODE", 1) ? "Angle" : "Distance");
    case Pending::Length:
      return with_default(Prompt::make("Specify chamfer length on the first line", {}, false, true, false),
                          four(real_var(s, "CHAMFERC")));
    case Pending::Angle:
      return with_default(Prompt::make("Specify chamfer angle from the first line", {}, false, true, false),
                          angle_text(s, real_var(s, "CHAMFERD")));
    case Pending::None:
      break;
  }
  if (polyline_) return Prompt::make("Select 2D polyline", {}, true, false, false);
  if (first_) {
    if (chamfer_)
      return Prompt::make("Select second line or shift-select to apply corner", {"Distance", "Angle", "Method"}, true,
                          false, false);
    return Prompt::make("Select second object or shift-select to apply corner", {"Radius"}, true, false, false);
  }
  if (chamfer_)
    return Prompt::make("Select first line", {"Undo", "Polyline", "Distance", "Angle", "Trim", "mEthod", "Multiple"},
                        true, false, false);
  return Prompt::make("Select first object", {"Undo", "Polyline", "Radius", "Trim", "Multiple"}, true, false, false);
}

CmdResult<void> FilletCommand::set_real(Session& s, std::string_view name, double v) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->header.set(name, doc::HeaderValue(v));
  return {};
}

StepResult FilletCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  if (pending_ == Pending::First || pending_ == Pending::Second) return number(s, in);
  if (pending_ != Pending::None) return option(s, in);
  if (std::holds_alternative<input::Enter>(in)) return Step::Done;
  if (const auto* k = std::get_if<input::Keyword>(&in)) return keyword(s, k->text);
  if (const auto p = typed_input::point_of(in)) return pick(s, *p);
  return Step::Continue;
}

StepResult FilletCommand::number(Session& s, const PromptInput& in) {
  std::optional<double> value;
  if (const auto* t = std::get_if<input::Text>(&in); t && !doc::trim(t->text).empty()) {
    value = units::parse_distance(t->text);
    if (!value || !std::isfinite(*value) || *value < 0)
      return std::unexpected(CommandError::message("Requires a non-negative distance."));
  } else if (!std::holds_alternative<input::Enter>(in) && !std::holds_alternative<input::Text>(in)) {
    return Step::Continue;
  }
  CmdResult<void> r;
  if (!chamfer_) {
    if (value) r = set_real(s, "FILLETRAD", *value);
    pending_ = Pending::None;
  } else if (pending_ == Pending::First) {
    if (value) r = set_real(s, "CHAMFERA", *value);
    pending_ = Pending::Second;
  } else {
    r = set_real(s, "CHAMFERB", value ? *value : real_var(s, "CHAMFERA"));
    pending_ = Pending::None;
  }
  if (!r) return std::unexpected(r.error());
  return Step::Continue;
}

StepResult FilletCommand::option(Session& s, const PromptInput& in) {
  const Pending which = pending_;
  pending_ = Pending::None;
  const std::string* text = answer_text(in);
  const std::string a = text ? doc::ascii_lower(doc::trim(*text)) : std::string();
  if (which == Pending::Length) {
    if (a.empty()) {
      pending_ = Pending::Angle;
      return Step::Continue;
    }
    const auto v = units::parse_distance(a);
    if (!v || !std::isfinite(*v) || *v < 0) return std::unexpected(CommandError::message("Requires a non-negative distance."));
    if (auto r = set_real(s, "CHAMFERC", *v); !r) return std::unexpected(r.error());
    pending_ = Pending::Angle;
    return Step::Continue;
  }
  if (a.empty()) return Step::Continue;
  if (which == Pending::Angle) {
    const auto aunits = s.current() ? s.current()->drawing->header.int_or("AUNITS", 0) : 0;
    const auto v = units::parse_angle(a, aunits);
    if (!v || !std::isfinite(v->radians) || v->radians < 0 || v->radians >= geom::kPi)
      return std::unexpected(CommandError::message("Requires an angle from 0 to 180 degrees."));
    if (auto r = set_real(s, "CHAMFERD", v->radians); !r) return std::unexpected(r.error());
    return Step::Continue;
  }
  const char c = a[0];
  std::string_view var = which == Pending::TrimMode ? "TRIMMODE" : "CHAMMODE";
  int value = -1;
  if (which == Pending::TrimMode && (c == 'n' || c == 't')) value = c == 't' ? 1 : 0;
  if (which == Pending::Method && (c == 'a' || c == 'd')) value = c == 'a' ? 1 : 0;
  if (value < 0) return std::unexpected(CommandError::message("Invalid option keyword."));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->header.set(var, doc::HeaderValue(value));
  return Step::Continue;
}

StepResult FilletCommand::keyword(Session& s, const std::string& k) {
  auto set_chammode = [&](int v) -> CmdResult<void> {
    auto dr = s.active_document_mut();
    if (!dr) return std::unexpected(dr.error());
    (*dr)->header.set("CHAMMODE", doc::HeaderValue(v));
    return {};
  };
  if (k == "Trim") {
    pending_ = Pending::TrimMode;
  } else if (k == "mEthod" || k == "Method") {
    pending_ = Pending::Method;
  } else if (k == "Angle" && chamfer_) {
    if (auto r = set_chammode(1); !r) return std::unexpected(r.error());
    pending_ = Pending::Length;
  } else if (k == "Distance" || k == "Radius") {
    if (chamfer_)
      if (auto r = set_chammode(0); !r) return std::unexpected(r.error());
    pending_ = Pending::First;
  } else if (k == "Multiple") {
    multiple_ = true;
  } else if (k == "Polyline") {
    polyline_ = true;
  } else if (k == "Undo") {
    if (snapshots_.empty()) {
      s.print("Nothing to undo.");
    } else if (OpenDocument* d = s.current()) {
      const doc::HeaderVars header = d->drawing->header;
      d->drawing = snapshots_.back();
      snapshots_.pop_back();
      if (!(d->drawing->header == header))
        if (auto m = s.active_document_mut()) (*m)->header = header;
    }
    first_.reset();
    s.set_selection({});
  }
  return Step::Continue;
}

StepResult FilletCommand::pick(Session& s, Vec2 p) {
  const PickResult hit = s.pick_under_cursor(p.x, p.y);
  if (!hit.found) {
    s.print("*Invalid selection*");
    return Step::Continue;
  }
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const DrawingPtr before = s.current()->drawing;
  if (polyline_) {
    CmdResult<std::size_t> n = std::size_t{0};
    if (chamfer_) {
      auto chamfer = chamfer_settings(s);
      if (!chamfer) return std::unexpected(chamfer.error());
      n = fillet::chamfer_polyline(s, hit.handle, *chamfer);
    } else {
      n = fillet::fillet_polyline(s, hit.handle, real_var(s, "FILLETRAD"));
    }
    if (!n) return std::unexpected(n.error());
    s.print_owned(fmt::format("{} lines were {}", *n, chamfer_ ? "chamfered" : "filleted"));
    return finish(s, before);
  }
  if (!first_) {
    first_ = {hit.handle, p};
    s.set_selection({hit.handle});
    return Step::Continue;
  }
  std::optional<ChamferSettings> chamfer;
  if (chamfer_) {
    auto c = chamfer_settings(s);
    if (!c) return std::unexpected(c.error());
    chamfer = *c;
  }
  auto made = fillet::fillet_pair(s, first_->first, first_->second, hit.handle, p, real_var(s, "FILLETRAD"), chamfer,
                                  trim_on(s));
  if (!made) {
    s.print_owned(made.error().fmt());
    first_.reset();
    s.set_selection({});
    return Step::Continue;
  }
  return finish(s, before);
}

StepResult FilletCommand::finish(Session& s, DrawingPtr before) {
  snapshots_.push_back(std::move(before));
  first_.reset();
  polyline_ = false;
  s.set_selection({});
  return multiple_ ? Step::Continue : Step::Done;
}

}  // namespace engine
