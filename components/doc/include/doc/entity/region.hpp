#pragma once
// Regions: loops of bulge polylines, outer boundaries and holes.
#include "doc/entity_kinds.hpp"

namespace doc {

// Removes, in place and keeping order, every loop with fewer than 2 vertices.
void drop_short_loops(Region& region);

}  // namespace doc
