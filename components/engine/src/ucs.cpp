#include "engine/ucs.hpp"

#include <cmath>

namespace engine {

bool Ucs::is_world() const {
  constexpr double tol = 1e-9;
  return std::abs(origin.x) <= tol && std::abs(origin.y) <= tol && std::abs(origin.z) <= tol &&
         std::abs(x_axis.x - 1.0) <= tol && std::abs(x_axis.y) <= tol && std::abs(x_axis.z) <= tol &&
         std::abs(y_axis.z) <= tol;
}

bool Ucs::is_planar_right_handed() const {
  return std::abs(x_axis.z) <= 1e-9 && std::abs(y_axis.z) <= 1e-9 && x_axis.x * y_axis.y > x_axis.y * y_axis.x;
}

geom::Vec2 Ucs::to_world(double x, double y) const {
  return {origin.x + x * x_axis.x + y * y_axis.x, origin.y + x * x_axis.y + y * y_axis.y};
}

}  // namespace engine
