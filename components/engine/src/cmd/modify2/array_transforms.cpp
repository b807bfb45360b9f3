// Item transforms of rectangular and polar arrays.
#include "engine/cmd/modify2/array_transforms.hpp"

#include <cmath>
#include <numbers>

namespace engine::array {

std::vector<geom::Affine2> rect_array_offsets(std::size_t outer, std::size_t inner, double outer_step,
                                              double inner_step) {
  std::vector<geom::Affine2> out;
  for (std::size_t r = 0; r < outer; ++r)
    for (std::size_t c = 0; c < inner; ++c) {
      if (r == 0 && c == 0) continue;
      out.push_back({1, 0, 0, 1, static_cast<double>(c) * inner_step, static_cast<double>(r) * outer_step});
    }
  return out;
}

std::vector<geom::Affine2> polar_array_transforms(const PolarInput& in) {
  std::vector<geom::Affine2> out;
  for (std::size_t i = 1; i < in.count; ++i) {
    const double a = static_cast<double>(i) * in.step, cs = std::cos(a), sn = std::sin(a);
    auto turn = [&](geom::Vec2 v) { return geom::Vec2{cs * v.x - sn * v.y, sn * v.x + cs * v.y}; };
    if (in.rotate) {
      const geom::Vec2 t = in.center - turn(in.center);
      out.push_back({cs, sn, -sn, cs, t.x, t.y});
    } else {
      const geom::Vec2 t = turn(in.base - in.center) + in.center - in.base;
      out.push_back({1, 0, 0, 1, t.x, t.y});
    }
  }
  return out;
}

double polar_step(double total_degrees, std::size_t count) {
  const bool full = std::fabs(std::fabs(total_degrees) - 360.0) <= 1e-9;
  double divisor = static_cast<double>(full ? count : (count == 0 ? 0 : count - 1));
  if (divisor == 0) divisor = 1;
  return total_degrees * std::numbers::pi / 180.0 / divisor;
}

}  // namespace engine::array
