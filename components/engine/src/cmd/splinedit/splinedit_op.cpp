// The splinedit operation: one option applied to one spline, written back under the same handle.
#include <algorithm>
#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmd/modify/join.hpp"
#include "engine/cmd/splinedit/splinedit.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "geom/spline_fit.hpp"

namespace engine::splinedit {

namespace {

using geom::Spline;
using geom::Vec2;

constexpr std::string_view kOp = "splinedit";

CommandError bad(std::string_view text) { return CommandError::invalid_params(kOp, text); }

Spline close_spline(const Spline& s) {
  if (s.closed) return s;
  if (s.fit.size() >= 2) return geom::spline_fit::fit(s.fit, true, s);
  std::vector<Vec2> pts = s.control;
  if (!pts.empty()) pts.push_back(pts.front());
  Spline out = Spline::clamped_uniform(pts, s.degree);
  out.closed = true;
  return out;
}

Spline open_spline(const Spline& s) {
  if (!s.closed) return s;
  if (s.fit.size() >= 2) return geom::spline_fit::fit(without_closing_point(s.fit), false, s);
  Spline out = Spline::clamped_uniform(without_closing_point(s.control), s.degree);
  out.closed = false;
  return out;
}

CmdResult<Spline> refit(const Spline& s, const Json& args) {
  const auto given = args.contains("fit") && args["fit"].is_array() ? ops::arg_points(args, "fit") : std::nullopt;
  const std::vector<Vec2>& pts = given ? *given : s.fit;
  if (pts.size() < 2 || pts.size() > kMaxFitPoints)
    return std::unexpected(CommandError::message("The spline has no fit data; give `fit` points."));
  return geom::spline_fit::fit(pts, s.closed, s);
}

Spline purge(const Spline& s) {
  Spline out = s;
  out.fit.clear();
  out.fit_opts = geom::FitOptions{};
  return out;
}

// The index and the target point, read in that order.
CmdResult<std::pair<std::size_t, Vec2>> index_to(const Json& args) {
  auto index = index_arg(args);
  if (!index) return std::unexpected(index.error());
  auto to = ops::required_point(kOp, args, "to");
  if (!to) return std::unexpected(to.error());
  return std::pair{*index, *to};
}

CmdResult<Spline> spline_option(const Spline& s, std::string_view option, const Json& args) {
  if (option == "close") return close_spline(s);
  if (option == "open") return open_spline(s);
  if (option == "reverse") return Spline::reversed(s);
  if (option == "refit") return refit(s, args);
  if (option == "purge") return purge(s);
  if (option == "fitdelete") return remove_fit_point(s, args);
  if (option == "tangents") return set_tangents(s, args);
  if (option == "tolerance") return set_tolerance(s, args);
  if (option == "vertexdelete") return delete_vertex(s, args);
  if (option == "elevate") return elevate_order(s, args);
  if (option == "kink" || option == "vertexadd") {
    auto at = ops::required_point(kOp, args, "at");
    if (!at) return std::unexpected(at.error());
    return option == "kink" ? add_kink(s, *at) : insert_vertex(s, *at);
  }
  if (option == "weight") {
    auto index = index_arg(args);
    if (!index) return std::unexpected(index.error());
    auto w = ops::required_number(kOp, args, "weight");
    if (!w) return std::unexpected(w.error());
    return set_weight(s, *index, *w);
  }
  if (option == "move" || option == "fitmove" || option == "fitadd" || option == "vertexmove") {
    auto it = index_to(args);
    if (!it) return std::unexpected(it.error());
    const auto [index, to] = *it;
    if (option == "fitadd") return add_fit_point(s, index, to, ops::arg_bool(args, "before", false));
    if (option == "fitmove" || (option == "move" && !s.fit.empty())) return move_fit_point(s, index, to);
    return move_vertex(s, index, to);
  }
  return std::unexpected(bad("unknown option"));
}

}  // namespace

doc::LwPolyline to_polyline(const Spline& s, const Json& args) {
  const auto given = args.contains("precision") ? ops::whole_value(args["precision"]) : std::nullopt;
  const std::uint64_t p = given ? std::clamp<std::uint64_t>(*given, 1, 99) : 10;
  const std::size_t per = s.control.size() < 3 ? 2 : s.control.size();
  const std::size_t segs = static_cast<std::size_t>(std::min<std::uint64_t>(p * per, kMaxFitPoints));
  const auto dom = Spline::domain(s);
  doc::LwPolyline pl;
  pl.vertices.reserve(segs + 1);
  for (std::size_t i = 0; i <= segs; ++i) {
    const double t = dom.lo + static_cast<double>(i) * (dom.hi - dom.lo) / static_cast<double>(segs);
    pl.vertices.push_back(geom::PolyVertex{point_or_first(s, t)});
  }
  // A closed polyline repeats its start by itself.
  if (s.closed && pl.vertices.size() > 2) pl.vertices.pop_back();
  pl.closed = s.closed;
  return pl;
}

CmdResult<doc::EntityKind> apply_spline_option(const Spline& s, std::string_view option, const Json& args) {
  if (option == "polyline") return doc::EntityKind{to_polyline(s, args)};
  auto out = spline_option(s, option, args);
  if (!out) return std::unexpected(out.error());
  return doc::EntityKind{std::move(*out)};
}

CmdResult<std::vector<Consumed>> join(Session& session, doc::Handle spline, bool closed,
                                      const std::vector<doc::Handle>& others) {
  if (closed) return std::unexpected(CommandError::message("Cannot join to a closed spline."));
  std::vector<doc::Handle> list{spline};
  for (const doc::Handle h : others)
    if (h != spline) list.push_back(h);
  if (list.size() == 1) return std::unexpected(CommandError::message("Select objects to join to the spline."));
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  std::vector<Consumed> recorded;
  for (std::size_t i = 1; i < list.size(); ++i) {
    const auto space = d->drawing->space_of(list[i]);
    const auto e = d->drawing->entity(list[i]);
    if (space && e) recorded.push_back(Consumed{space->layout, *e});
  }
  if (auto r = join::join_objects(session, list); !r) return std::unexpected(r.error());
  const OpenDocument* after = session.current();
  std::erase_if(recorded, [&](const Consumed& c) { return after && after->drawing->space_of(c.entity.handle); });
  return recorded;
}

CmdResult<Json> splinedit_op(Session& session, const Json& args) {
  auto targets = ops::target_handles(session, kOp, args);
  if (!targets) return std::unexpected(targets.error());
  if (targets->empty()) return std::unexpected(bad("`handle` is required"));
  const doc::Handle h = targets->front();
  auto e = session.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  if (session.entity_locked(h)) return std::unexpected(CommandError::message("The object is on a locked layer."));
  const auto* spline = std::get_if<Spline>(&e->kind);
  if (!spline) return std::unexpected(CommandError::message("Object selected is not a spline."));
  if (!args.is_object() || !args.contains("option") || !args["option"].is_string())
    return std::unexpected(bad("`option` is required"));
  const std::string option = doc::ascii_lower(args["option"].get<std::string>());
  if (option == "join") {
    Json given = Json::object();
    given["handles"] = args.contains("handles2") ? args["handles2"] : Json();
    auto others = ops::target_handles(session, kOp, given);
    if (!others) return std::unexpected(others.error());
    auto consumed = join(session, h, spline->closed, *others);
    if (!consumed) return std::unexpected(consumed.error());
    Json out = ops::handle_result(h);
    out["joined"] = consumed->size();
    return out;
  }
  auto geometry = apply_spline_option(*spline, option, args);
  if (!geometry) return std::unexpected(geometry.error());
  if (auto r = session.replace_entity(h, std::move(*geometry)); !r) return std::unexpected(r.error());
  return ops::handle_result(h);
}

}  // namespace engine::splinedit
