#pragma once
#include <string>

#include "geom/types.hpp"

namespace engine {

// A user coordinate system: origin and axis directions in world coordinates.
struct Ucs {
  std::string name;
  geom::Vec3 origin;
  geom::Vec3 x_axis{1.0, 0.0, 0.0};
  geom::Vec3 y_axis{0.0, 1.0, 0.0};

  static Ucs world() { return {}; }
  // Origin 0, X axis (1,0,0), Y axis in the XY plane, within 1e-9.
  bool is_world() const;
  // Both axes in the XY plane (z within 1e-9) and right-handed.
  bool is_planar_right_handed() const;
  // origin + x * X + y * Y (X and Y parts).
  geom::Vec2 to_world(double x, double y) const;
  friend bool operator==(const Ucs&, const Ucs&) = default;
};

}  // namespace engine
