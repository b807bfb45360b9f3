#pragma once
// What a grip number stands for, and the grip edits that need more than the grip points of grips.hpp.
#include <cstddef>
#include <optional>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "doc/grips.hpp"

namespace doc {

// A lightweight polyline's grips interleave vertices and the midpoints of the kept segments.
struct PolylineGripRole {
  bool midpoint = false;  // else a vertex grip
  std::size_t index = 0;  // the vertex, or the vertex that starts the segment
};
std::optional<PolylineGripRole> polyline_grip_role(const LwPolyline& pl, std::size_t grip);

// The text grip: the insertion point for left-baseline, aligned and fit texts, else the alignment
// point when there is one.
Vec2 text_grip_point(const Text& t);

}  // namespace doc

namespace doc {
// Moves boundary vertex `index` of a wipeout; the closing repeat of the first point follows it.
// False for an index past the distinct vertices or a point that is not finite.
bool move_vertex(Wipeout& w, std::size_t index, double x, double y);
}  // namespace doc
