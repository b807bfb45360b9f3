// LENGTHEN at the command line and the `lengthen` operation.
#include "engine/cmd/modify/lengthen.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/entity_guards.hpp"
#include "engine/ops.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"

namespace engine::lengthen {

using Json = nlohmann::ordered_json;

namespace {

Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

std::optional<Mode> read_mode(const Json& args) {
  if (!args.is_object() || args.empty()) return std::nullopt;
  const double to_rad = geom::kPi / 180;
  for (const char* key : {"delta", "deltaAngle", "percent", "total", "totalAngle"}) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_number() || !std::isfinite(it->get<double>())) continue;
    const double v = it->get<double>();
    const std::string_view k = key;
    if (k == "delta") return DeltaLength{v};
    if (k == "deltaAngle") return DeltaAngle{v * to_rad};
    if (k == "percent") return Percent{v};
    if (k == "total") return Total{v};
    return TotalAngle{v * to_rad};
  }
  if (auto to = ops::arg_point(args, "to")) return Dynamic{*to};
  return std::nullopt;
}

}  // namespace

CmdResult<Json> lengthen_op(Session& s, const Json& args) {
  auto targets = ops::target_handles(s, "lengthen", args);
  if (!targets) return std::unexpected(targets.error());
  if (targets->empty()) return std::unexpected(CommandError::invalid_params("lengthen", "`handle` is required"));
  const doc::Handle h = targets->front();
  auto e = s.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  const auto mode = read_mode(args);
  if (!mode) {
    const auto m = measure_curve(e->kind);
    if (!m) return std::unexpected(CommandError::message("Cannot measure that object."));
    return Json{{"length", finite_or_null(m->length)},
                {"angle", m->angle ? finite_or_null(*m->angle * 180 / geom::kPi) : Json(nullptr)}};
  }
  if (s.entity_locked(h)) return std::unexpected(CommandError::message("The object is on a locked layer."));
  auto kind = lengthen_geometry(e->kind, ops::arg_point(args, "pick"), *mode);
  if (!kind) return std::unexpected(kind.error());
  const double len = measure_curve(*kind).value_or(Measured{}).length;
  if (auto r = s.replace_entity(h, std::move(*kind)); !r) return std::unexpected(r.error());
  return Json{{"handle", h.to_hex()}, {"length", finite_or_null(len)}};
}

}  // namespace engine::lengthen

