#pragma once
// Typed coordinates: absolute, relative (@), polar (<), in the UCS or the world frame (*).
#include <optional>
#include <string_view>

#include "engine/ucs.hpp"
#include "engine/units.hpp"
#include "geom/types.hpp"

namespace engine::lisp {

// The world point a typed coordinate text names, or none. `frame` is the UCS the text is read in.
std::optional<geom::Vec2> parse_point_text(std::string_view text, geom::Vec2 last_point, const AngleSettings& angles,
                                           const Ucs& frame);

// Whether the text is a relative polar entry ("@d<a", also after "*"); its distance and angle when so.
struct RelativePolar {
  double distance = 0.0;
  double angle = 0.0;
};
std::optional<RelativePolar> relative_polar(std::string_view text, const AngleSettings& angles);

}  // namespace engine::lisp
