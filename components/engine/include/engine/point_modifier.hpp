#pragma once
// Pending modifications of the next point, collected before a point is picked.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "geom/types.hpp"

namespace engine {

namespace modifier {
// The next point is taken relative to a base point picked first.
struct From {
  std::optional<geom::Vec2> base;
};
// The midpoint between two picks.
struct MidBetween {
  std::optional<geom::Vec2> first;
};
// Coordinate filter: the filtered coordinates come from a first pick, the others from a second.
struct Filter {
  bool x = false;
  bool y = false;
  bool z = false;  // shown in prompts; points are planar
  std::optional<geom::Vec2> stored;
};
// The point is projected onto a direction line through a base point.
struct AngleOverride {
  geom::Vec2 base;
  geom::Vec2 direction;  // unit
};
struct TempTrackPoint {};
struct Tracking {
  std::optional<geom::Vec2> point;
};
struct SnapOverride {
  std::uint32_t modes = 0;
};
}  // namespace modifier

using PointModifier = std::variant<modifier::From, modifier::MidBetween, modifier::Filter, modifier::AngleOverride,
                                   modifier::TempTrackPoint, modifier::Tracking, modifier::SnapOverride>;

inline constexpr std::size_t kMaxPointModifiers = 32;

// The display name of one object-snap mode bit ("Endpoint", "Midpoint"...); "None" for no bit, several
// bits or a bit without a mode.
std::string_view snap_mode_name(std::uint32_t modes);

}  // namespace engine
