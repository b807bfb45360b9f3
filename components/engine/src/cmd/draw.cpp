#include "engine/cmd/draw.hpp"

#include <nlohmann/json.hpp>

#include "engine/cmd/bindings.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {
doc::Line line_between(geom::Vec2 a, geom::Vec2 b) { return doc::Line{geom::Vec3::from_xy(a), geom::Vec3::from_xy(b)}; }
}  // namespace

CmdResult<doc::Handle> add_with_current_props(Session& session, doc::EntityKind kind) {
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  doc::Common props = session.new_entity_props();
  const bool takes_thickness = std::holds_alternative<doc::Line>(kind) || std::holds_alternative<doc::Point>(kind) ||
                               std::holds_alternative<doc::Circle>(kind) || std::holds_alternative<doc::Arc>(kind) ||
                               std::holds_alternative<doc::LwPolyline>(kind) || std::holds_alternative<doc::Solid>(kind);
  if (takes_thickness) props.thickness = d->drawing->header.real_or("THICKNESS", 0.0);
  // Model space, or inside an active floating viewport; otherwise the current layout's paper space.
  std::optional<std::string> space;
  if (d->layout && !(d->viewport_mode && d->active_viewport)) space = d->layout;
  return session.add_entity_in_space(space, std::move(props), std::move(kind));
}

CmdResult<nlohmann::ordered_json> line_op(Session& session, const nlohmann::ordered_json& args) {
  auto pts = ops::arg_points(args, "points");
  if (!pts) return std::unexpected(CommandError::invalid_params("line", "`points` [[x,y],...] (2 or more) is required"));
  if (pts->size() < 2) return std::unexpected(CommandError::invalid_params("line", "need at least 2 points"));
  const std::vector<geom::Vec2> kept = ops::dedup_points(*pts);
  if (kept.size() < 2) return std::unexpected(CommandError::invalid_params("line", "need at least 2 different points"));
  nlohmann::ordered_json handles = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    auto h = add_with_current_props(session, line_between(kept[i], kept[i + 1]));
    if (!h) return std::unexpected(h.error());
    handles.push_back(h->to_hex());
  }
  const bool closed = args.is_object() && args.contains("closed") && args["closed"].is_boolean() &&
                      args["closed"].get<bool>();
  if (closed && kept.size() > 2 && (kept.back() - kept.front()).length() > 1e-12) {
    auto h = add_with_current_props(session, line_between(kept.back(), kept.front()));
    if (!h) return std::unexpected(h.error());
    handles.push_back(h->to_hex());
  }
  return nlohmann::ordered_json{{"handles", std::move(handles)}};
}

Prompt LineCommand::prompt(const Session&) const {
  Prompt p;
  if (points_.empty() && !pending_) {
    p = Prompt::make("Specify first point", {}, true, false, false);
    p.wants_snap_details = 1;
  } else if (points_.empty()) {
    p = Prompt::make("Specify next point", {"Undo"}, true, false, false);
    p.wants_snap_details = 1;
  } else {
    p = Prompt::make("Specify next point", points_.size() >= 3 ? std::vector<std::string>{"Close", "Undo"}
                                                               : std::vector<std::string>{"Undo"},
                     true, false, false);
    p.base_point = points_.back();
    p.wants_snap_details = 1;
  }
  return p;
}

StepResult LineCommand::add_segment(Session& session, geom::Vec2 a, geom::Vec2 b) {
  auto h = add_with_current_props(session, line_between(a, b));
  if (!h) return std::unexpected(h.error());
  handles_.push_back(*h);
  return Step::Continue;
}

namespace {

// A tangent or perpendicular snap on a line, circle or arc, as a deferred pick; none for other snaps.
std::optional<PickedDeferred> deferred_of(const Session& session, const SnapRecord& snap) {
  if ((snap.mode != SnapKind::Tangent && snap.mode != SnapKind::Perpendicular) || !snap.entity) return std::nullopt;
  auto e = session.entity_snapshot(*snap.entity);
  if (!e) return std::nullopt;
  DeferredCurve curve;
  if (const auto* l = doc::kind_as<doc::Line>(*e)) curve = DeferredLine{l->a.xy(), l->b.xy()};
  else if (const auto* c = doc::kind_as<doc::Circle>(*e)) curve = DeferredCircle{c->radius, c->center.xy()};
  else if (const auto* a = doc::kind_as<doc::Arc>(*e)) curve = DeferredArc{a->radius, a->start, a->end, a->center.xy()};
  else return std::nullopt;
  return PickedDeferred{DeferredSnap{curve, snap.mode}, snap.point};
}

}  // namespace

