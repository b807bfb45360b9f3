#pragma once
// The records that object snap, tracking and the grip commands pass among themselves.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/handle.hpp"
#include "geom/curve.hpp"
#include "geom/types.hpp"

namespace engine {

// The kind of a snap point: its bit in the object-snap mode set (OSMODE).
struct SnapKind {
  static constexpr std::uint32_t Endpoint = 1, Midpoint = 2, Center = 4, Node = 8, Quadrant = 16, Intersection = 32,
                                 Insertion = 64, Perpendicular = 128, Tangent = 256, Nearest = 512,
                                 GeometricCenter = 1024, ApparentIntersection = 2048, Extension = 4096,
                                 Parallel = 8192;
  // Mode-set bits that are not kinds: all running snaps off, and hatches may be snapped to.
  static constexpr std::uint32_t Suspended = 16384, Hatches = 65536;

  // The display name of a single-bit kind; "Snap" for anything else.
  static std::string_view name(std::uint32_t kind);
};

// One snap point offered for a cursor position.
struct SnapCandidate {
  std::uint32_t kind = 0;
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const SnapCandidate&, const SnapCandidate&) = default;
};

// A search limited to a box (the model-space window of a viewport).
struct ClipBox {
  geom::Extents box;
  bool contains(geom::Vec2 p) const {
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y;
  }
};

// The geometry a deferred perpendicular or tangent snap keeps until the next point is known.
struct DeferredCircle {
  double radius = 0.0;
  geom::Vec2 center;
  friend bool operator==(const DeferredCircle&, const DeferredCircle&) = default;
};
struct DeferredArc {
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  geom::Vec2 center;
  friend bool operator==(const DeferredArc&, const DeferredArc&) = default;
};
struct DeferredLine {
  geom::Vec2 start;
  geom::Vec2 end;
  friend bool operator==(const DeferredLine&, const DeferredLine&) = default;
};
struct DeferredCurve : std::variant<DeferredCircle, DeferredArc, DeferredLine> {
  using std::variant<DeferredCircle, DeferredArc, DeferredLine>::variant;

  // Feet of the perpendiculars from `from`; `hint` picks the direction when `from` is the centre.
  static std::vector<geom::Vec2> perpendicular_feet(const DeferredCurve& c, geom::Vec2 from, geom::Vec2 hint);
  static bool contains_angle_of(const DeferredCurve& c, geom::Vec2 p);
};

struct DeferredSnap {
  DeferredCurve curve;
  std::uint32_t kind = 0;  // Perpendicular or Tangent
  friend bool operator==(const DeferredSnap&, const DeferredSnap&) = default;
};

enum class SnapSourceKind : std::uint8_t { None, Space, Viewport };

// Where a hit came from; a viewport hit carries its model-space point, the viewport and its scale.
struct SnapSource {
  SnapSourceKind kind = SnapSourceKind::None;
  geom::Vec2 model_point;
  doc::Handle viewport;
  double scale = 1.0;
};

// The result of an object-snap search.
struct SnapHit {
  SnapSource source;
  std::optional<DeferredSnap> deferred;
  std::string_view name;
  geom::Vec2 point;
  std::uint32_t kind = 0;
  // The curves gathered near the cursor, for tracking; none when the search was refused.
  std::optional<std::vector<geom::Curve>> curves;

  bool found() const { return source.kind != SnapSourceKind::None; }
};

}  // namespace engine
