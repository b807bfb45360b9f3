#include "engine/cmd/modify/align.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/ops.hpp"
#include "engine/transform_apply.hpp"
#include "engine/typed_input.hpp"

namespace engine::align {

using geom::Vec2;
using Json = nlohmann::ordered_json;

geom::Affine2 align_transform(Vec2 s1, Vec2 d1, std::optional<std::pair<Vec2, Vec2>> second, bool scale) {
  geom::Affine2 m{1, 0, 0, 1, d1.x - s1.x, d1.y - s1.y};
  if (!second) return m;
  const auto [s2, d2] = *second;
  const Vec2 vs = s2 - s1, vd = d2 - d1;
  if (vs.length() <= 1e-12 || vd.length() <= 1e-12) return m;
  const double theta = std::atan2(vd.y, vd.x) - std::atan2(vs.y, vs.x);
  const double k = scale ? vd.length() / vs.length() : 1.0;
  const double c = k * std::cos(theta), s = k * std::sin(theta);
  // p ↦ d1 + k R(θ) (p − s1)
  m.a = c;
  m.b = s;
  m.c = -s;
  m.d = c;
  m.e = d1.x - (c * s1.x - s * s1.y);
  m.f = d1.y - (s * s1.x + c * s1.y);
  return m;
}

CmdResult<Json> align_op(Session& s, const Json& args) {
  auto targets = ops::target_handles(s, "align", args);
  if (!targets) return std::unexpected(targets.error());
  auto s1 = ops::required_point("align", args, "s1");
  if (!s1) return std::unexpected(s1.error());
  auto d1 = ops::required_point("align", args, "d1");
  if (!d1) return std::unexpected(d1.error());
  std::optional<std::pair<Vec2, Vec2>> second;
  bool scale = false;
  if (args.is_object()) {
    const auto s2 = ops::arg_point(args, "s2");
    const auto d2 = ops::arg_point(args, "d2");
    if (s2 && d2) second = std::pair{*s2, *d2};
    scale = args.contains("scale") && args["scale"].is_boolean() && args["scale"].get<bool>();
  }
  auto moved = transform::apply(s, *targets, align_transform(*s1, *d1, second, scale), false);
  if (!moved) return std::unexpected(moved.error());
  Json list = Json::array();
  for (const auto h : *moved) list.push_back(h.to_hex());
  return Json{{"handles", std::move(list)}};
}

}  // namespace engine::align

namespace engine {

using geom::Vec2;

StepResult AlignCommand::start(Session& s) {
  machine_.emplace(s);
  if (machine_->done()) {
    handles_ = machine_->selected();
    selected_ = true;
  }
  return Step::Continue;
}

Prompt AlignCommand::prompt(const Session&) const {
  if (!selected_)
    return Prompt::make(machine_ && machine_->remove_mode() ? "Remove objects" : "Select objects", {}, true, false,
                        false, true);
  if (asking_scale_) {
    Prompt p = Prompt::make("Scale objects based on alignment points?", {"Yes", "No"}, false, false, true);
    p.default_value.emplace(1, 'N');  // built in place: GCC 12 misreports assigning a one-letter literal
    return p;
  }
  static const char* kMessages[] = {"Specify first source point", "Specify first destination point",
                                    "Specify second source point", "Specify second destination point",
                                    "Specify third source point or <continue>"};
  Prompt p = Prompt::make(kMessages[std::min<std::size_t>(points_.size(), 4)], {}, true, false, false);
  if (points_.size() == 1 || points_.size() == 3) p.base_point = points_.back();
  return p;
}

StepResult AlignCommand::apply(Session& s, bool scale) {
  if (points_.size() < 2) return Step::Cancelled;
  std::optional<std::pair<Vec2, Vec2>> second;
  if (points_.size() >= 4) second = std::pair{points_[2], points_[3]};
  auto r = transform::apply(s, handles_, align::align_transform(points_[0], points_[1], second, scale), false);
  if (!r) return std::unexpected(r.error());
  s.set_selection({});
  return Step::Done;
}

StepResult AlignCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  if (!selected_) {
    if (!machine_) machine_.emplace(s);
    switch (machine_->feed(s, in)) {
      case cmd::SelectionMachine::Outcome::KeepGoing:
        return Step::Continue;
      case cmd::SelectionMachine::Outcome::FinishedEmpty:
        return Step::Cancelled;
      case cmd::SelectionMachine::Outcome::Finished:
        handles_ = machine_->selected();
        selected_ = true;
        return Step::Continue;
    }
  }
  if (asking_scale_) {
    const std::string* text = nullptr;
    if (const auto* k = std::get_if<input::Keyword>(&in)) text = &k->text;
    if (const auto* t = std::get_if<input::Text>(&in)) text = &t->text;
    return apply(s, text != nullptr && !text->empty() && ((*text)[0] == 'y' || (*text)[0] == 'Y'));
  }
  if (const auto p = typed_input::point_of(in)) {
    if (points_.size() < 4) {
      points_.push_back(*p);
    } else {
      s.print("Third pair ignored (2D align).");
      asking_scale_ = true;
    }
    return Step::Continue;
  }
  if (std::holds_alternative<input::Enter>(in)) {
    if (points_.size() == 4) {
      asking_scale_ = true;
      return Step::Continue;
    }
    if (points_.size() == 3) points_.pop_back();
    return apply(s, false);
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> AlignCommand::preview(const Session&, double x, double y) const {
  if (!selected_ || asking_scale_ || (points_.size() != 1 && points_.size() != 3)) return {};
  const Vec2 from = points_.back();
  return {doc::Line{{from.x, from.y, 0}, {x, y, 0}}};
}

}  // namespace engine
