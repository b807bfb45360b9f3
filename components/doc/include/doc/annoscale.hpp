#pragma once
// Built-in annotation-scale lists and the scaled copy of an annotative entity.
#include <vector>

#include "doc/entity.hpp"

namespace doc {

// The 33 scales a new drawing starts with: reductions, enlargements, imperial scales, full size.
std::vector<AnnoScale> default_anno_scales();
// The reductions and enlargements only (17 scales), for new metric drawings.
std::vector<AnnoScale> metric_anno_scales();

namespace annoscale {
// A copy of the entity as it is shown at an annotation scale: text heights, arrow sizes, block
// scales and pattern scales enlarged by the factor (a factor that is not finite and positive is 1).
Entity scaled_entity(const Entity& entity, double factor);
// Texts, multiline texts, block references, dimensions, multileaders and hatches can be annotative.
bool annotative_capable(const EntityKind& kind);
// Off: the entity supports no scale. On: a capable entity without scales gets this one; others stay.
void set_annotative(Entity& entity, bool on, const AnnoScale& scale);
}  // namespace annoscale

}  // namespace doc
