#pragma once
// An entity's path as line and arc pieces, for commands that walk along curves.
#include <optional>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "geom/arc.hpp"

namespace engine {

struct EntityPath {
  std::vector<geom::PathSegment> segments;
  bool closed = false;
};

// Lines, circles (two half arcs), arcs, ellipses and splines (flattened), polylines; none for other kinds.
std::optional<EntityPath> entity_segments(const doc::EntityKind& kind);

}  // namespace engine
