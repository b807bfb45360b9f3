#include "engine/cmd/modify2/blend.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/draw.hpp"
#include "engine/entity_segments.hpp"
#include "engine/ops.hpp"
#include "engine/typed_input.hpp"

namespace engine::blend {

using geom::Vec2;
using Json = nlohmann::ordered_json;

namespace {

Vec2 unit_or_zero(Vec2 v) {
  const double l = v.length();
  return l > 1e-9 ? v / l : Vec2{};
}

// The direction of travel at the start (fraction 0) or end (fraction 1) of a piece.
Vec2 travel_direction(const geom::PathSegment& s, bool at_end) {
  if (const auto* l = s.line()) return l->end - l->start;
  const auto* a = s.arc();
  const Vec2 p = geom::PathSegment::point_at_fraction(s, at_end ? 1.0 : 0.0);
  const Vec2 r = p - a->center;
  const Vec2 ccw{-r.y, r.x};
  return a->ccw ? ccw : -ccw;
}

}  // namespace

std::optional<CurveEnd> end_tangent(const doc::Entity& entity, Vec2 pick) {
  const auto path = entity_segments(entity.kind);
  if (!path || path->segments.empty() || path->closed) return std::nullopt;
  const auto& first = path->segments.front();
  const auto& last = path->segments.back();
  const Vec2 S = geom::PathSegment::start_point(first), E = geom::PathSegment::end_point(last);
  if ((pick - E).length() <= (pick - S).length()) return CurveEnd{E, unit_or_zero(travel_direction(last, true))};
  return CurveEnd{S, unit_or_zero(-travel_direction(first, false))};
}

CmdResult<doc::Handle> blend_curves(Session& s, doc::Handle h1, Vec2 p1, doc::Handle h2, Vec2 p2, bool smooth) {
  auto e1 = s.entity_snapshot(h1);
  if (!e1) return std::unexpected(e1.error());
  auto e2 = s.entity_snapshot(h2);
  if (!e2) return std::unexpected(e2.error());
  const auto a = end_tangent(*e1, p1), b = end_tangent(*e2, p2);
  if (!a || !b) return std::unexpected(CommandError::message("Select an open line, arc, polyline, ellipse arc or spline."));
  const double w = (a->point - b->point).length();
  if (w < 1e-12) return std::unexpected(CommandError::message("The ends coincide."));
  const Vec2 A = a->point, B = b->point, m = a->direction, t = b->direction;
  const std::vector<Vec2> ctrl =
      smooth ? std::vector<Vec2>{A, A + m * (w / 5), A + m * (2 * w / 5), B + t * (2 * w / 5), B + t * (w / 5), B}
             : std::vector<Vec2>{A, A + m * (w / 3), B + t * (w / 3), B};
  geom::Spline spline = geom::Spline::clamped_uniform(ctrl, ctrl.size() - 1);
  return cmd::add_with_current_props(s, doc::Spline{spline});
}

CmdResult<Json> op_blend(Session& s, const Json& args) {
  const bool obj = args.is_object() && !args.empty();
  const auto h1 = obj && args.contains("h1") ? ops::handle_value(args["h1"]) : std::nullopt;
  if (!h1) return std::unexpected(CommandError::invalid_params("blend", "`h1` is required"));
  const auto h2 = obj && args.contains("h2") ? ops::handle_value(args["h2"]) : std::nullopt;
  if (!h2) return std::unexpected(CommandError::invalid_params("blend", "`h2` is required"));
  const auto point = [&](const char* key) -> CmdResult<Vec2> {
    if (auto p = args.contains(key) ? ops::json_point(args[key]) : std::nullopt) return *p;
    return std::unexpected(CommandError::invalid_params_owned("blend", std::string("`") + key + "` ([x, y]) is required"));
  };
  auto p1 = point("p1");
  if (!p1) return std::unexpected(p1.error());
  auto p2 = point("p2");
  if (!p2) return std::unexpected(p2.error());
  const bool smooth = args.contains("continuity") && args["continuity"].is_string() &&
                      doc::iequals(args["continuity"].get<std::string>(), "smooth");
  auto h = blend_curves(s, *h1, *p1, *h2, *p2, smooth);
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

}  // namespace engine::blend

namespace engine {

StepResult BlendCommand::start(Session& s) {
  s.set_selection({});
  s.print_owned(std::string("Continuity = ") + (smooth_ ? "Smooth" : "Tangent"));
  return Step::Continue;
}

Prompt BlendCommand::prompt(const Session&) const {
  if (asking_) {
    Prompt p = Prompt::make("Enter continuity", {"Tangent", "Smooth"}, false, false, true);
    p.default_value = std::string("Tangent");
    return p;
  }
  if (first_) return Prompt::make("Select second point", {}, true, false, false);
  return Prompt::make("Select first object", {"CONtinuity"}, true, false, false);
}

StepResult BlendCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  if (asking_) {
    const std::string* text = nullptr;
    if (const auto* k = std::get_if<input::Keyword>(&in)) text = &k->text;
    if (const auto* t = std::get_if<input::Text>(&in)) text = &t->text;
    if (text != nullptr) smooth_ = !text->empty() && ((*text)[0] == 's' || (*text)[0] == 'S');
    asking_ = false;
    return Step::Continue;
  }
  if (const auto p = typed_input::point_of(in)) {
    const PickResult pick = s.pick_under_cursor(p->x, p->y);
    if (!pick.found) return std::unexpected(CommandError::message("*Invalid selection*"));
    if (!first_) {
      auto e = s.entity_snapshot(pick.handle);
      if (!e) return std::unexpected(e.error());
      if (!blend::end_tangent(*e, *p)) return std::unexpected(CommandError::message("Select an open curve."));
      first_ = {pick.handle, *p};
      return Step::Continue;
    }
    auto made = blend::blend_curves(s, first_->first, first_->second, pick.handle, *p, smooth_);
    if (!made) return std::unexpected(made.error());
    return Step::Done;
  }
  if (std::holds_alternative<input::Keyword>(in)) {
    asking_ = true;
    return Step::Continue;
  }
  if (std::holds_alternative<input::Enter>(in)) return Step::Cancelled;
  return Step::Continue;
}

}  // namespace engine