namespace engine {

using geom::Vec2;

namespace {

Prompt with_default(Prompt p, std::optional<std::string> def) {
  p.default_value = std::move(def);
  return p;
}

}  // namespace

StepResult LengthenCommand::start(Session& s) {
  s.set_selection({});
  return engine::Step::Continue;
}

Prompt LengthenCommand::prompt(const Session&) const {
  switch (step_) {
    case Step::Measure:
      return with_default(
          Prompt::make("Select an object to measure", {"DElta", "Percent", "Total", "DYnamic"}, true, false, false),
          "DYnamic");
    case Step::DeltaLength:
      return with_default(Prompt::make("Enter delta length", {"Angle"}, false, true, false), "0.0000");
    case Step::DeltaAngle:
      return with_default(Prompt::make("Enter delta angle", {}, false, true, false), "0");
    case Step::Percent:
      return with_default(Prompt::make("Enter percentage length", {}, false, true, false), "100.0000");
    case Step::Total:
      return with_default(Prompt::make("Specify total length", {"Angle"}, false, true, false), "1.0000");
    case Step::TotalAngle:
      return with_default(Prompt::make("Specify total angle", {}, false, true, false), "57");
    case Step::Change:
      return Prompt::make("Select an object to change", {"Undo"}, true, false, false);
    case Step::DynamicEnd:
      break;
  }
  return Prompt::make("Specify new end point", {}, true, false, false);
}

StepResult LengthenCommand::change(Session& s, doc::Handle h, std::optional<Vec2> pick, const lengthen::Mode& mode) {
  auto e = s.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  auto kind = lengthen::lengthen_geometry(e->kind, pick, mode);
  if (!kind) return std::unexpected(kind.error());
  if (auto r = s.replace_entity(h, std::move(*kind)); !r) return std::unexpected(r.error());
  undo_.emplace_back(h, e->kind);
  return engine::Step::Continue;
}

StepResult LengthenCommand::number(Session& s, const PromptInput& in) {
  const auto* k = std::get_if<input::Keyword>(&in);
  const auto* t = std::get_if<input::Text>(&in);
  const auto aunits = s.current() ? s.current()->drawing->header.int_or("AUNITS", 0) : 0;
  auto angle = [&]() -> std::optional<double> {
    if (!t) return std::nullopt;
    const auto a = units::parse_angle(t->text, aunits);
    return a ? std::optional<double>(a->radians) : std::nullopt;
  };
  const auto dist = t ? units::parse_distance(t->text) : std::nullopt;
  switch (step_) {
    case Step::DeltaLength:
      if (k) return step_ = Step::DeltaAngle, engine::Step::Continue;
      if (!dist) return std::unexpected(CommandError::message("Requires a distance."));
      mode_ = lengthen::DeltaLength{*dist};
      break;
    case Step::DeltaAngle:
    case Step::TotalAngle: {
      const auto a = angle();
      if (!a) return std::unexpected(CommandError::message("Requires an angle."));
      if (step_ == Step::DeltaAngle) mode_ = lengthen::DeltaAngle{*a};
      else mode_ = lengthen::TotalAngle{*a};
      break;
    }
    case Step::Percent:
      if (!dist || !(*dist > 0)) return std::unexpected(CommandError::message("Requires a positive percentage."));
      mode_ = lengthen::Percent{*dist};
      break;
    default:  // Total
      if (k) return step_ = Step::TotalAngle, engine::Step::Continue;
      if (!dist || !(*dist > 0)) return std::unexpected(CommandError::message("Requires a positive length."));
      mode_ = lengthen::Total{*dist};
  }
  step_ = Step::Change;
  return engine::Step::Continue;
}

StepResult LengthenCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return engine::Step::Cancelled;
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto* kw = std::get_if<input::Keyword>(&in);
  const auto p = typed_input::point_of(in);
  auto hit = [&]() -> CmdResult<doc::Handle> {
    const PickResult r = s.pick_under_cursor(p->x, p->y);
    if (!r.found) return std::unexpected(CommandError::message("*Invalid selection*"));
    return r.handle;
  };
  switch (step_) {
    case Step::Measure: {
      if (p) {
        auto h = hit();
        if (!h) return std::unexpected(h.error());
        auto e = s.entity_snapshot(*h);
        if (!e) return std::unexpected(e.error());
        const auto m = lengthen::measure_curve(e->kind);
        if (!m) s.print("Cannot measure that object.");
        else if (m->angle)
          s.print_owned(fmt::format("Current length: {:.4f}, included angle: {:.0f}", m->length, *m->angle * 180 / geom::kPi));
        else
          s.print_owned(fmt::format("Current length: {:.4f}", m->length));
        return engine::Step::Continue;
      }
      if (kw && kw->text == "DElta") step_ = Step::DeltaLength;
      else if (kw && kw->text == "Total") step_ = Step::Total;
      else if (kw && kw->text == "Percent") step_ = Step::Percent;
      else if (kw || enter) dynamic_ = true, step_ = Step::Change;
      else return std::unexpected(CommandError::message("Invalid input."));
      return engine::Step::Continue;
    }
    case Step::Change: {
      if (p) {
        auto h = hit();
        if (!h) return std::unexpected(h.error());
        if (dynamic_) {
          target_ = {*h, *p};
          step_ = Step::DynamicEnd;
          return engine::Step::Continue;
        }
        if (!mode_) return std::unexpected(CommandError::message("No lengthen mode."));
        return change(s, *h, *p, *mode_);
      }
      if (kw) {
        if (!undo_.empty()) {
          auto [h, kind] = std::move(undo_.back());
          undo_.pop_back();
          if (auto r = s.replace_entity(h, std::move(kind)); !r) return std::unexpected(r.error());
        }
        return engine::Step::Continue;
      }
      if (enter) return engine::Step::Done;
      return std::unexpected(CommandError::message("Invalid input."));
    }
    case Step::DynamicEnd: {
      if (enter) return engine::Step::Done;
      if (!p) return std::unexpected(CommandError::message("Invalid input."));
      auto r = change(s, target_->first, target_->second, lengthen::Dynamic{*p});
      if (r) step_ = Step::Change;
      return r;
    }
    default:
      return number(s, in);
  }
}

std::vector<doc::EntityKind> LengthenCommand::preview(const Session& s, double x, double y) const {
  if (step_ != Step::DynamicEnd || !target_) return {};
  auto e = s.entity_snapshot(target_->first);
  if (!e) return {};
  auto k = lengthen::lengthen_geometry(e->kind, target_->second, lengthen::Dynamic{{x, y}});
  if (!k) return {};
  return {*k};
}

}  // namespace engine
