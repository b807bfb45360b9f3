#pragma once
// Typed selection options of an object-selection prompt (window, crossing, fence, polygons, box,
// group): the points they ask for and the selection they make.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/pick.hpp"
#include "engine/prompt.hpp"

namespace engine {

enum class AreaMode : std::uint8_t { Window = 0, Crossing = 1, Fence = 2, WindowPolygon = 3, CrossingPolygon = 4, Box = 5, Group = 6 };

struct AreaSelection {
  static constexpr std::size_t kMaxPoints = 10000;

  std::vector<geom::Vec2> points;
  AreaMode mode = AreaMode::Window;

  // The option the typed text names (trimmed, ASCII case ignored), or none.
  static std::optional<AreaSelection> from_keyword(std::string_view text);
  // Stores a finite point while fewer than 10,000 are kept; whether a window-like selection is complete.
  bool add_point(double x, double y);
  Prompt prompt() const;
  // The selected handles; none before two points and for a group (named, not drawn).
  std::optional<std::vector<doc::Handle>> select(const doc::Drawing& drawing, SpaceName space, SkipLayers skip) const;
};

}  // namespace engine
