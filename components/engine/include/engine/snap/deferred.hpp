#pragma once
// Deferred perpendicular and tangent snaps resolved once the other end of the segment is known.
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "doc/entity.hpp"
#include "engine/snap/records.hpp"
#include "geom/curve.hpp"

namespace engine::snap {

// The deferred curve of one curve for the kind (Perpendicular or Tangent), and its point nearest the
// cursor; false when the curve offers none (a tangent to a line).
bool deferred_of(const geom::Curve& c, std::uint32_t kind, geom::Vec2 cursor, DeferredCurve& curve, geom::Vec2& point);

// The deferred snap of the kind on the entity's curve nearest `near`; none when no curve of the
// entity takes that kind of snap.
std::optional<DeferredSnap> deferred_snap_of(const doc::Entity& entity, std::uint32_t kind, geom::Vec2 near);

// One end of a segment being drawn: a plain point or a deferred snap.
using SnapEnd = std::variant<geom::Vec2, DeferredSnap>;

// The segment (a, b) between two ends. A deferred Perpendicular or Tangent end becomes the foot or
// tangent point on its curve seen from the other, plain, end (the one nearest it when there are
// several). None when both ends are deferred, the curve offers no such point, or a coordinate is not
// finite.
std::optional<std::pair<geom::Vec2, geom::Vec2>> resolve_deferred_snap_segment(const SnapEnd& first,
                                                                               const SnapEnd& second);

}  // namespace engine::snap