StepResult LineCommand::take_point(Session& session, geom::Vec2 p) {
  if (points_.empty()) {
    points_.push_back(p);
    return Step::Continue;
  }
  if ((p - points_.back()).length() <= 1e-12) return Step::Continue;
  auto r = add_segment(session, points_.back(), p);
  if (!r) return r;
  points_.push_back(p);
  return Step::Continue;
}

StepResult LineCommand::finish_deferred_first(Session& session, const PointOrDeferred& second) {
  const PickedDeferred first = *pending_;
  auto line = resolve_deferred_line(first, second);
  if (!line && first.snap.kind == SnapKind::Perpendicular) {
    const geom::Vec2 b = std::holds_alternative<geom::Vec2>(second) ? std::get<geom::Vec2>(second)
                                                                     : std::get<PickedDeferred>(second).pick;
    if ((b - first.pick).length() > 1e-9) line = LineEnds{first.pick, b};
    else return std::unexpected(CommandError::message("No perpendicular line through that point; pick another point."));
  }
  if (!line) return std::unexpected(CommandError::message("No tangent line through that point; pick another point."));
  auto r = add_segment(session, line->first, line->second);
  if (!r) return r;
  points_ = {line->first, line->second};
  pending_.reset();
  session.last_point = line->second;
  return Step::Continue;
}

StepResult LineCommand::input(Session& session, const PromptInput& in) {
  std::optional<geom::Vec2> point;
  std::optional<PickedDeferred> deferred;
  if (auto* p = std::get_if<input::Point>(&in)) point = p->p;
  if (auto* sp = std::get_if<input::SnappedPoint>(&in)) {
    deferred = deferred_of(session, sp->snap);
    if (!deferred) point = sp->snap.point;
  }
  if (pending_ && points_.empty()) {
    if (deferred) return finish_deferred_first(session, *deferred);
    if (point) {
      // A relative polar entry gives the line's length and direction from the tangent point.
      if (auto polar = session.last_relative_polar) {
        session.last_relative_polar.reset();
        if (auto t = tangent_point_at_angle(*pending_, polar->second)) {
          const geom::Vec2 e = *t + geom::Vec2{std::cos(polar->second), std::sin(polar->second)} * polar->first;
          auto r = add_segment(session, *t, e);
          if (!r) return r;
          points_ = {*t, e};
          pending_.reset();
          session.last_point = e;
          return Step::Continue;
        }
      }
      return finish_deferred_first(session, *point);
    }
  }
  if (deferred) {
    if (points_.empty()) {
      pending_ = deferred;
      return Step::Continue;
    }
    auto line = resolve_deferred_line(points_.back(), *deferred);
    if (!line) return std::unexpected(CommandError::message("No tangent or perpendicular from the last point."));
    return take_point(session, line->second);
  }
  if (point) return take_point(session, *point);
  if (auto* k = std::get_if<input::Keyword>(&in)) {
    if (k->text == "Close") {
      if (!points_.empty()) {
        auto r = add_segment(session, points_.back(), points_.front());
        if (!r) return r;
      }
      return Step::Done;
    }
    if (k->text == "Undo") {
      if (pending_) {
        pending_.reset();
        return Step::Continue;
      }
      if (!handles_.empty()) {
        auto d = session.active_document_mut();
        if (!d) return std::unexpected(d.error());
        (*d)->remove_entity(handles_.back());
        handles_.pop_back();
      }
      if (!points_.empty()) points_.pop_back();
      return Step::Continue;
    }
  }
  if (std::holds_alternative<input::Enter>(in)) return Step::Done;
  return std::unexpected(CommandError::message("Point or option keyword required."));
}

std::vector<doc::EntityKind> LineCommand::preview(const Session&, double x, double y) const {
  if (pending_ && points_.empty()) {
    auto line = resolve_deferred_line(*pending_, geom::Vec2{x, y});
    if (!line) return {};
    return {line_between(line->first, line->second)};
  }
  if (points_.empty()) return {};
  return {line_between(points_.back(), {x, y})};
}

std::vector<RowBinding> draw_bindings() {
  RowBinding line;
  line.id = "line";
  line.run = line_op;
  line.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<LineCommand>();
  };
  line.params_doc = "{points: [[x,y],...], closed?: bool}";
  return {std::move(line)};
}

}  // namespace engine::cmd
