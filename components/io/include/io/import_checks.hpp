#pragma once
// Checks that an importer runs on the entities it makes before they enter a drawing.
#include "doc/entity_kinds.hpp"

namespace io {

// Whether every arc segment of the polyline (the closing one when it is closed) has a finite centre
// and radius and finite extreme points at the quadrants its sweep reaches. Straight segments and a
// polyline without vertices pass.
bool lwpolyline_arc_extents_finite(const doc::LwPolyline& pl);

}  // namespace io
