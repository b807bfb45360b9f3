#pragma once
// The plan view of an entity as curve primitives: the common currency of extents, snaps, picking
// and the modify commands. Text-like and block-like kinds reduce to their anchor point.
#include <vector>

#include "doc/entity_kinds.hpp"
#include "geom/curve.hpp"

namespace doc::curves {

// Never fails; z values are dropped; an uninterpreted entity gives nothing.
std::vector<geom::Curve> entity_curves(const EntityKind& kind);

}  // namespace doc::curves
