#include "engine/cmd/modify2/mocoro.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/griphot.hpp"
#include "engine/entity_guards.hpp"
#include "engine/ops.hpp"
#include "engine/transform_apply.hpp"
#include "engine/typed_input.hpp"
#include "geom/angle.hpp"

namespace engine::mocoro {

using Json = nlohmann::ordered_json;
using geom::Vec2;

namespace {

constexpr std::size_t kMaxOps = 10000;
constexpr const char* kOleMessage =
    "An OLE object can only be moved, copied or scaled uniformly; other transforms (rotation, mirroring, "
    "non-uniform scale, alignment) are not supported.";

geom::Affine2 translate(Vec2 d) { return {1, 0, 0, 1, d.x, d.y}; }
geom::Affine2 scale_about(Vec2 b, double s) { return {s, 0, 0, s, b.x - s * b.x, b.y - s * b.y}; }

CommandError ops_error(std::size_t i, std::string_view text) {
  return CommandError::invalid_params_owned("mocoro", fmt::format("`ops[{}]`: {}", i, text));
}

CommandError maxarray_error(std::uint64_t n, std::uint64_t limit) {
  return CommandError::message(fmt::format(
      "The array would create {} objects; the limit is {} (MAXARRAY). Use fewer items or select fewer objects.", n,
      limit));
}

}  // namespace

CmdResult<MocoroOp> parse_op(std::size_t i, const Json& v) {
  if (!v.is_object() || v.size() != 1) return std::unexpected(ops_error(i, "one of {move|copy|base: [x,y]} | {rotate: degrees} | {scale: factor}"));
  const std::string& key = v.begin().key();
  const Json& val = v.begin().value();
  if (key == "move" || key == "copy" || key == "base") {
    const auto p = ops::json_point(val);
    if (!p) return std::unexpected(ops_error(i, "a point [x, y] is required"));
    if (key == "move") return Move{*p};
    if (key == "copy") return Copy{*p};
    return Base{*p};
  }
  if (key == "scale") {
    if (!val.is_number() || !std::isfinite(val.get<double>()) || !(val.get<double>() > 1e-12))
      return std::unexpected(ops_error(i, "`scale` is a factor above zero"));
    return Scale{val.get<double>()};
  }
  if (key == "rotate") {
    if (!val.is_number() || !std::isfinite(val.get<double>()))
      return std::unexpected(ops_error(i, "`rotate` is an angle in degrees"));
    return Rotate{val.get<double>() * geom::kPi / 180.0};
  }
  return std::unexpected(ops_error(i, "unknown option (move, copy, rotate, scale, base)"));
}

CmdResult<std::pair<std::size_t, std::size_t>> count_targets(const Session& s, const std::vector<doc::Handle>& hs) {
  const OpenDocument* d = s.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  std::size_t found = 0, locked = 0;
  for (const doc::Handle h : hs) {
    const doc::EntityPtr e = find_entity(*d->drawing, h);
    if (!e) continue;
    ++found;
    const doc::Layer* l = d->drawing->layer(e->common.layer);
    if (l != nullptr && l->locked) ++locked;
  }
  return std::pair{found, locked};
}

CmdResult<std::vector<doc::Handle>> apply_op(Session& s, const std::vector<doc::Handle>& hs, Vec2& base,
                                             const MocoroOp& op) {
  auto counts = count_targets(s, hs);
  if (!counts) return std::unexpected(counts.error());
  const auto [found, locked] = *counts;
  if (const auto* c = std::get_if<Copy>(&op)) {
    if (found == 0) return std::vector<doc::Handle>{};
    return transform::apply(s, hs, translate(c->to - base), true);
  }
  if (const auto* b = std::get_if<Base>(&op)) {
    base = b->to;
    return std::vector<doc::Handle>{};
  }
  if (locked == 1) s.print("1 object was on a locked layer.");
  else if (locked > 1) s.print_owned(fmt::format("{} objects were on a locked layer.", locked));
  if (locked >= found) return std::vector<doc::Handle>{};
  geom::Affine2 m;
  if (const auto* mv = std::get_if<Move>(&op)) m = translate(mv->to - base);
  else if (const auto* r = std::get_if<Rotate>(&op)) m = geom::Affine2::rotation_about(base, r->angle);
  else m = scale_about(base, std::get<Scale>(op).factor);
  if (auto r = transform::apply(s, hs, m, false); !r) return std::unexpected(r.error());
  if (const auto* mv = std::get_if<Move>(&op)) base = mv->to;
  return std::vector<doc::Handle>{};
}

CmdResult<Json> op_mocoro(Session& s, const Json& args) {
  auto targets = ops::target_handles(s, "mocoro", args);
  if (!targets) return std::unexpected(targets.error());
  const auto base_arg = args.is_object() && args.contains("base") ? ops::json_point(args["base"]) : std::nullopt;
  if (!base_arg) return std::unexpected(CommandError::invalid_params("mocoro", "`base` ([x, y]) is required"));
  if (!args.contains("ops") || !args["ops"].is_array())
    return std::unexpected(CommandError::invalid_params("mocoro", "`ops` (array) is required"));
  const Json& list = args["ops"];
  if (list.size() > kMaxOps)
    return std::unexpected(CommandError::invalid_params_owned("mocoro", fmt::format("at most {} `ops`", kMaxOps)));
  std::vector<MocoroOp> ops_;
  ops_.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto op = parse_op(i, list[i]);
    if (!op) return std::unexpected(op.error());
    ops_.push_back(*op);
  }
  std::size_t copies = 0;
  for (const auto& op : ops_) {
    if (std::holds_alternative<Copy>(op)) ++copies;
    const auto* r = std::get_if<Rotate>(&op);
    if (r == nullptr) continue;
    const double sn = std::sin(r->angle), cs = std::cos(r->angle);
    if (std::fabs(sn) < 1e-12 * std::fabs(cs) && cs > 0) continue;
    auto ole = transform::ole_among_targets(s, *targets, false);
    if (!ole) return std::unexpected(ole.error());
    if (*ole) return std::unexpected(CommandError::message(kOleMessage));
  }
  auto counts = count_targets(s, *targets);
  if (!counts) return std::unexpected(counts.error());
  if (counts->first > 0) {
    const std::uint64_t n = static_cast<std::uint64_t>(copies) * counts->first;
    if (n > s.settings.maxarray) return std::unexpected(maxarray_error(n, s.settings.maxarray));
  }
  Vec2 base = *base_arg;
  Json made = Json::array();
  for (const auto& op : ops_) {
    auto r = apply_op(s, *targets, base, op);
    if (!r) return std::unexpected(r.error());
    for (const auto h : *r) made.push_back(h.to_hex());
  }
  return Json{{"handles", std::move(made)}};
}

}  // namespace engine::mocoro

