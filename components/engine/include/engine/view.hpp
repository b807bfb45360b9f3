#pragma once
#include "geom/types.hpp"

namespace engine::view {

struct Framing {
  geom::Vec2 center;
  double width = 0.0;
  double height = 0.0;
};

// The centre, width and height that frame the box when the view is turned by the twist.
Framing fit_extents_twisted(const geom::Extents& box, double twist);

}  // namespace engine::view
