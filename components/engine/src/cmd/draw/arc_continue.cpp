// Arcs continued tangentially from the last line, arc or polyline drawn in the current space.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/arc_constructions.hpp"
#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"
#include "geom/polyline.hpp"

namespace engine::cmd {

namespace arc {

namespace {

std::optional<Continuation> from_polyline(const doc::LwPolyline& pl) {
  if (pl.closed) return std::nullopt;
  const geom::PathSegment* last = nullptr;
  const auto segs = geom::polyline::segments(pl.vertices, false);
  for (const auto& s : segs)
    if (geom::PathSegment::length(s) > 1e-12) last = &s;
  if (!last) return std::nullopt;
  if (const auto* l = last->line()) return Continuation{l->end, (l->end - l->start) / (l->end - l->start).length()};
  const auto& a = *last->arc();
  const double at = a.ccw ? a.end : a.start;
  const geom::Vec2 p = geom::Arc::point_at_angle(a, at);
  geom::Vec2 t{-(p.y - a.center.y), p.x - a.center.x};
  const double len = t.length();
  if (!(len > 0)) return std::nullopt;
  t = t / len;
  return Continuation{p, a.ccw ? t : t * -1.0};
}

std::optional<Continuation> from_arc(const doc::Arc& e, geom::Vec2 last_point) {
  const geom::Arc a{e.center.xy(), std::fabs(e.radius), geom::normalize_angle(e.start), geom::normalize_angle(e.end)};
  const double tol = std::max(a.radius, 1.0) * 1e-9;
  const geom::Vec2 s = geom::Arc::start_point(a), en = geom::Arc::end_point(a);
  if ((last_point - s).length() <= tol && (last_point - en).length() > tol)
    return Continuation{s, {std::sin(a.start), -std::cos(a.start)}};
  return Continuation{en, {-std::sin(a.end), std::cos(a.end)}};
}

}  // namespace

std::optional<Continuation> continuation(const Session& session) {
  const OpenDocument* d = session.current();
  if (!d) return std::nullopt;
  const doc::EntityStore* space = d->drawing->space(d->layout);
  if (!space) return std::nullopt;
  // The store keeps the order of adding, so the last entity that qualifies is the latest.
  std::optional<Continuation> found;
  for (const doc::EntityPtr& e : *space) {
    std::optional<Continuation> c;
    if (const auto* l = doc::kind_as<doc::Line>(*e)) {
      const geom::Vec2 v = l->b.xy() - l->a.xy();
      if (v.length() > 0) c = Continuation{l->b.xy(), v / v.length()};
    } else if (const auto* pl = doc::kind_as<doc::LwPolyline>(*e)) {
      c = from_polyline(*pl);
    } else if (const auto* a = doc::kind_as<doc::Arc>(*e)) {
      c = from_arc(*a, session.last_point);
    }
    if (c && c->point.is_finite() && c->direction.is_finite()) found = c;
  }
  return found;
}

}  // namespace arc

namespace {

doc::Arc to_entity(const geom::Arc& a) { return doc::Arc{geom::Vec3::from_xy(a.center), a.radius, a.start, a.end}; }

class ArcContinueCommand : public Command {
 public:
  std::string_view name() const override { return "ARC"; }

  StepResult start(Session& s) override {
    from_ = arc::continuation(s);
    if (!from_) {
      s.print("No line or arc to continue.");
      return Step::Cancelled;
    }
    return Step::Continue;
  }

  Prompt prompt(const Session&) const override {
    Prompt p = Prompt::make("Specify end point of arc (hold Ctrl to switch direction)", {}, true, false, false);
    if (from_) p.base_point = from_->point;
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (!from_) return Step::Cancelled;
    if (const auto* pt = std::get_if<input::Point>(&in)) {
      auto a = arc::start_end_direction(from_->point, pt->p, from_->direction);
      if (!a) return std::unexpected(CommandError::message("Invalid end point."));
      auto h = add_with_current_props(s, to_entity(*a));
      if (!h) return std::unexpected(h.error());
      return Step::Done;
    }
    if (std::holds_alternative<input::Enter>(in)) return Step::Cancelled;
    return std::unexpected(CommandError::message("Point required."));
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (!from_) return {};
    auto a = arc::start_end_direction(from_->point, {x, y}, from_->direction);
    if (!a) return {};
    return {to_entity(*a)};
  }

 private:
  std::optional<arc::Continuation> from_;
};

}  // namespace

std::unique_ptr<Command> make_arc_continue_command() { return std::make_unique<ArcContinueCommand>(); }

CmdResult<nlohmann::ordered_json> arc_continue_op(Session& session, const nlohmann::ordered_json& args) {
  constexpr std::string_view kOp = "arc.continue";
  auto end = ops::required_point(kOp, args, "end");
  if (!end) return std::unexpected(end.error());
  std::optional<arc::Continuation> from;
  auto start = ops::arg_point(args, "start");
  auto dir = arc_direction_arg(args);
  if (start && dir)
    from = arc::Continuation{*start, {std::cos(*dir), std::sin(*dir)}};
  else
    from = arc::continuation(session);
  if (!from) return std::unexpected(CommandError::invalid_params(kOp, "no line or arc to continue from"));
  auto a = arc::start_end_direction(from->point, *end, from->direction);
  if (!a) return std::unexpected(CommandError::invalid_params(kOp, "end point is on the tangent line"));
  auto h = add_with_current_props(session, to_entity(*a));
  if (!h) return std::unexpected(h.error());
  session.last_point = *end;
  return ops::handle_result(*h);
}

}  // namespace engine::cmd
