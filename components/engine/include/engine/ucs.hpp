#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "geom/types.hpp"

namespace doc {
struct Drawing;
}

namespace engine {

// A user coordinate system: origin and axis directions in world coordinates.
struct Ucs {
  std::string name;
  geom::Vec3 origin;
  geom::Vec3 x_axis{1.0, 0.0, 0.0};
  geom::Vec3 y_axis{0.0, 1.0, 0.0};

  static Ucs world() { return {}; }
  // An orthonormal UCS: X normalised, Y made perpendicular to it within their plane; none when a
  // direction is degenerate (length 1e-9 or less) or not finite.
  static std::optional<Ucs> from_axes(geom::Vec3 origin, geom::Vec3 x, geom::Vec3 y);
  // Origin 0, X axis (1,0,0), Y axis in the XY plane, within 1e-9.
  bool is_world() const;
  // Both axes in the XY plane (z within 1e-9) and right-handed.
  bool is_planar_right_handed() const;
  // origin + x * X + y * Y (X and Y parts).
  geom::Vec2 to_world(double x, double y) const;
  friend bool operator==(const Ucs&, const Ucs&) = default;
};

namespace ucs {

// The UCS of a space, or none. Model space: UCSORG, UCSXDIR and UCSYDIR when all three are points,
// or UCSORG alone (finite) with the world axes. A paper layout (name compared ignoring ASCII case):
// the named UCS the layout refers to.
std::optional<Ucs> of_space(const doc::Drawing& drawing, std::optional<std::string_view> space);

}  // namespace ucs

}  // namespace engine