namespace engine {

using geom::Vec2;
using Phase = MocoroCommand::Phase;

namespace {

double direction(Vec2 v) { return geom::normalize_angle(std::atan2(v.y, v.x)); }

}  // namespace

StepResult MocoroCommand::start(Session& s) {
  const OpenDocument* d = s.current();
  if (d != nullptr && s.settings.pickfirst && !d->selection.empty()) {
    selected_ = d->filter_to_active_viewport();
    phase_ = Phase::BasePoint;
  }
  return Step::Continue;
}

Prompt MocoroCommand::prompt(const Session&) const {
  Prompt p;
  switch (phase_) {
    case Phase::Selecting: return Prompt::make("Select objects", {}, true, false, false, true);
    case Phase::BasePoint: return Prompt::make("Specify base point", {}, true, false, false);
    case Phase::Menu:
      p = Prompt::make("Enter an option", {"Move", "Copy", "Rotate", "Scale", "Base", "Undo", "eXit"}, false, false, true);
      p.default_value = std::string("eXit");
      return p;
    case Phase::Rotate: p = Prompt::make("Specify rotation angle", {}, true, true, true); break;
    case Phase::Scale: p = Prompt::make("Specify scale factor", {}, true, true, true); break;
    case Phase::Base: p = Prompt::make("Specify base point", {}, true, false, false); break;
    default: p = Prompt::make("Specify second point", {}, true, false, false);
  }
  p.base_point = base_;
  return p;
}

StepResult MocoroCommand::apply_step(Session& s, const mocoro::MocoroOp& op) {
  if (std::holds_alternative<mocoro::Copy>(op)) {
    auto counts = mocoro::count_targets(s, selected_);
    if (counts && counts->first > 0 && counts->first > s.settings.maxarray)
      return std::unexpected(CommandError::message(fmt::format(
          "The array would create {} objects; the limit is {} (MAXARRAY). Use fewer items or select fewer objects.",
          counts->first, s.settings.maxarray)));
  }
  const OpenDocument* d = s.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const DrawingPtr before = d->drawing;
  const Vec2 base_before = base_;
  if (auto r = mocoro::apply_op(s, selected_, base_, op); !r) return std::unexpected(r.error());
  if (s.current()->drawing != before || !(base_ == base_before)) {
    if (undo_.size() >= kUndoLimit) undo_.erase(undo_.begin());
    undo_.emplace_back(before, base_before);
  }
  phase_ = Phase::Menu;
  return Step::Continue;
}

StepResult MocoroCommand::undo_step(Session& s) {
  if (undo_.empty()) {
    s.print("Nothing to undo.");
    return Step::Continue;
  }
  auto [drawing, base] = std::move(undo_.back());
  undo_.pop_back();
  OpenDocument* d = s.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const doc::HeaderVars header = d->drawing->header;
  d->drawing = drawing;
  if (!(drawing->header == header)) {
    if (auto m = s.active_document_mut()) (*m)->header = header;
  }
  base_ = base;
  return Step::Continue;
}

std::optional<geom::Affine2> MocoroCommand::drag_transform(Vec2 c) const {
  const Vec2 v = c - base_;
  switch (phase_) {
    case Phase::Move:
    case Phase::Copy: return geom::Affine2{1, 0, 0, 1, v.x, v.y};
    case Phase::Rotate: return geom::Affine2::rotation_about(base_, direction(v));
    case Phase::Scale: {
      const double f = v.length();
      if (!std::isfinite(f) || !(f > 1e-12)) return std::nullopt;
      return geom::Affine2{f, 0, 0, f, base_.x - f * base_.x, base_.y - f * base_.y};
    }
    default: return std::nullopt;
  }
}

StepResult MocoroCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto p = typed_input::point_of(in);
  switch (phase_) {
    case Phase::Selecting:
      // The object selection hands over the finished selection as a list of handles.
      if (const auto* h = std::get_if<input::Handles>(&in)) {
        if (h->handles.empty()) return Step::Done;
        selected_ = h->handles;
        s.set_selection(selected_);
        phase_ = Phase::BasePoint;
        return Step::Continue;
      }
      if (enter) return Step::Done;
      return Step::Continue;
    case Phase::BasePoint:
      if (p) {
        base_ = *p;
        phase_ = Phase::Menu;
      } else if (enter) {
        s.set_selection({});
        return Step::Done;
      }
      return Step::Continue;
    case Phase::Menu: {
      if (const auto* kw = std::get_if<input::Keyword>(&in)) {
        static constexpr std::pair<const char*, Phase> kPhases[] = {
            {"Move", Phase::Move}, {"Copy", Phase::Copy}, {"Rotate", Phase::Rotate}, {"Scale", Phase::Scale},
            {"Base", Phase::Base}};
        for (const auto& [name, ph] : kPhases)
          if (doc::iequals(kw->text, name)) {
            phase_ = ph;
            return Step::Continue;
          }
        if (doc::iequals(kw->text, "Undo")) return undo_step(s);
        s.set_selection({});
        return Step::Done;
      }
      if (enter) {
        s.set_selection({});
        return Step::Done;
      }
      return std::unexpected(CommandError::message("Invalid option keyword."));
    }
    default: break;
  }
  if (enter) {
    phase_ = Phase::Menu;
    return Step::Continue;
  }
  const auto* text = std::get_if<input::Text>(&in);
  switch (phase_) {
    case Phase::Move: return p ? apply_step(s, mocoro::Move{*p}) : Step::Continue;
    case Phase::Copy: return p ? apply_step(s, mocoro::Copy{*p}) : Step::Continue;
    case Phase::Base: return p ? apply_step(s, mocoro::Base{*p}) : Step::Continue;
    case Phase::Rotate: {
      if (p) return apply_step(s, mocoro::Rotate{direction(*p - base_)});
      if (!text) return Step::Continue;
      auto deg = typed_input::decimal(text->text);
      if (!deg || !std::isfinite(*deg)) return std::unexpected(CommandError::message("Requires an angle or point."));
      double a = *deg * geom::kPi / 180.0;
      if (s.angle_settings().clockwise) a = -a;
      return apply_step(s, mocoro::Rotate{a});
    }
    case Phase::Scale: {
      std::optional<double> f;
      if (p) f = (*p - base_).length();
      else if (text) f = typed_input::decimal(text->text);
      else return Step::Continue;
      if (!f || !std::isfinite(*f) || !(*f > 1e-12)) return std::unexpected(CommandError::message("Requires a positive number."));
      return apply_step(s, mocoro::Scale{*f});
    }
    default: return Step::Continue;
  }
}

std::vector<doc::EntityKind> MocoroCommand::preview(const Session& s, double x, double y) const {
  const auto m = drag_transform({x, y});
  const OpenDocument* d = s.current();
  if (!m || d == nullptr) return {};
  auto out = preview::transformed_copies(selected_, 500, *d->drawing, *m);
  out.push_back(doc::Line{{base_.x, base_.y, 0}, {x, y, 0}});
  return out;
}

std::optional<DragPreview> MocoroCommand::drag_preview(const Session&, double x, double y) const {
  const auto m = drag_transform({x, y});
  if (!m) return std::nullopt;
  return DragPreview{selected_, {doc::Line{{base_.x, base_.y, 0}, {x, y, 0}}}, *m};
}

}  // namespace engine
