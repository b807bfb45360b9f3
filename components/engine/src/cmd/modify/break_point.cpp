#include "engine/cmd/modify/break_point.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/path_pieces.hpp"
#include "engine/entity_guards.hpp"
#include "engine/ops.hpp"
#include "engine/typed_input.hpp"
#include "geom/angle.hpp"
#include "geom/polyline.hpp"

namespace engine::breaking {

using geom::Vec2;

namespace {

constexpr double kEps = 1e-9;

CommandError cannot() { return CommandError::message("Cannot break that object."); }

using Halves = std::pair<doc::EntityKind, doc::EntityKind>;

CmdResult<Halves> split(const doc::EntityKind& kind, Vec2 p) {
  if (const auto* l = std::get_if<doc::Line>(&kind)) {
    const Vec2 a = l->a.xy(), d = l->b.xy() - a;
    const double len2 = d.dot(d);
    const double t = len2 > 0 ? (p - a).dot(d) / len2 : 0.0;
    if (t <= kEps || t >= 1 - kEps) return std::unexpected(cannot());
    const doc::Vec3 m{l->a.x + (l->b.x - l->a.x) * t, l->a.y + (l->b.y - l->a.y) * t, l->a.z + (l->b.z - l->a.z) * t};
    return Halves{doc::Line{l->a, m}, doc::Line{m, l->b}};
  }
  if (const auto* a = std::get_if<doc::Arc>(&kind)) {
    const double sweep = geom::Arc::sweep({a->center.xy(), a->radius, a->start, a->end});
    const double at = geom::normalize_angle(std::atan2(p.y - a->center.y, p.x - a->center.x) - a->start);
    if (at <= kEps || at >= sweep - kEps) return std::unexpected(cannot());
    const double m = geom::normalize_angle(a->start + at);
    return Halves{doc::Arc{a->center, a->radius, a->start, m}, doc::Arc{a->center, a->radius, m, a->end}};
  }
  if (std::holds_alternative<doc::Circle>(kind)) return std::unexpected(CommandError::message("Arc cannot be full 360 degrees"));
  if (const auto* pl = std::get_if<doc::LwPolyline>(&kind)) {
    if (pl->closed) return std::unexpected(cannot());
    std::vector<geom::PathSegment> path;
    for (const auto& s : geom::polyline::segments(pl->vertices, false))
      if (geom::PathSegment::length(s) > 0) path.push_back(s);
    const double n = static_cast<double>(path.size());
    const double t = path_pieces::nearest_param(path, p);
    if (path.empty() || t <= kEps || t >= n - kEps) return std::unexpected(cannot());
    doc::LwPolyline first = *pl, second = *pl;
    first.vertices = path_pieces::vertices_of(path_pieces::between(path, 0, t), false);
    second.vertices = path_pieces::vertices_of(path_pieces::between(path, t, n), false);
    return Halves{first, second};
  }
  return std::unexpected(cannot());
}

}  // namespace

CmdResult<std::vector<doc::Handle>> break_at_point(Session& s, doc::Handle h, double x, double y) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  if (!std::isfinite(x) || !std::isfinite(y)) return std::unexpected(CommandError::message("Invalid point."));
  const doc::EntityPtr e = find_entity(*s.current()->drawing, h);
  if (!e) return std::unexpected(CommandError::message("no such object"));
  if (s.entity_locked(h)) return std::unexpected(CommandError::message("The object is on a locked layer."));
  auto halves = split(e->kind, {x, y});
  if (!halves) return std::unexpected(halves.error());
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  if (auto r = replace_entity_kind(**dr, h, std::move(halves->first)); !r)
    return std::unexpected(CommandError::from_lookup(r.error()));
  auto made = add_copy_in_space(**dr, *e, std::move(halves->second));
  if (!made) return std::unexpected(CommandError::message("no such object"));
  return std::vector<doc::Handle>{h, *made};
}

CmdResult<std::optional<doc::Handle>> pick_object_for_break(Session& s, double x, double y) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const PickResult hit = s.pick_under_cursor(x, y);
  if (!hit.found) {
    s.print("*Invalid selection*");
    return std::optional<doc::Handle>{};
  }
  if (s.entity_locked(hit.handle)) {
    s.print("The object is on a locked layer.");
    return std::optional<doc::Handle>{};
  }
  s.set_selection({hit.handle});
  return std::optional<doc::Handle>{hit.handle};
}

CmdResult<nlohmann::ordered_json> break_at_point_op(Session& s, const nlohmann::ordered_json& args) {
  auto targets = ops::target_handles(s, "breakatpoint", args);
  if (!targets) return std::unexpected(targets.error());
  if (targets->empty()) return std::unexpected(CommandError::invalid_params("breakatpoint", "`handle` is required"));
  auto at = ops::required_point("breakatpoint", args, "at");
  if (!at) return std::unexpected(at.error());
  auto r = break_at_point(s, targets->front(), at->x, at->y);
  if (!r) return std::unexpected(r.error());
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto h : *r) list.push_back(h.to_hex());
  return nlohmann::ordered_json{{"handles", std::move(list)}};
}

}  // namespace engine::breaking

namespace engine {

Prompt BreakAtPointCommand::prompt(const Session&) const {
  return Prompt::make(chosen_ ? "Specify break point" : "Select object", {}, true, false, false);
}

void BreakAtPointCommand::cancel(Session& s) {
  if (chosen_) s.set_selection({});
}

StepResult BreakAtPointCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto p = typed_input::point_of(in);
  if (!chosen_) {
    if (enter) return Step::Done;
    if (!p) return Step::Continue;
    auto picked = breaking::pick_object_for_break(s, p->x, p->y);
    if (!picked) return std::unexpected(picked.error());
    chosen_ = *picked;
    return Step::Continue;
  }
  if (enter) {
    s.set_selection({});
    return Step::Done;
  }
  if (!p) return Step::Continue;
  auto r = breaking::break_at_point(s, *chosen_, p->x, p->y);
  if (!r && r.error().kind != CommandError::Kind::Message) return std::unexpected(r.error());
  if (!r) s.print_owned(r.error().fmt());
  s.set_selection({});
  return Step::Done;
}

}  // namespace engine
