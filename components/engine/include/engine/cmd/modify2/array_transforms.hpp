#pragma once
// The item transforms of rectangular and polar arrays: one per item after the first.
#include <cstddef>
#include <vector>

#include "geom/types.hpp"

namespace engine::array {

// Translations by (inner index × inner step, outer index × outer step) for every cell but (0, 0), row by row.
std::vector<geom::Affine2> rect_array_offsets(std::size_t outer_count, std::size_t inner_count, double outer_step,
                                              double inner_step);

struct PolarInput {
  geom::Vec2 center;
  double step = 0.0;  // radians between neighbouring items, counter-clockwise positive
  std::size_t count = 0;
  bool rotate = true;
  geom::Vec2 base;  // the objects' base point, carried round the circle when items do not turn
};
std::vector<geom::Affine2> polar_array_transforms(const PolarInput& in);
// The step of a polar array filling the total angle (degrees): a full turn spaces the items evenly.
double polar_step(double total_degrees, std::size_t count);

}  // namespace engine::array
