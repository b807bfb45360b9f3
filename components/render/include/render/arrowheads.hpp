#pragma once
// The twenty arrowhead kinds that end dimensions and leaders, and their geometry.
#include <cstdint>
#include <string_view>
#include <vector>

#include "geom/types.hpp"

namespace render::dim {

enum class ArrowKind : std::uint8_t {
  ClosedFilled,
  ClosedBlank,
  Closed,
  Dot,
  DotSmall,
  DotBlank,
  Oblique,
  ArchTick,
  Open,
  Open90,
  Open30,
  Origin,
  Origin2,
  Small,
  BoxFilled,
  BoxBlank,
  DatumFilled,
  DatumBlank,
  Integral,
  None
};

struct ArrowGeometry {
  std::vector<std::vector<geom::Vec2>> outlines;  // stroked polylines
  std::vector<geom::Vec2> fill;                   // independent triangles, three points each
};

// The kind an arrow name stands for: blanks, leading underscores and every character but ASCII
// letters and digits are ignored, case too; an unknown name is the closed filled arrowhead.
ArrowKind arrow_kind(std::string_view name);

// The arrowhead of a kind with its tip at `tip`, pointing along `direction`, of the given size.
ArrowGeometry arrow_geometry(ArrowKind kind, geom::Vec2 tip, geom::Vec2 direction, double size);

// A filled disk as 24 triangles (72 points).
std::vector<geom::Vec2> disk_triangles(geom::Vec2 centre, double radius);

}  // namespace render::dim
