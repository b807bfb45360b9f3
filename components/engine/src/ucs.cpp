#include "engine/ucs.hpp"

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/text_util.hpp"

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

std::optional<Ucs> Ucs::from_axes(geom::Vec3 origin, geom::Vec3 x, geom::Vec3 y) {
  const double lx = x.length();
  if (!(lx > 1e-9) || !std::isfinite(lx)) return std::nullopt;
  const geom::Vec3 ux = x * (1.0 / lx);
  const geom::Vec3 py = y - ux * y.dot(ux);
  const double ly = py.length();
  if (!(ly > 1e-9) || !std::isfinite(ly)) return std::nullopt;
  Ucs u;
  u.origin = origin;
  u.x_axis = ux;
  u.y_axis = py * (1.0 / ly);
  return u;
}

namespace ucs {

std::optional<Ucs> of_space(const doc::Drawing& drawing, std::optional<std::string_view> space) {
  if (!space) {
    const auto point = [&](std::string_view n) -> const geom::Vec3* {
      const doc::HeaderValue* v = drawing.header.get(n);
      return v ? v->if_point() : nullptr;
    };
    const geom::Vec3* o = point("UCSORG");
    const geom::Vec3* x = point("UCSXDIR");
    const geom::Vec3* y = point("UCSYDIR");
    if (o && x && y) return Ucs::from_axes(*o, *x, *y);
    const bool finite = o && std::isfinite(o->x) && std::isfinite(o->y) && std::isfinite(o->z);
    if (!finite || x || y) return std::nullopt;
    Ucs u;
    u.origin = *o;
    return u;
  }
  for (const auto& l : drawing.layouts) {
    if (!doc::iequals(l.name, *space)) continue;
    if (!l.ucs_name) return std::nullopt;
    for (const auto& n : drawing.named_ucs)
      if (doc::iequals(n.name, *l.ucs_name)) return Ucs::from_axes(n.origin, n.x_axis, n.y_axis);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace ucs

}  // namespace engine
