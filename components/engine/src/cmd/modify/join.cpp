#include "engine/cmd/modify/join.hpp"

#include <cmath>
#include <deque>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/modify/path_pieces.hpp"
#include "engine/cmd/modify2/curve_edits.hpp"
#include "engine/entity_guards.hpp"
#include "engine/entity_segments.hpp"
#include "engine/list_conversions.hpp"
#include "engine/ops.hpp"
#include "geom/angle.hpp"

namespace engine::join {

using geom::Vec2;
using Json = nlohmann::ordered_json;

namespace {

constexpr double kGap = 1e-6;
constexpr const char* kCloseOnly = "Close works on a single arc or elliptical arc.";

std::vector<doc::Handle> distinct(const std::vector<doc::Handle>& hs) {
  std::vector<doc::Handle> out;
  for (const auto h : hs)
    if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
  return out;
}

bool joinable(const doc::EntityKind& k) {
  if (const auto* pl = std::get_if<doc::LwPolyline>(&k)) return !pl->closed;
  return std::holds_alternative<doc::Line>(k) || std::holds_alternative<doc::Arc>(k);
}

bool meets(Vec2 a, Vec2 b) { return (a - b).length() <= kGap; }

}  // namespace

CmdResult<doc::Handle> join_objects(Session& s, const std::vector<doc::Handle>& given) {
  // Selections with splines or ellipses join into an ellipse or a spline; the rest into a polyline.
  auto curves = curve_edits::join_curves(s, given);
  if (!curves) return std::unexpected(curves.error());
  if (*curves) return **curves;
  const auto hs = distinct(given);
  if (hs.size() < 2) return std::unexpected(CommandError::message("Select at least two objects to join."));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  std::vector<doc::EntityPtr> objs;
  for (const auto h : hs) {
    const doc::EntityPtr e = find_entity(*s.current()->drawing, h);
    if (!e) return std::unexpected(CommandError::message("no such object"));
    if (s.entity_locked(h)) return std::unexpected(CommandError::message("An object is on a locked layer."));
    if (!joinable(e->kind))
      return std::unexpected(CommandError::message("Only lines, arcs and open polylines join into a polyline."));
    objs.push_back(e);
  }
  std::vector<std::vector<geom::PathSegment>> rest;
  for (const auto& e : objs) {
    auto path = entity_segments(e->kind);
    if (!path || path->segments.empty()) return std::unexpected(CommandError::message("Objects are not connected end to end."));
    rest.push_back(std::move(path->segments));
  }
  std::deque<geom::PathSegment> chain(rest.front().begin(), rest.front().end());
  rest.erase(rest.begin());
  for (bool progress = true; progress && !rest.empty();) {
    progress = false;
    for (auto it = rest.begin(); it != rest.end(); ++it) {
      const Vec2 head = geom::PathSegment::start_point(chain.front()), tail = geom::PathSegment::end_point(chain.back());
      const Vec2 a = geom::PathSegment::start_point(it->front()), b = geom::PathSegment::end_point(it->back());
      std::vector<geom::PathSegment> piece = *it;
      if (meets(a, tail)) {
        chain.insert(chain.end(), piece.begin(), piece.end());
      } else if (meets(b, tail)) {
        piece = path::reversed(piece);
        chain.insert(chain.end(), piece.begin(), piece.end());
      } else if (meets(b, head)) {
        chain.insert(chain.begin(), piece.begin(), piece.end());
      } else if (meets(a, head)) {
        piece = path::reversed(piece);
        chain.insert(chain.begin(), piece.begin(), piece.end());
      } else {
        continue;
      }
      rest.erase(it);
      progress = true;
      break;
    }
  }
  if (!rest.empty()) return std::unexpected(CommandError::message("Objects are not connected end to end."));
  const std::vector<geom::PathSegment> path(chain.begin(), chain.end());
  doc::LwPolyline pl;
  pl.closed = path.size() > 1 && meets(geom::PathSegment::start_point(path.front()), geom::PathSegment::end_point(path.back()));
  pl.vertices = path_pieces::vertices_of(path, pl.closed);
  if (const auto* src = std::get_if<doc::LwPolyline>(&objs[0]->kind)) pl.elevation = src->elevation, pl.const_width = src->const_width;
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  if (auto r = replace_entity_kind(**dr, hs[0], std::move(pl)); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  for (std::size_t i = 1; i < hs.size(); ++i) (*dr)->remove_entity(hs[i]);
  return hs[0];
}

CmdResult<doc::Handle> close_arc(Session& s, const std::vector<doc::Handle>& given) {
  const auto hs = distinct(given);
  if (hs.size() != 1) return std::unexpected(CommandError::message(kCloseOnly));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::EntityPtr e = find_entity(*s.current()->drawing, hs[0]);
  if (!e) return std::unexpected(CommandError::message(kCloseOnly));
  doc::EntityKind closed;
  if (const auto* a = std::get_if<doc::Arc>(&e->kind)) {
    closed = doc::Circle{a->center, a->radius};
  } else if (const auto* el = std::get_if<doc::Ellipse>(&e->kind)) {
    const double sweep = std::fmod(el->end - el->start, geom::kTwoPi) + (el->end < el->start ? geom::kTwoPi : 0);
    if (!std::isfinite(sweep) || sweep <= 1e-9 || sweep >= geom::kTwoPi - 1e-9)
      return std::unexpected(CommandError::message(kCloseOnly));
    closed = doc::Ellipse{{el->center.x, el->center.y, 0}, {el->major.x, el->major.y, 0}, el->ratio, 0.0, geom::kTwoPi};
  } else {
    return std::unexpected(CommandError::message(kCloseOnly));
  }
  if (s.entity_locked(hs[0])) return std::unexpected(CommandError::message("An object is on a locked layer."));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  if (auto r = replace_entity_kind(**dr, hs[0], std::move(closed)); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  s.set_selection({});
  return hs[0];
}

CmdResult<Json> join_op(Session& s, const Json& args) {
  auto targets = ops::target_handles(s, "join", args);
  if (!targets) return std::unexpected(targets.error());
  if (ops::arg_bool(args, "close", false)) {
    auto h = close_arc(s, *targets);
    if (!h) return std::unexpected(h.error());
    return ops::handle_result(*h);
  }
  const std::size_t n = distinct(*targets).size();
  auto h = join_objects(s, *targets);
  if (!h) return std::unexpected(h.error());
  s.set_selection({});
  Json out = ops::handle_result(*h);
  out["message"] = fmt::format("{} objects joined into 1 polyline", n);
  return out;
}

}  // namespace engine::join
