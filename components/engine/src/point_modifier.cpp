#include "engine/point_modifier.hpp"

#include <bit>

namespace engine {

namespace {
constexpr std::string_view kSnapModeNames[] = {
    "Endpoint",      "Midpoint", "Center",  "Node",     "Quadrant",         "Intersection",          "Insertion",
    "Perpendicular", "Tangent",  "Nearest", "Geometric Center", "Apparent Intersection", "Extension", "Parallel",
};
}  // namespace

std::string_view snap_mode_name(std::uint32_t modes) {
  if (modes != 0 && (modes & (modes - 1)) == 0) {
    const int bit = std::countr_zero(modes);
    if (bit < 14) return kSnapModeNames[bit];
  }
  return "None";
}

}  // namespace engine
