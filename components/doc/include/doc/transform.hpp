#pragma once
// Moving, rotating, scaling and mirroring entity geometry in place.
#include "doc/entity_kinds.hpp"

namespace doc {

// Applies a 2D affine map to the payload. Positions follow the full matrix; radii, heights and
// widths follow the uniform scale sqrt|det|; angles follow the matrix rotation and stay in [0, 2π).
void transform(EntityKind& kind, const geom::Affine2& m);

// Every z the payload knows becomes z0 + (z - z0) * f; a factor of 0 flattens onto z0.
void scale_z(EntityKind& kind, double z0, double f);

}  // namespace doc
