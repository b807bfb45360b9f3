// Joining lines, arcs and open polylines end to end onto a polyline.
#include <algorithm>

#include "engine/cmd/arrays/path_walk.hpp"
#include "engine/cmd/pedit/pedit.hpp"
#include "engine/entity_guards.hpp"
#include "engine/session.hpp"

namespace engine::pedit {

namespace {

struct Candidate {
  doc::Handle handle;
  std::vector<geom::PathSegment> segments;
};

bool joinable(const doc::EntityKind& k) {
  if (std::holds_alternative<doc::Line>(k) || std::holds_alternative<doc::Arc>(k)) return true;
  const auto* pl = std::get_if<doc::LwPolyline>(&k);
  return pl && !pl->closed;
}

bool near(geom::Vec2 a, geom::Vec2 b, double d) { return (a - b).length() <= d; }

}  // namespace

CmdResult<std::size_t> join(Session& s, doc::Handle base, const std::vector<doc::Handle>& others, double fuzz) {
  auto e = s.entity_snapshot(base);
  if (!e) return std::unexpected(e.error());
  auto pl = polyline_from_entity(e->kind);
  if (!pl) return std::unexpected(CommandError::message("Select a polyline."));
  if (pl->closed) return std::unexpected(CommandError::message("Cannot join to a closed polyline."));
  if (!std::isfinite(fuzz)) return std::size_t{0};
  auto base_path = entity_segments(*pl);
  std::vector<geom::PathSegment> path = base_path ? base_path->segments : std::vector<geom::PathSegment>{};
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  std::vector<Candidate> candidates;
  for (auto h : others) {
    if (h == base) continue;
    const doc::EntityPtr c = d->drawing->entity(h);
    if (!c || !joinable(c->kind)) continue;
    auto p = entity_segments(c->kind);
    candidates.push_back({h, p ? p->segments : std::vector<geom::PathSegment>{}});
  }
  const double tol = std::max(fuzz, 0.000001);
  std::vector<doc::Handle> attached;
  bool progress = !path.empty();
  while (progress && !path.empty()) {
    progress = false;
    const geom::Vec2 start = geom::PathSegment::start_point(path.front());
    const geom::Vec2 end = geom::PathSegment::end_point(path.back());
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
      if (it->segments.empty()) continue;
      const geom::Vec2 cs = geom::PathSegment::start_point(it->segments.front());
      const geom::Vec2 ce = geom::PathSegment::end_point(it->segments.back());
      if (!(near(cs, start, tol) || near(cs, end, tol) || near(ce, start, tol) || near(ce, end, tol))) continue;
      EntityPath piece{it->segments, false};
      std::vector<geom::PathSegment> back = pathwalk::reversed(piece).segments;
      if (near(cs, end, tol)) path.insert(path.end(), piece.segments.begin(), piece.segments.end());
      else if (near(ce, end, tol)) path.insert(path.end(), back.begin(), back.end());
      else if (near(ce, start, tol)) path.insert(path.begin(), piece.segments.begin(), piece.segments.end());
      else path.insert(path.begin(), back.begin(), back.end());
      attached.push_back(it->handle);
      candidates.erase(it);
      progress = true;
      break;
    }
  }
  if (attached.empty()) return std::size_t{0};
  EntityPath joined{std::move(path), false};
  joined.closed = joined.segments.size() > 1 && near(geom::PathSegment::start_point(joined.segments.front()),
                                                     geom::PathSegment::end_point(joined.segments.back()), tol);
  doc::LwPolyline out = *pl;
  out.vertices = segments_to_polyline(joined);
  out.closed = joined.closed;
  auto drawing = s.active_document_mut();
  if (!drawing) return std::unexpected(drawing.error());
  if (auto r = replace_entity_kind(**drawing, base, std::move(out)); !r)
    return std::unexpected(CommandError::from_lookup(r.error()));
  for (auto h : attached) (*drawing)->remove_entity(h);
  return attached.size();
}

}  // namespace engine::pedit
