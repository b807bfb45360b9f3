#pragma once
// Named UCSs, named views and tiled-viewport configurations of a drawing, and the limits of a
// paper layout.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geom/types.hpp"

namespace doc {

struct NamedUcs {
  std::string name;
  geom::Vec3 origin;
  geom::Vec3 x_axis;
  geom::Vec3 y_axis;
  friend bool operator==(const NamedUcs&, const NamedUcs&) = default;
};

struct NamedView {
  std::string name;
  std::optional<std::string> layer_state;
  std::optional<std::string> layout;  // a paper-space view's layout, possibly empty
  geom::Vec2 center;
  double height = 0.0;
  double width = 0.0;
  double twist = 0.0;  // radians, 0 to below 2 pi
  friend bool operator==(const NamedView&, const NamedView&) = default;
};

// One tile of a tiled-viewport configuration; corners are fractions of the window.
struct ViewportTile {
  geom::Vec2 min;
  geom::Vec2 max;
  geom::Vec2 center;
  double height = 0.0;
  double aspect = 0.0;  // 0: none given
  double twist = 0.0;   // radians
  friend bool operator==(const ViewportTile&, const ViewportTile&) = default;
};

// Tiles sharing a name; the one on screen is named "*Active". At most 64 tiles.
struct ViewportConfig {
  std::string name;
  std::vector<ViewportTile> tiles;
  friend bool operator==(const ViewportConfig&, const ViewportConfig&) = default;
};

// Lower-left and upper-right corners of a layout's limits, in paper units.
struct LayoutLimits {
  geom::Vec2 min;
  geom::Vec2 max;
  friend bool operator==(const LayoutLimits&, const LayoutLimits&) = default;
};

// The paper as a DXF file wrote it: width and height as given and the quarter turns (0 to 3).
struct PaperAsWritten {
  double width = 0.0;
  double height = 0.0;
  std::uint8_t rotation = 0;
  friend bool operator==(const PaperAsWritten&, const PaperAsWritten&) = default;
};

}  // namespace doc
