#pragma once
// Trimming and extending elliptical arcs and ellipses at their cutting or boundary edges.
#include <vector>

#include "doc/entity_kinds.hpp"
#include "engine/command_error.hpp"
#include "geom/arc.hpp"

namespace engine::trimextend {

CmdResult<std::vector<doc::EntityKind>> trim_ellipse(const doc::Ellipse& e, geom::Vec2 pick,
                                                     const std::vector<geom::PathSegment>& edges, bool extend_edges);
// The spline cut where the edges cross it, without the part the pick is on (closed splines open up).
CmdResult<std::vector<doc::EntityKind>> trim_spline(const doc::Spline& s, geom::Vec2 pick,
                                                    const std::vector<geom::PathSegment>& edges, bool extend_edges);
// The spline lengthened along its end tangent (at the end nearer the pick) to the nearest edge.
CmdResult<doc::EntityKind> extend_spline(const doc::Spline& s, geom::Vec2 pick,
                                         const std::vector<geom::PathSegment>& edges, bool extend_edges);
CmdResult<doc::EntityKind> extend_ellipse(const doc::Ellipse& e, geom::Vec2 pick,
                                          const std::vector<geom::PathSegment>& edges, bool extend_edges);

}  // namespace engine::trimextend
